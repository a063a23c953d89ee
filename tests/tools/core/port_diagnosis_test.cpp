// What the tool finds wrong with a device that the library could not open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/case_name.h"
#include "port_diagnosis.h"
#include "support/temp_dir.h"

namespace {

// The far end of a fresh pseudo-terminal, and its name.
class Terminal {
public:
    // The master is opened without becoming this process's controlling terminal. If posix_openpt,
    // grantpt or unlockpt fails, the name stays empty, and the test asserts on that before any
    // case uses it.
    Terminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_name = ::ptsname(m_master);
    }
    ~Terminal()
    {
        // m_holder stays -1 unless HoldAsAnotherProgram ran, so only a held terminal has a second
        // descriptor to close; it is closed before the master.
        if (m_holder >= 0)
            ::close(m_holder);
        if (m_master >= 0)
            ::close(m_master);
    }
    // Copying is refused because two copies would each close the same two descriptors.
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    const std::string &Name() const { return m_name; }
    // Opens and locks the device as another program holding the port would.
    void HoldAsAnotherProgram()
    {
        // O_NONBLOCK keeps the open from waiting on the terminal, and the exclusive, non-waiting
        // flock that follows is the hold the BusyTerminal case expects to be reported as "busy".
        m_holder = ::open(m_name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_holder, 0);
        ASSERT_EQ(::flock(m_holder, LOCK_EX | LOCK_NB), 0);
    }

private:
    int m_master;
    int m_holder = -1;
    std::string m_name;
};

struct DeviceCase {
    std::string name;
    // Makes the device in the directory or the terminal; returns its path.
    std::function<std::string(const TempDir &, Terminal &)> make;
    // The expected text is the device path, then ": ", then this reason; a usable device gives no
    // text at all.
    std::string reason;  // after "<path>: "; "" for a usable device
};

void PrintTo(const DeviceCase &c, std::ostream *out) { *out << c.name; }

class DeviceDiagnosis : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceDiagnosis, NamesTheDeviceAndTheReason)
{
    const DeviceCase &c = GetParam();
    TempDir dir;
    Terminal terminal;
    ASSERT_FALSE(terminal.Name().empty());
    // The maker runs after the terminal exists, so terminal cases can hold it or just hand back
    // its name, while the others build paths in the temporary directory.
    const std::string device = c.make(dir, terminal);
    EXPECT_EQ(core::DeviceProblem(device), c.reason.empty() ? "" : device + ": " + c.reason);
}

// The path fails to resolve (missing, or under a regular file), or is no serial device (a
// directory, a regular file, /dev/null as a character device that is no terminal), or is a locked
// terminal; only a free terminal gives no problem.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceDiagnosis,
    ::testing::Values(
        DeviceCase{"Missing", [](const TempDir &d, Terminal &) { return d.Path("ttyUSB0"); },
                   "No such file or directory"},
        DeviceCase{"UnderAFile",
                   [](const TempDir &d, Terminal &) { return d.Write("file", {}) + "/ttyUSB0"; },
                   "Not a directory"},
        DeviceCase{"Directory", [](const TempDir &d, Terminal &) { return d.Path(""); }, "not a serial device"},
        DeviceCase{"RegularFile", [](const TempDir &d, Terminal &) { return d.Write("ttyS0", {'x'}); },
                   "not a serial device"},
        DeviceCase{"CharacterDeviceThatIsNoTerminal", [](const TempDir &, Terminal &) { return "/dev/null"; },
                   "not a serial device"},
        DeviceCase{"BusyTerminal",
                   [](const TempDir &, Terminal &pty) {
                       pty.HoldAsAnotherProgram();
                       return pty.Name();
                   },
                   "busy: another program has it open"},
        DeviceCase{"FreeTerminal", [](const TempDir &, Terminal &pty) { return pty.Name(); }, ""}),
    CaseName());

TEST(PortDevicePath, IsTheVariableOfThePortElseTheSerialDevice)
{
    ::setenv("TESSALINK_COM5", "/dev/pts/9", 1);
    ::unsetenv("TESSALINK_COM6");
    // With TESSALINK_COM5 set, port 5 resolves to the variable's value.
    EXPECT_EQ(core::PortDevicePath(5), "/dev/pts/9");
    // Without a variable, port 6 falls back to /dev/ttyS5, the serial device numbered one below
    // the port.
    EXPECT_EQ(core::PortDevicePath(6), "/dev/ttyS5");
    ::setenv("TESSALINK_COM6", "", 1);
    // A variable set to an empty value counts as not set, so the fallback holds.
    EXPECT_EQ(core::PortDevicePath(6), "/dev/ttyS5");
    ::unsetenv("TESSALINK_COM5");
    ::unsetenv("TESSALINK_COM6");
}

}  // namespace
