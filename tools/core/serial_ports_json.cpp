/*
 * Writes the listed serial ports as a JSON array, one object per port, always with the same keys,
 * and holds the help text that describes those keys. Each port's holders become a nested array of
 * pid and name objects, and holdersHidden carries whether some could not be seen.
 */
#include "serial_ports_json.h"

#include <nlohmann/json.hpp>

namespace core {

// The help shows this text, so it names the same keys, with the same spellings, that
// SerialPortsJson writes below.
const char kSerialPortKeys[] =
    "path (the device), byId (its /dev/serial/by-id/ link, the name that stays when the adapter moves to "
    "another socket), bus (usb, pnp, pci, platform, ...), driver, vendorId and productId (four hexadecimal "
    "digits), maker, product, serial, group (the device's group), mayOpen (true when this user may open it), "
    "whyNot (the system's reason when not), heldBy (the programs that have it open: [{\"pid\", \"name\"}]) and "
    "holdersHidden (true when other users' programs could not be looked at). A text that is not known is \"\".";

std::string SerialPortsJson(const std::vector<SerialPort> &ports, int indent)
{
    nlohmann::json list = nlohmann::json::array();
    for (const SerialPort &port : ports) {
        // An empty array rather than null when nothing holds the port, so a script can always
        // iterate heldBy.
        nlohmann::json heldBy = nlohmann::json::array();
        for (const PortHolder &holder : port.held.holders)
            heldBy.push_back({{"pid", holder.pid}, {"name", holder.name}});
        list.push_back({{"path", port.path},
                        {"byId", port.byId},
                        {"bus", port.bus},
                        {"driver", port.driver},
                        {"vendorId", port.vendorId},
                        {"productId", port.productId},
                        {"maker", port.maker},
                        {"product", port.product},
                        {"serial", port.serial},
                        {"group", port.group},
                        {"mayOpen", port.mayOpen},
                        {"whyNot", port.whyNot},
                        {"heldBy", heldBy},
                        {"holdersHidden", port.held.someHidden}});
    }
    // An adapter's strings come from the device itself: bytes that are no
    // UTF-8 become U+FFFD rather than stop the answer.
    return list.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace core
