/*
 * Lists the machine's serial ports for the ports subcommand. ListSerialPorts supplies the ports,
 * and RunPortsCommand prints them either as indented JSON or as PortsText. PortsText gives one
 * block per port: its path and a plain description, its bus and identifiers, any stable name,
 * whether the user may open it, and which programs hold it. With no port at all, the text is a
 * checklist of things to look at instead of a block.
 */
#include "ports_command.h"

#include <cstdio>

#include "result_codes.h"
#include "serial_ports_json.h"

namespace cli {

namespace {

// This is the whole output when the list is empty; the exit status is still success.
constexpr char kNoPort[] =
    "No serial port found.\n"
    "Check that the USB serial adapter is plugged in (try another socket or\n"
    "cable), and what the kernel said when it was: \"sudo dmesg | tail\" or\n"
    "\"journalctl -k -n 20\" names the adapter and the driver that took it, or\n"
    "shows that none did (then the adapter needs a driver this system lacks).\n"
    "A port on the motherboard must be enabled in the BIOS or UEFI set-up.\n";

// What the port is, for a person: the adapter's maker and product, or where
// a built-in port sits.
std::string WhatItIs(const core::SerialPort &port)
{
    if (port.bus == "usb") {
        // Maker and product are joined by a space only when both are known, so a maker alone comes
        // out without a trailing space; with neither known, a generic phrase is used.
        const std::string name = port.maker + (port.maker.empty() || port.product.empty() ? "" : " ") + port.product;
        return name.empty() ? "a USB serial adapter" : name;
    }
    if (port.bus == "pnp")
        return "a port on the motherboard";
    if (port.bus == "pci")
        return "a port on a PCI card";
    if (port.bus == "platform")
        return "a port built into the machine";
    // An unknown bus gives an empty description, and PortsText then shows the path alone on the
    // heading line.
    return "";
}

// "usb 0403:6001, serial A50285BI, driver ftdi_sio"
std::string Identity(const core::SerialPort &port)
{
    std::string text = port.bus.empty() ? "bus unknown" : port.bus;
    // The id pair is shown when either half is known, so a missing half leaves one side of the
    // colon empty.
    if (!port.vendorId.empty() || !port.productId.empty())
        text += " " + port.vendorId + ":" + port.productId;
    if (!port.serial.empty())
        text += ", serial " + port.serial;
    if (!port.driver.empty())
        text += ", driver " + port.driver;
    return text;
}

std::string Access(const core::SerialPort &port)
{
    if (port.mayOpen)
        return "you may open it";
    // whyNot is read only when the port may not be opened; the group is added when it is known.
    std::string text = "you may not open it: " + port.whyNot;
    if (!port.group.empty())
        text += " (its group is " + port.group + ")";
    return text;
}

}  // namespace

std::vector<std::string> PortsHelpParagraphs()
{
    return {std::string("With --json: an array with one object per port, its keys ") + core::kSerialPortKeys,
            "Exit status: 0 when the ports were listed, also when there is none (the text then says what to "
            "check); 2 on wrong usage."};
}

std::string PortsText(const std::vector<core::SerialPort> &ports)
{
    if (ports.empty())
        return kNoPort;
    std::string text;
    for (const core::SerialPort &port : ports) {
        const std::string what = WhatItIs(port);
        // Every block after the first is preceded by an empty line.
        text += (text.empty() ? "" : "\n") + port.path + (what.empty() ? "" : "  " + what) + "\n";
        text += "  " + Identity(port) + "\n";
        if (!port.byId.empty())
            text += "  stable name: " + port.byId + "\n";
        text += "  " + Access(port) + "\n";
        if (!port.held.holders.empty())
            text += "  held by " + core::DescribeHolders(port.held.holders) + "\n";
    }
    return text;
}

int RunPortsCommand(const Request &request)
{
    const std::vector<core::SerialPort> ports = core::ListSerialPorts();
    const std::string text = request.portsJson ? core::SerialPortsJson(ports, 2) + "\n" : PortsText(ports);
    std::fputs(text.c_str(), stdout);
    // A failed flush, for example when standard output is a closed pipe, is reported as
    // kExitUnexpectedResult instead of success.
    return std::fflush(stdout) == 0 ? core::kExitSuccess : core::kExitUnexpectedResult;
}

}  // namespace cli
