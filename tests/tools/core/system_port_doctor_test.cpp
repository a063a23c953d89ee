// The port doctor on this machine's own devices: the system's facts, read
// from the file system, an open as the library's, and the process table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "port_device.h"
#include "port_doctor.h"
#include "support/case_name.h"
#include "support/holding_child.h"
#include "support/temp_dir.h"

namespace {

// The far end of a fresh pseudo-terminal, and its name.
class Terminal {
public:
    Terminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_name = ::ptsname(m_master);
    }
    ~Terminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    const std::string &Name() const { return m_name; }

private:
    int m_master;
    std::string m_name;
};

struct DeviceCase {
    std::string name;
    // Makes the device in the directory or the terminal; returns its path.
    std::function<std::string(const TempDir &, Terminal &)> make;
    std::string summary;  // after "<path>: "; "" for a usable device
};

void PrintTo(const DeviceCase &c, std::ostream *out) { *out << c.name; }

class SystemPortDoctor : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(SystemPortDoctor, NamesTheDeviceAndTheReason)
{
    const DeviceCase &c = GetParam();
    TempDir dir;
    Terminal terminal;
    ASSERT_FALSE(terminal.Name().empty());
    const std::string device = c.make(dir, terminal);
    EXPECT_EQ(core::DiagnosePort(device).Summary(), c.summary.empty() ? "" : device + ": " + c.summary);
}

// Held from another process as the library holds a port: the doctor names
// that process.
TEST(SystemPortHolder, IsNamedByItsProcess)
{
    Terminal terminal;
    ASSERT_FALSE(terminal.Name().empty());
    HoldingChild holder(terminal.Name(), HoldingChild::Lock::kExclusive);
    ASSERT_TRUE(holder.Holding());
    const core::PortDiagnosis diagnosis = core::DiagnosePort(terminal.Name());
    ASSERT_FALSE(diagnosis.findings.empty());
    EXPECT_EQ(diagnosis.findings.front().what, "busy: held by " + std::to_string(holder.Pid()) + " (holder-test)");
    EXPECT_FALSE(diagnosis.Opens());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemPortDoctor,
    ::testing::Values(
        DeviceCase{"Missing", [](const TempDir &d, Terminal &) { return d.Path("ttyUSB0"); },
                   "not there (no such file)"},
        DeviceCase{"UnderAFile",
                   [](const TempDir &d, Terminal &) { return d.Write("file", {}) + "/ttyUSB0"; },
                   "not there (no such file)"},
        DeviceCase{"Directory", [](const TempDir &d, Terminal &) { return d.Path(""); }, "not a serial device"},
        DeviceCase{"RegularFile", [](const TempDir &d, Terminal &) { return d.Write("ttyS0", {'x'}); },
                   "not a serial device"},
        DeviceCase{"CharacterDeviceThatIsNoTerminal", [](const TempDir &, Terminal &) { return "/dev/null"; },
                   "not a serial device"},
        DeviceCase{"FreeTerminal", [](const TempDir &, Terminal &pty) { return pty.Name(); }, ""}),
    CaseName());

TEST(PortDevicePath, IsTheVariableOfThePortElseTheSerialDevice)
{
    ::setenv("TESSALINK_COM5", "/dev/pts/9", 1);
    ::unsetenv("TESSALINK_COM6");
    EXPECT_EQ(core::PortDevicePath(5), "/dev/pts/9");
    EXPECT_EQ(core::PortDevicePath(6), "/dev/ttyS5");
    ::setenv("TESSALINK_COM6", "", 1);
    EXPECT_EQ(core::PortDevicePath(6), "/dev/ttyS5");
    ::unsetenv("TESSALINK_COM5");
    ::unsetenv("TESSALINK_COM6");
}

}  // namespace
