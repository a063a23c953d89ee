// The serial ports as JSON, one text for `tessalink ports --json` and the
// page's GET /api/ports: an array of objects whose keys stay as they are for
// scripts (the subcommand's help lists them).
#ifndef TESSALINK_CORE_SERIAL_PORTS_JSON_H
#define TESSALINK_CORE_SERIAL_PORTS_JSON_H

#include <string>
#include <vector>

#include "serial_ports.h"

namespace core {

// What the help says of each key.
extern const char kSerialPortKeys[];

// indent: -1 for one line, else the spaces of each level.
std::string SerialPortsJson(const std::vector<SerialPort> &ports, int indent = -1);

}  // namespace core

#endif
