/*
 * Keeps the device's stable link, with a note explaining why, when StableDeviceName finds one that
 * differs from the device; otherwise it keeps the device as given, with no note.
 */
#include "kept_device.h"

#include "serial_ports.h"

namespace core {

KeptDevice DeviceToKeep(const std::string &device)
{
    const std::string stable = StableDeviceName(device);
    if (stable.empty() || stable == device)
        return {device, ""};
    return {stable, "kept as " + stable + ", the name of " + device +
                        " that stays the same whichever socket the adapter is plugged into"};
}

}  // namespace core
