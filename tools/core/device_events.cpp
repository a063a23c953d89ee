/*
 * Builds the two wake sources for the watch's wait and blocks on them. The constructor opens a
 * udev monitor filtered to the tty subsystem and an inotify watch on the directory that holds the
 * watched path. Either source may fail to open; it is then left unset, and Wait polls only the
 * sources that opened. Wait hands their descriptors to ppoll with the caller's signal mask, and
 * when one becomes readable it drains them so the next wait sleeps again. Whether the device
 * exists is decided only by DevicePathExists, whose stat follows links.
 */
#include "device_events.h"

#include <libudev.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace core {

bool DevicePathExists(const std::string &path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

namespace {

// The directory whose entries inotify watches: "/dev/serial/by-id/x" gives "/dev/serial/by-id",
// "/x" gives "/", and a bare "x" gives the current directory ".".
std::string DirectoryOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

struct DeviceEvents::Sources {
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
    int inotifyFd = -1;

    ~Sources()
    {
        if (monitor != nullptr)
            udev_monitor_unref(monitor);
        if (context != nullptr)
            udev_unref(context);
        if (inotifyFd >= 0)
            ::close(inotifyFd);
    }

    void OpenMonitor()
    {
        context = udev_new();
        if (context == nullptr)
            return;
        monitor = udev_monitor_new_from_netlink(context, "udev");
        // If any step fails, monitor is left null so Wait leaves it out; the udev context stays
        // open and is freed by the destructor.
        if (monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor) < 0) {
            if (monitor != nullptr)
                udev_monitor_unref(monitor);
            monitor = nullptr;
        }
    }

    void OpenInotify(const std::string &directory)
    {
        inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd < 0)
            return;
        // The events cover a link being made, removed, renamed in or out, or having its attributes
        // changed. On failure the descriptor is closed and set to -1 so Wait leaves it out.
        if (::inotify_add_watch(inotifyFd, directory.c_str(),
                                IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB) < 0) {
            ::close(inotifyFd);
            inotifyFd = -1;
        }
    }

    // Reads what woke the wait, so that the next wait sleeps again.
    void Drain()
    {
        if (monitor != nullptr)
            while (udev_device *device = udev_monitor_receive_device(monitor))
                udev_device_unref(device);
        if (inotifyFd >= 0) {
            alignas(inotify_event) char buffer[4096];
            // The descriptor was opened non-blocking, so once the queue is empty read returns -1
            // and the loop ends instead of blocking.
            while (::read(inotifyFd, buffer, sizeof buffer) > 0) {
            }
        }
    }
};

DeviceEvents::DeviceEvents(std::string path) : m_path(std::move(path)), m_sources(std::make_unique<Sources>())
{
    m_sources->OpenMonitor();
    m_sources->OpenInotify(DirectoryOf(m_path));
}

DeviceEvents::~DeviceEvents() = default;

void DeviceEvents::Wait(std::chrono::milliseconds timeout, const sigset_t &mask)
{
    pollfd sources[2];
    nfds_t count = 0;
    if (m_sources->monitor != nullptr)
        sources[count++] = {udev_monitor_get_fd(m_sources->monitor), POLLIN, 0};
    if (m_sources->inotifyFd >= 0)
        sources[count++] = {m_sources->inotifyFd, POLLIN, 0};
    // A negative timeout becomes zero, so ppoll only looks and returns. For example, 2500 ms gives
    // tv_sec 2 and tv_nsec 500000000.
    const auto milliseconds = timeout.count() < 0 ? 0 : timeout.count();
    timespec limit;
    limit.tv_sec = static_cast<time_t>(milliseconds / 1000);
    limit.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // ppoll installs mask only for the wait itself, so a signal blocked outside can still end it.
    // With count 0 only the time or a signal ends it, and a result of 0 or -1 drains nothing.
    if (::ppoll(sources, count, &limit, &mask) > 0)
        m_sources->Drain();
}

}  // namespace core
