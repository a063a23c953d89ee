// The port doctor: why a serial port cannot be opened, or what may get in its
// way once it is, and what to do about each. The library answers only "no
// connection" (-999); the doctor looks at the device, the user's groups,
// the programs that hold it, and the system's programs that take serial
// adapters for their own (ModemManager, brltty), all read through
// PortFacts.
#ifndef TESSALINK_CORE_PORT_DOCTOR_H
#define TESSALINK_CORE_PORT_DOCTOR_H

#include <string>
#include <vector>

#include "port_facts.h"

namespace core {

struct PortFinding {
    std::string check;                // "gone", "not-serial", "permission", "busy", "cannot-open",
                                      // "shared", "modem-manager", "brltty"
    std::string what;                 // short: "permission denied (group dialout)"
    std::vector<std::string> advice;  // what to do, one line each; may be empty
    bool blocks = false;              // the port cannot be opened while this holds
};

struct PortDiagnosis {
    std::string device;
    std::vector<PortFinding> findings;  // none: nothing found wrong

    // Whether no finding keeps the port from opening.
    bool Opens() const;
    // "<device>: <what of the first finding>"; "" when nothing was found.
    std::string Summary() const;
    // The first finding's advice, then each other finding's what and advice,
    // as the next step of a failure.
    std::vector<std::string> AdviceLines() const;
};

// The checks on device, blocking troubles first (gone, not a serial device,
// permission, busy), then what may get in the way of a port that opens
// (another program that has it open unlocked, ModemManager, brltty).
PortDiagnosis DiagnosePort(const std::string &device, const PortFacts &facts);

// The same with the system's own facts.
PortDiagnosis DiagnosePort(const std::string &device);

}  // namespace core

#endif
