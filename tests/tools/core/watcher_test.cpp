// The watch's states and transitions, fed with events and a made-up clock:
// one snapshot per link session, the interval between probes, the device
// coming and going, a port another program holds, a failed backup; and the
// directory a device's snapshots go to.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/case_name.h"
#include "device_backup_directory.h"
#include "watcher.h"

namespace {

using core::WatchAction;
using core::WatchEvent;
using core::Watcher;
using core::WatchNews;
using core::WatchState;
using core::WatchStep;
using Clock = Watcher::Clock;
using std::chrono::seconds;

constexpr WatchAction kWait = WatchAction::kWait;
constexpr WatchAction kProbe = WatchAction::kProbe;
constexpr WatchAction kBackUp = WatchAction::kBackUp;

// One event at a second after the start, and the step it must give.
struct Beat {
    int second;
    WatchEvent event;
    WatchAction action;
    WatchNews news;
};

struct Journey {
    std::string name;
    bool deviceAtStart;
    WatchStep start;
    std::vector<Beat> beats;
    WatchState end;
};

void PrintTo(const Journey &journey, std::ostream *out) { *out << journey.name; }

class WatcherJourney : public ::testing::TestWithParam<Journey> {};

TEST_P(WatcherJourney, GivesEachStepInTurn)
{
    const Journey &journey = GetParam();
    const Clock::time_point zero{};
    Watcher watcher(seconds(10));
    EXPECT_EQ(watcher.Start(journey.deviceAtStart, zero), journey.start);
    for (size_t i = 0; i < journey.beats.size(); ++i) {
        const Beat &beat = journey.beats[i];
        const WatchStep step = watcher.On(beat.event, zero + seconds(beat.second));
        EXPECT_EQ(step.action, beat.action) << "beat " << i;
        EXPECT_EQ(step.news, beat.news) << "beat " << i;
    }
    EXPECT_EQ(watcher.State(), journey.end);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, WatcherJourney,
    ::testing::Values(
        // One backup for one session however long it lasts; the next session gets its own.
        Journey{"OneSnapshotPerSession",
                true,
                {kProbe, WatchNews::kDeviceThere},
                {{3, WatchEvent::kProbeSilent, kWait, WatchNews::kNone},
                 {9, WatchEvent::kTime, kWait, WatchNews::kNone},  // before 0 + 10: not yet
                 {10, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {14, WatchEvent::kProbeAnswered, kBackUp, WatchNews::kFound},
                 {59, WatchEvent::kTime, kWait, WatchNews::kNone},  // no probe while it backs up
                 {60, WatchEvent::kBackupDone, kWait, WatchNews::kBackedUp},
                 {70, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {71, WatchEvent::kProbeAnswered, kWait, WatchNews::kNone},
                 {81, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {82, WatchEvent::kProbeAnswered, kWait, WatchNews::kNone},
                 {92, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {95, WatchEvent::kProbeSilent, kWait, WatchNews::kLeftLinkMode},
                 {105, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {106, WatchEvent::kProbeAnswered, kBackUp, WatchNews::kFound}},
                WatchState::kBackingUp},
        // The device appears: probed at once, not an interval later.
        Journey{"DeviceAppearsLater",
                false,
                {kWait, WatchNews::kWaitingForDevice},
                {{100, WatchEvent::kTime, kWait, WatchNews::kNone},
                 {100, WatchEvent::kDeviceGone, kWait, WatchNews::kNone},
                 {101, WatchEvent::kDeviceAppeared, kProbe, WatchNews::kDeviceThere},
                 {102, WatchEvent::kProbeAnswered, kBackUp, WatchNews::kFound}},
                WatchState::kBackingUp},
        // Unplugged after the backup: the session ends; plugged in again, a new one.
        Journey{"DeviceGoneEndsTheSession",
                true,
                {kProbe, WatchNews::kDeviceThere},
                {{1, WatchEvent::kProbeAnswered, kBackUp, WatchNews::kFound},
                 {5, WatchEvent::kBackupDone, kWait, WatchNews::kBackedUp},
                 {7, WatchEvent::kDeviceGone, kWait, WatchNews::kLeftLinkMode},
                 {100, WatchEvent::kTime, kWait, WatchNews::kNone},
                 {200, WatchEvent::kDeviceAppeared, kProbe, WatchNews::kDeviceThere},
                 {201, WatchEvent::kProbeAnswered, kBackUp, WatchNews::kFound}},
                WatchState::kBackingUp},
        Journey{"DeviceGoneWhileArmed",
                true,
                {kProbe, WatchNews::kDeviceThere},
                {{3, WatchEvent::kProbeSilent, kWait, WatchNews::kNone},
                 {5, WatchEvent::kDeviceGone, kWait, WatchNews::kWaitingForDevice},
                 {50, WatchEvent::kTime, kWait, WatchNews::kNone}},
                WatchState::kAbsent},
        // A probe finds the device gone: it waits for it, no probe pending.
        Journey{"ProbeFindsTheDeviceGone",
                true,
                {kProbe, WatchNews::kDeviceThere},
                {{1, WatchEvent::kDeviceGone, kWait, WatchNews::kWaitingForDevice},
                 {2, WatchEvent::kProbeAnswered, kWait, WatchNews::kNone},
                 {30, WatchEvent::kTime, kWait, WatchNews::kNone}},
                WatchState::kAbsent},
        // A failed backup is told, is not tried again in the same session,
        // and never ends the watch: the next session backs up.
        Journey{"FailedBackupWaitsForTheNextSession",
                true,
                {kProbe, WatchNews::kDeviceThere},
                {{1, WatchEvent::kProbeAnswered, kBackUp, WatchNews::kFound},
                 {4, WatchEvent::kBackupFailed, kWait, WatchNews::kBackupFailed},
                 {14, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {15, WatchEvent::kProbeAnswered, kWait, WatchNews::kNone},
                 {25, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {28, WatchEvent::kProbeSilent, kWait, WatchNews::kLeftLinkMode},
                 {38, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {39, WatchEvent::kProbeAnswered, kBackUp, WatchNews::kFound}},
                WatchState::kBackingUp},
        // Another program holds the port: said once, neither a session's end
        // nor its start; a probe that gets through again resets the saying.
        Journey{"PortHeldByAnotherProgram",
                true,
                {kProbe, WatchNews::kDeviceThere},
                {{1, WatchEvent::kProbeAnswered, kBackUp, WatchNews::kFound},
                 {4, WatchEvent::kBackupDone, kWait, WatchNews::kBackedUp},
                 {14, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {14, WatchEvent::kProbeUnusable, kWait, WatchNews::kPortUnusable},
                 {24, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {24, WatchEvent::kProbeUnusable, kWait, WatchNews::kNone},
                 {34, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {35, WatchEvent::kProbeAnswered, kWait, WatchNews::kNone},
                 {45, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {45, WatchEvent::kProbeUnusable, kWait, WatchNews::kPortUnusable}},
                WatchState::kLinked},
        // Events out of turn change nothing: no probe's outcome without a
        // probe, no backup's outcome without a backup, no probe during one.
        Journey{"EventsOutOfTurn",
                true,
                {kProbe, WatchNews::kDeviceThere},
                {{1, WatchEvent::kBackupDone, kWait, WatchNews::kNone},
                 {1, WatchEvent::kTime, kWait, WatchNews::kNone},
                 {2, WatchEvent::kProbeSilent, kWait, WatchNews::kNone},
                 {3, WatchEvent::kProbeAnswered, kWait, WatchNews::kNone},
                 {3, WatchEvent::kDeviceAppeared, kWait, WatchNews::kNone},
                 {12, WatchEvent::kTime, kProbe, WatchNews::kNone},
                 {13, WatchEvent::kProbeAnswered, kBackUp, WatchNews::kFound},
                 {100, WatchEvent::kTime, kWait, WatchNews::kNone},
                 {100, WatchEvent::kDeviceGone, kWait, WatchNews::kNone},
                 {100, WatchEvent::kProbeSilent, kWait, WatchNews::kNone}},
                WatchState::kBackingUp}),
    CaseName());

// Probes start an interval apart, but leave the port free for half an
// interval at least; after a backup, a whole interval.
TEST(WatcherWake, ProbesStartAnIntervalApartWithAGapForOthers)
{
    const Clock::time_point zero{};
    Watcher watcher(seconds(10));
    watcher.Start(true, zero);
    EXPECT_EQ(watcher.WakeAt(), Clock::time_point::max());  // the probe runs
    watcher.On(WatchEvent::kProbeSilent, zero + seconds(3));
    EXPECT_EQ(watcher.WakeAt(), zero + seconds(10));
    watcher.On(WatchEvent::kTime, zero + seconds(10));
    watcher.On(WatchEvent::kProbeSilent, zero + seconds(18));  // a long probe
    EXPECT_EQ(watcher.WakeAt(), zero + seconds(23));
    watcher.On(WatchEvent::kTime, zero + seconds(23));
    watcher.On(WatchEvent::kProbeAnswered, zero + seconds(24));
    watcher.On(WatchEvent::kBackupDone, zero + seconds(40));
    EXPECT_EQ(watcher.WakeAt(), zero + seconds(50));
    watcher.On(WatchEvent::kDeviceGone, zero + seconds(41));
    EXPECT_EQ(watcher.WakeAt(), Clock::time_point::max());  // only the device's return wakes it
}

struct DirectoryCase {
    std::string name;
    std::string device;
    std::string stableName;
    std::string directory;
};

void PrintTo(const DirectoryCase &c, std::ostream *out) { *out << c.name; }

class WatchDirectory : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(WatchDirectory, IsOneSafeNamePerDevice)
{
    EXPECT_EQ(core::DeviceDirectoryName(GetParam().device, GetParam().stableName), GetParam().directory);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WatchDirectory,
    ::testing::Values(
        DirectoryCase{"NodeWithStableLink", "/dev/ttyUSB0", "/dev/serial/by-id/usb-Maker_Cable_A1-if00-port0",
                      "usb-Maker_Cable_A1-if00-port0"},
        DirectoryCase{"StableLinkGiven", "/dev/serial/by-id/usb-Maker_Cable_A1-if00-port0", "",
                      "usb-Maker_Cable_A1-if00-port0"},
        DirectoryCase{"NoStableLink", "/dev/ttyS0", "", "dev_ttyS0"},
        DirectoryCase{"RelativePath", "links/handheld", "", "links_handheld"},
        DirectoryCase{"DotDotStaysInside", "..", "", "_.."},
        DirectoryCase{"ByIdFolderAlone", "/dev/serial/by-id/", "", "dev_serial_by-id_"},
        DirectoryCase{"OnlySlashes", "//", "", "_"}),
    CaseName());

}  // namespace
