// The device a numbered port opens on a POSIX system, by the rule that
// tessalink.h states (KIVO_PORT_DEVICE_VARIABLE, KIVO_PORT_DEVICE_DEFAULT),
// and the device opened as the library opens it, so that the tools name the
// same device and see the same lock when they explain a port that will not
// open. One implementation serves both: the platform's port-device rules
// (the static library tessalink_port_device, which the library's own ports
// are opened by), declared here so that no tool includes a platform header.
#ifndef TESSALINK_CORE_PORT_DEVICE_H
#define TESSALINK_CORE_PORT_DEVICE_H

#include <string>

// "TESSALINK_COM<port>": the variable naming the device that the port opens.
std::string PortDeviceVariable(int port);

// The device that "COM<port>" opens: the path in its variable, else
// /dev/ttyS<port - 1>; empty for a port below 1 without a variable.
std::string PortDevicePath(int port);

// Opens the device as the library does (read-write, not as the controlling
// terminal, without waiting for a carrier, locked against every other opener
// that locks it so). The descriptor, or -1 with errno set (EWOULDBLOCK when
// another opener holds the lock).
int OpenPortDevice(const char *path);

// A serial device is a terminal: a character device that is none
// (/dev/null, say) carries no line.
bool IsSerialDevice(int fd);

namespace core {

using ::IsSerialDevice;
using ::OpenPortDevice;
using ::PortDevicePath;
using ::PortDeviceVariable;

}  // namespace core

#endif
