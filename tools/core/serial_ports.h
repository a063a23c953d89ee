// The machine's serial ports, as udev knows them: every terminal device with
// hardware behind it (a USB adapter, a port on the motherboard or a card),
// with what tells one from another, whether this user may open it and which
// programs hold it. Virtual consoles and pseudo-terminals are no serial
// ports and are left out, as are the placeholder ttyS* ports that the 8250
// driver registers whether or not a UART answers there.
#ifndef TESSALINK_CORE_SERIAL_PORTS_H
#define TESSALINK_CORE_SERIAL_PORTS_H

#include <string>
#include <vector>

#include "port_holders.h"

namespace core {

struct SerialPort {
    std::string path;    // "/dev/ttyUSB0"
    std::string byId;    // "/dev/serial/by-id/usb-FTDI_...-if00-port0"; "" when udev made none
    std::string bus;     // where the hardware sits: "usb", "pnp", "platform", "pci", ...
    std::string driver;  // "ftdi_sio", "cdc_acm", "serial", "serial8250", ...
    // USB adapters only ("" elsewhere, or when the adapter does not say)
    std::string vendorId;   // "0403"
    std::string productId;  // "6001"
    std::string maker;      // "FTDI"
    std::string product;    // "FT232R USB UART"
    std::string serial;     // "A50285BI"
    // Whether this user may open it for reading and writing; when not, the
    // system's reason ("Permission denied") in whyNot.
    bool mayOpen = false;
    std::string whyNot;
    std::string group;  // the device's group ("dialout"); "" when it has none by name
    PortHolders held;
};

// Every serial port of the machine, ordered by path (ttyS2 before ttyS10).
std::vector<SerialPort> ListSerialPorts();

// The /dev/serial/by-id/ link of device (given by any path to it), which
// stays the same whichever socket the adapter is plugged into; "" when udev
// made none. A by-id link given is returned as it is.
std::string StableDeviceName(const std::string &device);

}  // namespace core

#endif
