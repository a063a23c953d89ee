// The port doctor on facts the test states: each trouble found with its
// words and what to do, and nothing found where nothing is wrong.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>

#include "port_doctor.h"
#include "support/case_name.h"
#include "support/fake_port_facts.h"

namespace {

// Every case diagnoses this one path, and each expected summary starts with it followed by ": ".
const std::string kDevice = "/dev/ttyUSB0";
// The brltty rule file's path; the advice is expected to quote it, both when naming the claim and
// in the symlink that silences it.
const char kBrlttyRules[] = "/usr/lib/udev/rules.d/85-brltty.rules";

struct DoctorCase {
    std::string name;
    // state changes a default FakePortFacts; the NothingWrong case shows that the defaults alone
    // give no finding.
    std::function<void(FakePortFacts &)> state;
    std::vector<std::string> checks;  // the findings, in order
    std::string summary;              // after "<device>: "; "" for none
    // Phrases that must appear somewhere in the joined advice, while adviceLacks lists phrases
    // that must not appear anywhere in it.
    std::vector<std::string> adviceHolds;
    std::vector<std::string> adviceLacks;
};

void PrintTo(const DoctorCase &c, std::ostream *out) { *out << c.name; }

class PortDoctor : public ::testing::TestWithParam<DoctorCase> {};

TEST_P(PortDoctor, FindsTheTroubleAndSaysWhatToDo)
{
    const DoctorCase &c = GetParam();
    FakePortFacts facts;
    // DiagnosePort reads only these stated facts, not a real device, so each case is fully decided
    // by its state function.
    c.state(facts);
    const core::PortDiagnosis diagnosis = core::DiagnosePort(kDevice, facts);
    std::vector<std::string> checks;
    // Only the check names are compared, in order; for example, a busy port with ModemManager
    // running gives {"busy", "modem-manager"}.
    for (const core::PortFinding &finding : diagnosis.findings)
        checks.push_back(finding.check);
    EXPECT_EQ(checks, c.checks);
    EXPECT_EQ(diagnosis.Summary(), c.summary.empty() ? "" : kDevice + ": " + c.summary);
    // The advice lines are joined with newlines so a phrase can be found anywhere in them, and a
    // failed expectation prints the whole advice.
    std::string advice;
    for (const std::string &line : diagnosis.AdviceLines())
        advice += line + "\n";
    for (const std::string &words : c.adviceHolds)
        EXPECT_NE(advice.find(words), std::string::npos) << words << " not in:\n" << advice;
    for (const std::string &words : c.adviceLacks)
        EXPECT_EQ(advice.find(words), std::string::npos) << words << " in:\n" << advice;
}

// A refused open is all the permission cases share; with the default node and no groups, it gives
// "permission denied (group dialout)" and advice to join that group.
void Refused(FakePortFacts &facts) { facts.opened.error = EACCES; }

// Each brltty rule sits in the same file under a "# brltty" line, so a case builds a rule from the
// matching line alone.
core::RuleFile BrlttyRule(const std::string &line) { return {kBrlttyRules, "# brltty\n" + line + "\n"}; }

// By open error: ENOENT and ENOTDIR mean "gone", EACCES "permission", EWOULDBLOCK and EBUSY
// "busy", and ENXIO "cannot-open", whose summary is that error's system text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortDoctor,
    ::testing::Values(
        DoctorCase{"NothingWrong", [](FakePortFacts &) {}, {}, "", {}, {}},
        DoctorCase{"Gone", [](FakePortFacts &f) { f.node.error = ENOENT; }, {"gone"}, "not there (no such file)",
                   {"is the adapter plugged in?", "`tessalink ports` lists"}, {}},
        DoctorCase{"UnderAFileIsGoneToo", [](FakePortFacts &f) { f.node.error = ENOTDIR; }, {"gone"},
                   "not there (no such file)", {}, {}},
        DoctorCase{"NotACharacterDevice", [](FakePortFacts &f) { f.node.character = false; }, {"not-serial"},
                   "not a serial device", {}, {}},
        DoctorCase{"ACharacterDeviceThatIsNoTerminal", [](FakePortFacts &f) { f.opened.terminal = false; },
                   {"not-serial"}, "not a serial device", {}, {}},
        DoctorCase{"PermissionUserNotInTheGroup", Refused, {"permission"}, "permission denied (group dialout)",
                   {"me is not in the group dialout", "`sudo usermod -aG dialout me`", "next login",
                    "`newgrp dialout`"},
                   {"log out"}},
        DoctorCase{"PermissionUserJoinedSinceThisLogin",
                   [](FakePortFacts &f) {
                       // The user is in dialout in the group database but not in this login, so
                       // the advice is to log in again or use newgrp, not to run usermod.
                       Refused(f);
                       f.databaseGroups.push_back(FakePortFacts::kDialout);
                   },
                   {"permission"}, "permission denied (group dialout)",
                   {"log out and back in", "`newgrp dialout`"}, {"usermod"}},
        DoctorCase{"PermissionThoughThisLoginIsInTheGroup",
                   [](FakePortFacts &f) {
                       // Both this login and the group database have dialout, so membership cannot
                       // be the cause and the advice turns to the device's own listing.
                       Refused(f);
                       f.loginGroups.push_back(FakePortFacts::kDialout);
                       f.databaseGroups.push_back(FakePortFacts::kDialout);
                   },
                   {"permission"}, "permission denied (group dialout)", {"`ls -l /dev/ttyUSB0`"}, {"usermod"}},
        DoctorCase{"PermissionOtherGroupNamedByItsName",
                   [](FakePortFacts &f) {
                       // Group 14 is named through groupNames, and that name, uucp, is used both
                       // in the summary and in the usermod advice.
                       Refused(f);
                       f.node.group = 14;
                       f.groupNames[14] = "uucp";
                   },
                   {"permission"}, "permission denied (group uucp)", {"`sudo usermod -aG uucp me`"}, {}},
        DoctorCase{"PermissionForTheOwnerOnly",
                   [](FakePortFacts &f) {
                       // With mode 0600 the group has no access, so joining it would not help; the
                       // advice is a udev rule for group dialout and mode 0660.
                       Refused(f);
                       f.node.mode = 0600;
                   },
                   {"permission"}, "permission denied (mode 0600)", {"GROUP=\"dialout\", MODE=\"0660\""},
                   {"usermod"}},
        DoctorCase{"PermissionOfTheRootGroupIsNoGroupToJoin",
                   [](FakePortFacts &f) {
                       // Group 0 is never offered as a group to join, so the summary names the
                       // mode instead, here the default 0660.
                       Refused(f);
                       f.node.group = 0;
                   },
                   {"permission"}, "permission denied (mode 0660)", {}, {"usermod"}},
        DoctorCase{"HeldByAProcess",
                   [](FakePortFacts &f) {
                       // EWOULDBLOCK with one visible holder: the summary gives its pid and name,
                       // and the advice speaks of "that program" with no sudo.
                       f.opened.error = EWOULDBLOCK;
                       f.holders.holders = {{4321, "minicom"}};
                   },
                   {"busy"}, "busy: held by 4321 (minicom)", {"end that program"}, {"sudo"}},
        DoctorCase{"HeldOpenExclusively",
                   [](FakePortFacts &f) {
                       // EBUSY with two holders: they are listed in the given order, joined by ",
                       // ", and the advice turns plural.
                       f.opened.error = EBUSY;
                       f.holders.holders = {{77, "ModemManager"}, {4321, "screen"}};
                   },
                   {"busy"}, "busy: held by 77 (ModemManager), 4321 (screen)", {"end those programs"}, {}},
        DoctorCase{"HeldWithSomeProcessesHidden",
                   [](FakePortFacts &f) {
                       // A hidden process beside a visible one keeps the holder in the summary and
                       // adds a sudo rerun naming the device.
                       f.opened.error = EWOULDBLOCK;
                       f.holders.holders = {{4321, "minicom"}};
                       f.holders.someHidden = true;
                   },
                   {"busy"}, "busy: held by 4321 (minicom)",
                   {"end that program", "`sudo tessalink doctor --device /dev/ttyUSB0`"}, {}},
        DoctorCase{"HeldByAProcessOfAnotherUser",
                   [](FakePortFacts &f) {
                       // With no visible holder but some hidden, the summary falls back to general
                       // words, and the advice explains why no program could be named.
                       f.opened.error = EWOULDBLOCK;
                       f.holders.someHidden = true;
                   },
                   {"busy"}, "busy: another program has it open",
                   {"other users' programs cannot be looked at", "`sudo tessalink doctor --device /dev/ttyUSB0`"},
                   {"try again"}},
        DoctorCase{"OpenInAnotherProgramWithoutALock",
                   [](FakePortFacts &f) { f.holders.holders = {{999, "cat"}}; }, {"shared"},
                   "also open in 999 (cat)", {"takes the handheld's bytes"}, {}},
        DoctorCase{"NoPortBehindTheName", [](FakePortFacts &f) { f.opened.error = ENXIO; }, {"cannot-open"},
                   "No such device or address", {"`tessalink ports` lists"}, {}},
        DoctorCase{"ModemManagerRunsAndTheAdapterIsNotMarked",
                   [](FakePortFacts &f) {
                       // OnUsb gives the device USB ids, 0403:6001 by the expected rule text, and
                       // a running ModemManager without an ignore mark is a finding.
                       f.OnUsb();
                       f.running.insert("ModemManager");
                   },
                   {"modem-manager"}, "ModemManager may probe it",
                   {"`ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"`",
                    "/etc/udev/rules.d/", "`sudo udevadm control --reload`"},
                   {}},
        DoctorCase{"ModemManagerRunsButTheAdapterIsMarked",
                   [](FakePortFacts &f) {
                       // The udev ignore mark on the adapter silences the ModemManager finding
                       // even while it runs.
                       f.OnUsb();
                       f.udev.modemManagerIgnores = true;
                       f.running.insert("ModemManager");
                   },
                   {}, "", {}, {}},
        DoctorCase{"ModemManagerNotRunning", [](FakePortFacts &f) { f.OnUsb(); }, {}, "", {}, {}},
        DoctorCase{"ModemManagerFollowsTheBusyPort",
                   [](FakePortFacts &f) {
                       // The busy finding comes first and gives the summary; the ModemManager
                       // advice that follows carries its own words as a prefix.
                       f.OnUsb();
                       f.running.insert("ModemManager");
                       f.opened.error = EBUSY;
                       f.holders.someHidden = true;
                   },
                   {"busy", "modem-manager"}, "busy: another program has it open",
                   {"ModemManager may probe it: ModemManager runs"}, {}},
        DoctorCase{"BrlttyRuleClaimsTheAdapter",
                   [](FakePortFacts &f) {
                       f.OnUsb();
                       f.installed.insert("brltty");
                       f.rules = {{"/usr/lib/udev/rules.d/60-serial.rules", "ENV{PRODUCT}==\"403/6001/*\"\n"},
                                  BrlttyRule("ENV{PRODUCT}==\"403/6001/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\"")};
                   },
                   {"brltty"}, "brltty may take it",
                   {"claims USB adapters 0403:6001 (/usr/lib/udev/rules.d/85-brltty.rules)",
                    "`sudo apt remove brltty`", "`sudo ln -s /dev/null /etc/udev/rules.d/85-brltty.rules`"},
                   {"60-serial"}},
        DoctorCase{"BrlttyRuleByAttributes",
                   [](FakePortFacts &f) {
                       // A rule matching by ATTRS with a product glob "60*" also claims 6001.
                       f.OnUsb();
                       f.installed.insert("brltty");
                       f.rules = {BrlttyRule("ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"60*\", RUN+=\"x\"")};
                   },
                   {"brltty"}, "brltty may take it", {}, {}},
        DoctorCase{"BrlttyRuleForAnotherAdapter",
                   [](FakePortFacts &f) {
                       // Rules for other products (7523, 6015) and a commented-out line claim
                       // nothing for 0403:6001.
                       f.OnUsb();
                       f.installed.insert("brltty");
                       f.rules = {BrlttyRule("ENV{PRODUCT}==\"1a86/7523/*\", GOTO=\"brltty_usb_run\""),
                                  BrlttyRule("ENV{PRODUCT}==\"403/6015/*\", GOTO=\"brltty_usb_run\""),
                                  BrlttyRule("ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6015\""),
                                  BrlttyRule("# ENV{PRODUCT}==\"403/6001/*\", a line that is off")};
                   },
                   {}, "", {}, {}},
        DoctorCase{"BrlttyRuleWithoutBrltty",
                   [](FakePortFacts &f) {
                       // A matching rule counts only when brltty is installed.
                       f.OnUsb();
                       f.rules = {BrlttyRule("ENV{PRODUCT}==\"403/6001/*\"")};
                   },
                   {}, "", {}, {}},
        DoctorCase{"GoneWhereBrlttyClaimsAdapters",
                   [](FakePortFacts &f) {
                       // With the node gone, the adapter's ids are unknown, so a brltty rule for
                       // another product is still reported, with advice that the device may vanish
                       // a moment after appearing.
                       f.node.error = ENOENT;
                       f.installed.insert("brltty");
                       f.rules = {BrlttyRule("ENV{PRODUCT}==\"1a86/7523/*\"")};
                   },
                   {"gone", "brltty"}, "not there (no such file)",
                   {"brltty may have taken it: brltty, for braille displays", "vanishes a moment after"}, {}}),
    CaseName());

// A refused open and a running ModemManager on USB give two findings.
TEST(PortDoctorAdvice, TheFirstFindingsAdviceFirstThenEachOthersWithItsWhat)
{
    FakePortFacts facts;
    facts.OnUsb();
    facts.running.insert("ModemManager");
    Refused(facts);
    const core::PortDiagnosis diagnosis = core::DiagnosePort(kDevice, facts);
    ASSERT_EQ(diagnosis.findings.size(), 2u);
    EXPECT_FALSE(diagnosis.Opens());
    const std::vector<std::string> lines = diagnosis.AdviceLines();
    ASSERT_EQ(lines.size(), 2u);
    // The first finding's first advice line stands bare, and the second finding's line is prefixed
    // with its summary words and ": "; each finding gives one line here.
    EXPECT_EQ(lines[0], diagnosis.findings[0].advice[0]);
    EXPECT_EQ(lines[1], "ModemManager may probe it: " + diagnosis.findings[1].advice[0]);
    // Clearing the open error leaves only the ModemManager finding, which does not count as
    // failing to open.
    facts.opened.error = 0;
    EXPECT_TRUE(core::DiagnosePort(kDevice, facts).Opens()) << "ModemManager alone does not keep it from opening";
}

}  // namespace
