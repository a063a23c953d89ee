// A failure's words as one line, or, with advice of several lines, the
// advice on lines of its own.
#include <gtest/gtest.h>

#include "link_report.h"

namespace {

TEST(LinkFailureWords, AdviceOfOneLineFollowsWhatOfSeveralGoesBelowIt)
{
    EXPECT_EQ((core::LinkFailureWords{"cancelled (result 999)", ""}.Line()), "cancelled (result 999)");
    EXPECT_EQ((core::LinkFailureWords{"no connection (result -999)", "end it"}.Line()),
              "no connection (result -999): end it");
    EXPECT_EQ((core::LinkFailureWords{"no connection (result -999)", "end it\nModemManager: a rule"}.Line()),
              "no connection (result -999)\n  end it\n  ModemManager: a rule");
}

}  // namespace
