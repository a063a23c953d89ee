// tessalink doctor: what the port doctor finds wrong with the device the
// settings name, the same words a failed call shows, and what to do.
#ifndef TESSALINK_CLI_DOCTOR_COMMAND_H
#define TESSALINK_CLI_DOCTOR_COMMAND_H

#include <string>
#include <vector>

#include "request.h"

namespace cli {

// What `tessalink doctor --help` says after its options, a paragraph each.
std::vector<std::string> DoctorHelpParagraphs();

// Prints the findings (or that nothing was found wrong) on standard output
// and returns the exit status: 0 nothing found wrong, 3 the port cannot be
// opened, kExitPortInTheWay it opens but something may get in its way.
int RunDoctor(const Request &request);

}  // namespace cli

#endif
