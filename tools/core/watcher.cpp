/*
 * Carries out the watch's transitions. On routes each event by the current state and answers an
 * event that does not fit with a plain wait and no news. Run starts a probe or backup and clears
 * the wake time; ProbeLater and ProbeAfterProbe set the next wake; WaitForDevice resets everything
 * to absent. m_probing gates probe outcomes, so one arriving after the device went is dropped.
 */
#include "watcher.h"

#include <algorithm>

namespace core {

Watcher::Watcher(Clock::duration interval) : m_interval(interval) {}

WatchStep Watcher::Start(bool deviceExists, Clock::time_point now)
{
    if (!deviceExists)
        return WaitForDevice(WatchNews::kWaitingForDevice);
    m_state = WatchState::kArmed;
    return Run(WatchAction::kProbe, WatchNews::kDeviceThere, now);
}

WatchStep Watcher::On(WatchEvent event, Clock::time_point now)
{
    switch (event) {
    case WatchEvent::kTime:
        // A timed wake probes only in kArmed or kLinked, with no probe outstanding, and once the
        // due time is reached.
        if ((m_state == WatchState::kArmed || m_state == WatchState::kLinked) && !m_probing && now >= m_wakeAt)
            return Run(WatchAction::kProbe, WatchNews::kNone, now);
        break;
    case WatchEvent::kDeviceAppeared:
        if (m_state == WatchState::kAbsent) {
            m_state = WatchState::kArmed;
            return Run(WatchAction::kProbe, WatchNews::kDeviceThere, now);
        }
        break;
    case WatchEvent::kDeviceGone:
        // A running backup ends by itself, failed, when its device goes.
        if (m_state == WatchState::kArmed)
            return WaitForDevice(WatchNews::kWaitingForDevice);
        if (m_state == WatchState::kLinked)
            return WaitForDevice(WatchNews::kLeftLinkMode);
        break;
    case WatchEvent::kProbeAnswered:
    case WatchEvent::kProbeSilent:
    case WatchEvent::kProbeUnusable:
        // After kDeviceGone has cleared m_probing, a late outcome lands here and is ignored.
        if (m_probing)
            return OnProbe(event, now);
        break;
    case WatchEvent::kBackupDone:
    case WatchEvent::kBackupFailed:
        if (m_state == WatchState::kBackingUp) {
            m_state = WatchState::kLinked;
            return ProbeLater(now, event == WatchEvent::kBackupDone ? WatchNews::kBackedUp : WatchNews::kBackupFailed);
        }
        break;
    }
    return {WatchAction::kWait, WatchNews::kNone};
}

WatchStep Watcher::OnProbe(WatchEvent event, Clock::time_point now)
{
    m_probing = false;
    if (event == WatchEvent::kProbeUnusable) {
        // kPortUnusable is told once, and told again only after a probe gets through and clears
        // the flag below; the state is left as it was.
        const bool told = m_unusableTold;
        m_unusableTold = true;
        return ProbeAfterProbe(now, told ? WatchNews::kNone : WatchNews::kPortUnusable);
    }
    m_unusableTold = false;
    const bool answered = event == WatchEvent::kProbeAnswered;
    if (m_state == WatchState::kArmed && answered) {
        m_state = WatchState::kBackingUp;
        return Run(WatchAction::kBackUp, WatchNews::kFound, now);
    }
    // Any other outcome (kArmed silent, kLinked answered) keeps the state and probes again.
    if (m_state == WatchState::kLinked && !answered) {
        m_state = WatchState::kArmed;
        return ProbeAfterProbe(now, WatchNews::kLeftLinkMode);
    }
    return ProbeAfterProbe(now, WatchNews::kNone);
}

WatchStep Watcher::ProbeLater(Clock::time_point now, WatchNews news)
{
    // After a backup the interval is counted from its end.
    m_wakeAt = now + m_interval;
    return {WatchAction::kWait, news};
}

WatchStep Watcher::ProbeAfterProbe(Clock::time_point now, WatchNews news)
{
    // With a 10 s interval and a probe begun at 0: an outcome at 3 s gives max(10, 8) = 10 s; one
    // at 7 s gives max(10, 12) = 12 s, keeping the port free for 5 s.
    m_wakeAt = std::max(m_probeStart + m_interval, now + m_interval / 2);
    return {WatchAction::kWait, news};
}

WatchStep Watcher::WaitForDevice(WatchNews news)
{
    m_state = WatchState::kAbsent;
    m_probing = false;
    m_unusableTold = false;
    // max() means no timed wake; only the device appearing moves the watch on.
    m_wakeAt = Clock::time_point::max();
    return {WatchAction::kWait, news};
}

WatchStep Watcher::Run(WatchAction action, WatchNews news, Clock::time_point now)
{
    // m_probeStart is set only for a probe, so a backup leaves the last probe's start in place.
    m_probing = action == WatchAction::kProbe;
    if (m_probing)
        m_probeStart = now;
    m_wakeAt = Clock::time_point::max();
    return {action, news};
}

}  // namespace core
