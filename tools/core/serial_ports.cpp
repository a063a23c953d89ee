#include "serial_ports.h"

#include <fcntl.h>
#include <grp.h>
#include <libudev.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <tuple>

namespace core {

namespace {

constexpr char kByIdFolder[] = "/dev/serial/by-id/";

std::string Text(const char *value)
{
    return value != nullptr ? value : "";
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The links udev made to the device node (its DEVLINKS, space-separated).
std::vector<std::string> DeviceLinks(udev_device *device)
{
    std::vector<std::string> links;
    std::istringstream words(Text(udev_device_get_property_value(device, "DEVLINKS")));
    for (std::string link; words >> link;)
        links.push_back(link);
    return links;
}

std::string ByIdLink(udev_device *device)
{
    for (const std::string &link : DeviceLinks(device))
        if (StartsWith(link, kByIdFolder))
            return link;
    return "";
}

// Calls visit with each terminal device that has a node in /dev, until it
// returns false.
void ForEachTerminal(const std::function<bool(udev_device *)> &visit)
{
    std::unique_ptr<udev, udev *(*)(udev *)> context(udev_new(), udev_unref);
    if (!context)
        return;
    std::unique_ptr<udev_enumerate, udev_enumerate *(*)(udev_enumerate *)> terminals(
        udev_enumerate_new(context.get()), udev_enumerate_unref);
    if (!terminals || udev_enumerate_add_match_subsystem(terminals.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(terminals.get()) < 0)
        return;
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(terminals.get()))
    {
        std::unique_ptr<udev_device, udev_device *(*)(udev_device *)> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)), udev_device_unref);
        if (device && udev_device_get_devnode(device.get()) != nullptr && !visit(device.get()))
            return;
    }
}

// The UART type the serial core reports for a port, PORT_UNKNOWN when it
// found no UART there. Read from the port's "type" attribute, which needs no
// open (an open raises DTR and RTS, and is refused to a user without the
// port's group); kernels without the attribute are asked by the ioctl.
int UartType(udev_device *terminal)
{
    if (const char *type = udev_device_get_sysattr_value(terminal, "type"))
        return std::atoi(type);
    const int fd = ::open(udev_device_get_devnode(terminal), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return PORT_UNKNOWN;  // cannot tell: a placeholder is far likelier than a port
    serial_struct info{};
    const bool known = ::ioctl(fd, TIOCGSERIAL, &info) == 0;
    ::close(fd);
    return known ? info.type : PORT_UNKNOWN;
}

// The device a terminal's hardware is: its parent, past the serial core's
// own controller and port devices (bus "serial-base", since Linux 6.5),
// which stand between every UART and its terminal. Null for a terminal that
// hangs from no device (consoles, pseudo-terminals).
udev_device *HardwareOf(udev_device *terminal)
{
    udev_device *parent = udev_device_get_parent(terminal);
    while (parent != nullptr && Text(udev_device_get_subsystem(parent)) == "serial-base")
        parent = udev_device_get_parent(parent);
    return parent;
}

// A terminal is a serial port when its hardware has a driver, except the
// 8250 driver's placeholders: ports of the legacy platform device where no
// UART answered. A port that the firmware describes (pnp, pci) is always
// real.
bool IsSerialPort(udev_device *terminal, udev_device *hardware)
{
    if (hardware == nullptr || udev_device_get_driver(hardware) == nullptr)
        return false;
    if (Text(udev_device_get_driver(hardware)) == "serial8250")
        return UartType(terminal) != PORT_UNKNOWN;
    return true;
}

std::string GroupName(gid_t gid)
{
    std::vector<char> buffer(4096);
    group entry{};
    group *found = nullptr;
    while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < 1 << 20)
        buffer.resize(buffer.size() * 2);
    return found != nullptr ? found->gr_name : "";
}

// Maker, product and serial number of a USB adapter, as its device
// descriptor gives them; udev's properties of the port where the descriptor
// is not at hand.
void ReadUsbIdentity(udev_device *terminal, udev_device *usb, SerialPort &port)
{
    const auto pick = [&](const char *attribute, const char *property) {
        const std::string value = Text(udev_device_get_sysattr_value(usb, attribute));
        return value.empty() ? Text(udev_device_get_property_value(terminal, property)) : value;
    };
    port.vendorId = pick("idVendor", "ID_VENDOR_ID");
    port.productId = pick("idProduct", "ID_MODEL_ID");
    port.maker = pick("manufacturer", "ID_VENDOR");
    port.product = pick("product", "ID_MODEL");
    port.serial = pick("serial", "ID_SERIAL_SHORT");
}

SerialPort DescribePort(udev_device *terminal, udev_device *hardware)
{
    SerialPort port;
    port.path = udev_device_get_devnode(terminal);
    port.byId = ByIdLink(terminal);
    port.driver = Text(udev_device_get_driver(hardware));
    if (port.driver.empty())
        port.driver = Text(udev_device_get_property_value(terminal, "ID_USB_DRIVER"));
    if (udev_device *usb = udev_device_get_parent_with_subsystem_devtype(terminal, "usb", "usb_device")) {
        port.bus = "usb";
        ReadUsbIdentity(terminal, usb, port);
    } else {
        port.bus = Text(udev_device_get_subsystem(hardware));
    }
    port.mayOpen = ::access(port.path.c_str(), R_OK | W_OK) == 0;
    if (!port.mayOpen)
        port.whyNot = std::strerror(errno);
    struct stat node;
    if (::stat(port.path.c_str(), &node) == 0)
        port.group = GroupName(node.st_gid);
    port.held = HoldersOf(port.path);
    return port;
}

// "/dev/ttyS10" after "/dev/ttyS2": the name, then its number.
bool PathOrder(const SerialPort &a, const SerialPort &b)
{
    const auto key = [](const std::string &path) {
        const size_t digits = path.find_last_not_of("0123456789") + 1;
        return std::make_tuple(path.substr(0, digits), path.size() - digits, path.substr(digits));
    };
    return key(a.path) < key(b.path);
}

// The device number of a character device node; 0 when path is none.
dev_t CharacterDevice(const std::string &path)
{
    struct stat node;
    return ::stat(path.c_str(), &node) == 0 && S_ISCHR(node.st_mode) ? node.st_rdev : 0;
}

}  // namespace

std::vector<SerialPort> ListSerialPorts()
{
    std::vector<SerialPort> ports;
    ForEachTerminal([&](udev_device *terminal) {
        udev_device *hardware = HardwareOf(terminal);
        if (IsSerialPort(terminal, hardware))
            ports.push_back(DescribePort(terminal, hardware));
        return true;
    });
    std::sort(ports.begin(), ports.end(), PathOrder);
    return ports;
}

std::string StableDeviceName(const std::string &device)
{
    struct stat link;
    if (StartsWith(device, kByIdFolder))
        return ::lstat(device.c_str(), &link) == 0 ? device : "";
    // The device by its node's name, a link's, or its number (any other path).
    const dev_t number = CharacterDevice(device);
    std::string stable;
    ForEachTerminal([&](udev_device *terminal) {
        const std::string node = udev_device_get_devnode(terminal);
        const std::vector<std::string> links = DeviceLinks(terminal);
        if (node == device || std::find(links.begin(), links.end(), device) != links.end() ||
            (number != 0 && CharacterDevice(node) == number)) {
            stable = ByIdLink(terminal);
            return false;
        }
        return true;
    });
    return stable;
}

}  // namespace core
