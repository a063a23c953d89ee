// The name under which a device is kept in the configuration: a USB
// adapter's /dev/ttyUSB0 is only the first free number and changes when the
// adapter moves to another socket, so its /dev/serial/by-id/ link is kept
// instead when udev made one.
#ifndef TESSALINK_CORE_KEPT_DEVICE_H
#define TESSALINK_CORE_KEPT_DEVICE_H

#include <string>

namespace core {

struct KeptDevice {
    std::string name;  // what to keep
    std::string note;  // when name is not the device given: says so and why; else ""
};

KeptDevice DeviceToKeep(const std::string &device);

}  // namespace core

#endif
