// What `tessalink watch` does, as a state machine fed with events: the
// device appearing and going, a probe answered or met with silence, a backup
// done or failed, and the time. It does no I/O and reads no clock: each
// event returns what to do next and what to tell, so every transition can be
// checked without a device or a clock. The loop that waits for the device
// and the timer, probes and backs up is the front end's.
//
// One snapshot per link session: once the handheld has answered, it is
// backed up once, and then only probed to learn when it leaves link mode
// (no answer, or the device gone) before the watch arms again.
#ifndef TESSALINK_CORE_WATCHER_H
#define TESSALINK_CORE_WATCHER_H

#include <chrono>

namespace core {

enum class WatchState {
    kAbsent,     // the device does not exist: wait for it
    kArmed,      // the device is there; probe until the handheld answers
    kBackingUp,  // the handheld answered: one backup runs
    kLinked,     // backed up (or failed) in this session: probe until it leaves
};

enum class WatchEvent {
    kTime,             // the loop woke up with nothing else to say
    kDeviceAppeared,
    kDeviceGone,
    kProbeAnswered,
    kProbeSilent,      // no answer within the probe's time-out
    kProbeUnusable,    // the port could not be opened (another program holds it) or the answer made no sense
    kBackupDone,
    kBackupFailed,
};

// What the front end does next.
enum class WatchAction {
    kWait,    // until WakeAt(), or until the device appears or goes
    kProbe,   // a probe now, then its outcome as an event
    kBackUp,  // one backup now, then its outcome as an event
};

// What the front end tells, one line each.
enum class WatchNews {
    kNone,
    kWaitingForDevice,  // at the start, or after the device went while armed
    kDeviceThere,       // probing begins
    kFound,             // the handheld answered: backing up
    kBackedUp,
    kBackupFailed,
    kLeftLinkMode,      // no answer after the session's backup, or the device went
    kPortUnusable,      // once, until a probe gets through again
};

struct WatchStep {
    WatchAction action = WatchAction::kWait;
    WatchNews news = WatchNews::kNone;

    bool operator==(const WatchStep &other) const { return action == other.action && news == other.news; }
};

class Watcher {
public:
    using Clock = std::chrono::steady_clock;

    // interval: from the start of one probe to the start of the next, so
    // that the handheld is found at most an interval and a probe after it can
    // first answer; but the port stays free for at least half an interval
    // between probes, for other programs, however long a probe took. After a
    // backup, the next probe is an interval after its end.
    explicit Watcher(Clock::duration interval);

    WatchStep Start(bool deviceExists, Clock::time_point now);
    WatchStep On(WatchEvent event, Clock::time_point now);

    WatchState State() const { return m_state; }
    // When the next probe is due; Clock::time_point::max() while the device
    // is absent or a probe or backup runs.
    Clock::time_point WakeAt() const { return m_wakeAt; }

private:
    WatchStep ProbeLater(Clock::time_point now, WatchNews news);
    WatchStep ProbeAfterProbe(Clock::time_point now, WatchNews news);
    WatchStep WaitForDevice(WatchNews news);
    WatchStep Run(WatchAction action, WatchNews news, Clock::time_point now);
    WatchStep OnProbe(WatchEvent event, Clock::time_point now);

    Clock::duration m_interval;
    WatchState m_state = WatchState::kAbsent;
    Clock::time_point m_wakeAt = Clock::time_point::max();
    bool m_probing = false;         // a probe runs: its outcome is awaited
    Clock::time_point m_probeStart; // when the last probe began
    bool m_unusableTold = false;    // kPortUnusable said since the last probe that got through
};

}  // namespace core

#endif
