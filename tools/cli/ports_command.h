// tessalink ports: the machine's serial ports, to find the one the handheld's
// cable is on: one block of lines per port for a person, or JSON for a
// script.
#ifndef TESSALINK_CLI_PORTS_COMMAND_H
#define TESSALINK_CLI_PORTS_COMMAND_H

#include <string>
#include <vector>

#include "request.h"
#include "serial_ports.h"

namespace cli {

// What the help says after the options, in paragraphs: the JSON's keys and
// the exit status.
std::vector<std::string> PortsHelpParagraphs();

// The ports as the terminal shows them; with none, what to check.
std::string PortsText(const std::vector<core::SerialPort> &ports);

int RunPortsCommand(const Request &request);

}  // namespace cli

#endif
