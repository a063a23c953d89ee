// The blocking wait of `tessalink watch`: it sleeps until a device may have
// appeared or gone, the time is up, or a signal arrives, and costs nothing
// while it sleeps. Two sources wake it: libudev's monitor of the tty
// subsystem (an adapter plugged in or pulled out; its /dev/serial links are
// made before udev announces it), and inotify on the directory of the path
// watched, for a path udev does not make (a pseudo-terminal's link, made by
// whoever starts the far end). Whether the device exists is always decided
// by looking at the path itself.
#ifndef TESSALINK_CORE_DEVICE_EVENTS_H
#define TESSALINK_CORE_DEVICE_EVENTS_H

#include <chrono>
#include <memory>
#include <string>

#include <signal.h>

namespace core {

// Whether path names an existing file (a link followed to its end).
bool DevicePathExists(const std::string &path);

class DeviceEvents {
public:
    explicit DeviceEvents(std::string path);
    ~DeviceEvents();
    DeviceEvents(const DeviceEvents &) = delete;
    DeviceEvents &operator=(const DeviceEvents &) = delete;

    // Waits at most timeout for news of a device, or for a signal; while
    // waiting the signal mask is mask (the caller blocks its ending signals
    // outside the wait, so that none slips in between its last look at them
    // and the wait). Without udev and inotify (or a directory to watch),
    // only the timeout and signals wake it.
    void Wait(std::chrono::milliseconds timeout, const sigset_t &mask);

private:
    struct Sources;
    std::string m_path;
    std::unique_ptr<Sources> m_sources;
};

}  // namespace core

#endif
