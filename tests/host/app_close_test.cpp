/*
 * Pins the rule that decides when closing the application may finish: the pages are out and
 * sending has been quiet long enough, or the overall limit is reached whatever else is going on.
 */
#include "host/qt/app_close.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace morvast_app::host::qt {
namespace {

using std::chrono::milliseconds;

struct CloseCase {
  const char* name;
  // Given in the rows as time spent closing, whether the pages are out, and how long sending has
  // been quiet.
  CloseProgress progress;
  bool may_end;
};

void PrintTo(const CloseCase& row, std::ostream* out) { *out << row.name; }

class CloseEnd : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseEnd, EndsOnceThePagesAreOutAndQuietOrAtTheLimit) {
  EXPECT_EQ(close_may_end(GetParam().progress), GetParam().may_end);
}

// Both bounds are inclusive, and one millisecond less does not end the close. The fixed 300 ms
// must stay below kCloseLimit, or the rows meant to wait would end at the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, CloseEnd,
    ::testing::Values(
        CloseCase{"pages_still_unloading", {milliseconds{300}, false, milliseconds{300}}, false},
        CloseCase{"unloaded_and_sending", {milliseconds{300}, true, milliseconds{0}}, false},
        CloseCase{"unloaded_quiet_not_yet_long_enough",
                  {milliseconds{300}, true, kSendingQuiet - milliseconds{1}},
                  false},
        CloseCase{"unloaded_and_quiet", {milliseconds{300}, true, kSendingQuiet}, true},
        CloseCase{"limit_with_pages_still_unloading", {kCloseLimit, false, milliseconds{0}}, true},
        CloseCase{"limit_while_still_sending", {kCloseLimit, true, milliseconds{0}}, true},
        CloseCase{"just_under_the_limit_while_sending",
                  {kCloseLimit - milliseconds{1}, true, milliseconds{0}},
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvast_app::host::qt
