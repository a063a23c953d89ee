// What the result of a failed link call means to a person: what happened in
// the user's terms and the likely next step, from the result, the settings,
// and what the call's window saw (a long silence, the time-out).
#ifndef TESSALINK_CORE_LINK_REPORT_H
#define TESSALINK_CORE_LINK_REPORT_H

#include <cstdint>
#include <string>

#include "call_window.h"
#include "link_settings.h"

namespace core {

// A failure's words in two parts, what happened (with the result) and the
// next step, as a front end that shows them apart needs them. For -999 what
// names the port's device and what the port doctor finds wrong with it,
// where it finds something: "no connection: /dev/ttyUSB0: permission denied
// (group dialout) (result -999)", and the next step is the doctor's advice.
// name: the file on the handheld that the call was about, if any.
struct LinkFailureWords {
    std::string what;
    std::string next;  // "": none; several lines are separated by '\n'

    // "what: next", or what alone; a next step of several lines follows on
    // lines of its own, each indented by two spaces.
    std::string Line() const;
};
LinkFailureWords DescribeLinkFailure(const std::string &command, const LinkSettings &link, int32_t result,
                                     const std::string &name, const CallWatch &watch);

// The tool's exit status for the call's result.
int LinkExitStatus(const std::string &command, const LinkSettings &link, int32_t result, const std::string &name,
                   const CallWatch &watch);

}  // namespace core

#endif
