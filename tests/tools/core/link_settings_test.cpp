// What a front end hands the library before each call, seen on the
// simulated line. The library keeps
// what it was last given, and a process (the page's server above all) makes
// many calls: a setting not given must be given its default again.
#include <gtest/gtest.h>

#include <ostream>

#include "link_settings.h"
#include "platform/sim_line.h"
#include "platform/sim_platform.h"
#include "tessalink.h"

namespace {

// The library on the simulated line, in the test's own time: a call's port
// is the mode's.
class OnASimulatedLine : public ::testing::Test {
protected:
    void SetUp() override { previous = InstallPlatform(&sim); }
    void TearDown() override { InstallPlatform(previous); }

    // Runs a release with the settings, cancelled at its first poll, and
    // gives the speed the port was opened at.
    uint32_t SpeedOfACall(const core::LinkSettings &link)
    {
        SimLine line;
        sim.AttachPort(link.EffectivePort(), &line);
        EXPECT_EQ(core::ApplyLinkSettings(link), "");
        KIVO_WINDOW cancel{[](void *, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
                               return message == WM_LINK_POLL ? 1 : 0;
                           },
                           nullptr};
        EXPECT_EQ(KIVO_LinkRelease(&cancel), KIVO_CANCELLED);
        sim.AttachPort(link.EffectivePort(), nullptr);
        return line.States().empty() ? 0 : line.States().front().state.BaudRate;
    }

    SimPlatform sim;
    Platform *previous = nullptr;
};

struct SpeedCase {
    int mode;
    uint32_t modesDefault;
};

void PrintTo(const SpeedCase &c, std::ostream *out) { *out << "mode " << c.mode; }

class SpeedNotGiven : public OnASimulatedLine, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedNotGiven, IsTheModesDefaultAgainAfterACallAtAnother)
{
    const SpeedCase &c = GetParam();
    core::LinkSettings link;
    link.mode = c.mode;
    link.baud = 4800;
    EXPECT_EQ(SpeedOfACall(link), 4800u);
    link.baud = 0;
    EXPECT_EQ(SpeedOfACall(link), c.modesDefault);
}

INSTANTIATE_TEST_SUITE_P(EachMode, SpeedNotGiven,
                         ::testing::Values(SpeedCase{0, KIVO_MODE0_DEFAULT_BAUD}, SpeedCase{1, KIVO_MODE1_DEFAULT_BAUD},
                                           SpeedCase{2, KIVO_MODE2_DEFAULT_BAUD}));

TEST(LinkSettings, ThePortIsTheGivenOneElseTheModes)
{
    core::LinkSettings link;
    for (int mode = 0; mode < KIVO_MODE_COUNT; ++mode) {
        link.mode = mode;
        EXPECT_EQ(link.EffectivePort(), mode == 0 ? KIVO_MODE0_DEFAULT_PORT : KIVO_MODE1_DEFAULT_PORT);
    }
    link.port = 7;
    EXPECT_EQ(link.EffectivePort(), 7);
}

TEST(LinkSettings, WhereAwaitedNamesTheSpeedOnlyWhenGiven)
{
    core::LinkSettings link;
    link.device = "/dev/pts/3";
    EXPECT_EQ(core::WhereAwaited(link), "mode 2, /dev/pts/3");
    link.baud = 9600;
    EXPECT_EQ(core::WhereAwaited(link), "mode 2, /dev/pts/3, 9600 bit/s");
}

}  // namespace
