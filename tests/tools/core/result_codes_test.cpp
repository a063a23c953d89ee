// The meaning and exit status of every result the library can return.
#include <gtest/gtest.h>

#include <set>

#include "result_codes.h"
#include "tessalink.h"

namespace {

// The tests below treat this list as every failure the library returns; KIVO_OK is not in it.
const int32_t kEveryLibraryFailure[] = {
    KIVO_ERR_NO_CONNECTION, KIVO_ERR_FILE,        KIVO_CANCELLED,       KIVO_ERR_WRONG_REPLY,
    KIVO_ERR_NO_DOK,        KIVO_ERR_PACKET,      KIVO_ERR_PACKET_CANCEL, KIVO_ERR_BLOCK_RECV,
    KIVO_ERR_BLOCK_SEND,    KIVO_ERR_NOT_CONTROL, KIVO_ERR_NOT_DATA,    KIVO_ERR_BAD_HEADER,
    KIVO_ERR_BLOCK_CANCEL};

// A script can tell every failure apart, and none from success, from a usage
// error, from bad input or from a result the tool does not know.
TEST(ResultCodes, EveryFailureHasAStatusOfItsOwn)
{
    // The tool's own statuses are taken first, so no library failure may reuse them; insert
    // returns false as its second value on a duplicate.
    std::set<int> taken = {core::kExitSuccess, core::kExitUnexpectedResult, core::kExitUsage, core::kExitBadInput};
    for (int32_t result : kEveryLibraryFailure) {
        const int status = core::ExitStatusFor(result);
        EXPECT_TRUE(taken.insert(status).second) << "result " << result << " shares status " << status;
        // Each status must stay between 1 and 255, the range an exit status can carry.
        EXPECT_GT(status, 0);
        EXPECT_LT(status, 256);
    }
    EXPECT_EQ(core::ExitStatusFor(KIVO_OK), core::kExitSuccess);
}

TEST(ResultCodes, EveryFailureHasAOneLineMessageNamingTheResult)
{
    for (int32_t result : kEveryLibraryFailure) {
        const std::string message = core::MessageFor(result);
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_NE(message.find("(result " + std::to_string(result) + ")"), std::string::npos) << message;
        // "unexpected" is kept for unknown results, like 12345 below.
        EXPECT_EQ(message.find("unexpected"), std::string::npos) << message;
    }
}

// The statuses that the README and scripts name.
TEST(ResultCodes, DocumentedStatuses)
{
    // The library's cancel gives 130; only the tool's own time-out turns it into 124, below.
    EXPECT_EQ(core::ExitStatusFor(KIVO_CANCELLED), 130);
    EXPECT_EQ(core::ExitStatusFor(KIVO_ERR_NO_CONNECTION), 3);
    EXPECT_EQ(core::ExitStatusFor(KIVO_ERR_FILE), 4);
    EXPECT_EQ(core::ExitStatusFor(12345), core::kExitUnexpectedResult);
    EXPECT_EQ(core::MessageFor(12345), "unexpected result (result 12345)");
    EXPECT_EQ(core::WhatHappened(KIVO_ERR_NO_DOK), "the handheld did not answer the command with \"DOK\" (result -101)");
}

// The words follow the circumstances: the subcommand and its name, a long
// silence, the tool's own time-out; each row with the next step filled in.
TEST(ResultCodes, CircumstancesChooseTheWords)
{
    core::FailureContext get;
    get.command = "get";
    get.name = "NOPE.TXT";
    get.mode = 2;
    // During get, a wrong reply names the file the handheld did not send and gets status 10.
    EXPECT_EQ(core::MessageFor(KIVO_ERR_WRONG_REPLY, get),
              "the handheld did not send NOPE.TXT (result -100): is the name right? see `tessalink list`");
    EXPECT_EQ(core::ExitStatusFor(KIVO_ERR_WRONG_REPLY, get), 10);

    core::FailureContext silent;
    silent.mode = 0;
    silent.device = "/dev/pts/4";
    silent.silent = true;
    // When the line was silent, all three packet and block failures give the same words, naming
    // the mode and the device.
    for (int32_t result : {KIVO_ERR_PACKET, KIVO_ERR_BLOCK_RECV, KIVO_ERR_BLOCK_SEND})
        EXPECT_EQ(core::MessageFor(result, silent), "no answer in mode 0 on /dev/pts/4 (result " +
                                                      std::to_string(result) +
                                                      "): check the mode with `tessalink detect`");

    // late copies silent, so only the time-out differs: with it a cancel becomes 124, and without
    // it stays 130.
    core::FailureContext late = silent;
    late.timeout = 1.5;
    EXPECT_NE(core::MessageFor(KIVO_CANCELLED, late).find("no answer came in time: nothing from the handheld for "
                                                         "1.5 s on /dev/pts/4 in mode 0"),
              std::string::npos);
    EXPECT_EQ(core::ExitStatusFor(KIVO_CANCELLED, late), 124);
    EXPECT_EQ(core::ExitStatusFor(KIVO_CANCELLED, silent), 130);
}

// Issue 28: words that point the right way.
TEST(ResultCodes, TheToolsTimeOutIsNoResultOfTheLibrary)
{
    core::FailureContext late;
    late.command = "text-recv";
    late.mode = 2;
    late.device = "/dev/pts/4";
    late.timeout = 3;
    EXPECT_EQ(core::WhatHappened(KIVO_CANCELLED, late),
              "no answer came in time: nothing from the handheld for 3 s on /dev/pts/4 in mode 2");
    // The time-out words carry no "(result ...)", as the cancel came from the tool and not from
    // the library.
    EXPECT_EQ(core::MessageFor(KIVO_CANCELLED, late).find("result"), std::string::npos);
    EXPECT_EQ(core::ExitStatusFor(KIVO_CANCELLED, late), 124);
}

TEST(ResultCodes, TextReceiveInTheRawModesGivesUpInItsOwnWords)
{
    core::FailureContext text;
    text.command = "text-recv";
    text.device = "/dev/pts/4";
    text.silent = true;
    for (int mode : {0, 2}) {
        text.mode = mode;
        const std::string message = core::MessageFor(KIVO_ERR_BLOCK_RECV, text);
        // rfind from position 0 returns 0 exactly when the message starts with this prefix.
        EXPECT_EQ(message.rfind("no text came from the handheld for six minutes on /dev/pts/4 in mode " +
                                    std::to_string(mode) + " (result -1): ",
                                0),
                  0u)
            << message;
        EXPECT_EQ(message.find("three attempts"), std::string::npos) << message;
        // Silent text receive in modes 0 and 2 gets status 21, without the "three attempts" words
        // that mode 1 keeps.
        EXPECT_EQ(core::ExitStatusFor(KIVO_ERR_BLOCK_RECV, text), 21);
    }
    text.mode = 1;
    text.silent = false;
    EXPECT_NE(core::MessageFor(KIVO_ERR_BLOCK_RECV, text).find("three attempts"), std::string::npos)
        << "mode 1 receives blocks";
}

TEST(ResultCodes, AFailedPacketExchangePointsToTheModeFirst)
{
    core::FailureContext list;
    list.command = "list";
    list.mode = 1;
    const std::string next = core::NextStep(KIVO_ERR_PACKET, list);
    // The next step first asks about the link mode and then mentions --block-size.
    EXPECT_EQ(next.rfind("is the handheld in link mode 1? `tessalink detect` finds the mode", 0), 0u) << next;
    EXPECT_NE(next.find("--block-size"), std::string::npos) << next;
}

TEST(ResultCodes, HelpListsEveryStatus)
{
    const std::string help = core::ExitStatusHelp();
    for (int32_t result : kEveryLibraryFailure) {
        // Each failure's help row reads "<status>  result <code>:".
        const std::string row = std::to_string(core::ExitStatusFor(result)) + "  result " + std::to_string(result) + ":";
        EXPECT_NE(help.find(row), std::string::npos) << row;
    }
    for (int status : {core::kExitUnexpectedResult, core::kExitUsage, core::kExitBadInput})
        EXPECT_NE(help.find("\n    " + std::to_string(status) + "  "), std::string::npos) << status;
}

}  // namespace
