// tessalink ports as the terminal shows it: one block per port, each line
// only where there is something to say, and what to check when there is no
// port at all.
#include <gtest/gtest.h>

#include <ostream>

#include "ports_command.h"
#include "support/case_name.h"
#include "support/sample_ports.h"

namespace {

// Builds a port that cannot be opened for lack of permission and that has a group. It sets no
// by-id name, maker or product, so its expected block is titled only by where the port sits and
// shows the bus and driver line, the reason and "(its group is dialout)".
core::SerialPort MotherboardPort()
{
    core::SerialPort port;
    port.path = "/dev/ttyS0";
    port.bus = "pnp";
    port.driver = "serial";
    port.mayOpen = false;
    port.whyNot = "Permission denied";
    port.group = "dialout";
    return port;
}

// One parametrised case. The ports go to cli::PortsText, and text is the whole output expected,
// byte for byte.
struct TextCase {
    std::string name;
    std::vector<core::SerialPort> ports;
    std::string text;
};

// Prints only the case name, so a failing instance shows a readable label instead of the whole
// port vector.
std::ostream &operator<<(std::ostream &out, const TextCase &c)
{
    return out << c.name;
}

std::vector<TextCase> TextCases()
{
    core::SerialPort held = SampleAdapter();
    // Holders are pid and program name pairs. The expected line gives them in this order as "pid
    // (name)", separated by commas.
    held.held.holders = {{1234, "minicom"}, {2345, "screen"}};
    held.held.someHidden = true;  // other users' programs: not worth a line
    core::SerialPort bare = SampleAdapter();
    // Chained assignment empties all four fields. With nothing to name it, the title falls back to
    // "a USB serial adapter", and the serial number and the stable name line disappear.
    bare.byId = bare.maker = bare.product = bare.serial = "";
    core::SerialPort card = MotherboardPort();
    card.path = "/dev/ttyS4";
    card.bus = "pci";
    card.driver = "exar_serial";
    // With an empty group, the refusal line ends at the reason, with no parenthesised group.
    card.group = "";
    // Blocks are separated by one empty line, each line ends in a newline, and no blank line
    // follows the last block.
    return {
        {"AdapterAndMotherboardPort",
         {SampleAdapter(), MotherboardPort()},
         "/dev/ttyUSB0  FTDI FT232R USB UART\n"
         "  usb 0403:6001, serial A50285BI, driver ftdi_sio\n"
         "  stable name: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
         "  you may open it\n"
         "\n"
         "/dev/ttyS0  a port on the motherboard\n"
         "  pnp, driver serial\n"
         "  you may not open it: Permission denied (its group is dialout)\n"},
        {"HeldByPrograms",
         {held},
         "/dev/ttyUSB0  FTDI FT232R USB UART\n"
         "  usb 0403:6001, serial A50285BI, driver ftdi_sio\n"
         "  stable name: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
         "  you may open it\n"
         "  held by 1234 (minicom), 2345 (screen)\n"},
        {"AdapterThatNamesNothing",
         {bare},
         "/dev/ttyUSB0  a USB serial adapter\n"
         "  usb 0403:6001, driver ftdi_sio\n"
         "  you may open it\n"},
        {"PortOnACardWithoutGroup",
         {card},
         "/dev/ttyS4  a port on a PCI card\n"
         "  pci, driver exar_serial\n"
         "  you may not open it: Permission denied\n"},
    };
}

class PortsText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PortsText, ShowsEachPortInItsBlock)
{
    // Compares the whole string, so any extra, missing or reordered line fails the case.
    EXPECT_EQ(cli::PortsText(GetParam().ports), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Ports, PortsText, ::testing::ValuesIn(TextCases()), CaseName());

TEST(PortsText, NoPortSaysSoAndWhatToCheck)
{
    const std::string text = cli::PortsText({});
    // rfind with position 0 only looks for a match starting at the first character, so a result of
    // 0 means the text begins with this sentence.
    EXPECT_EQ(text.rfind("No serial port found.\n", 0), 0u) << text;
    for (const char *check : {"plugged in", "dmesg", "driver", "BIOS"})
        EXPECT_NE(text.find(check), std::string::npos) << check << " missing from:\n" << text;
    // Walks each newline-terminated line and requires at most 80 characters, newline excluded. Any
    // text after the last newline is not checked.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
}

}  // namespace
