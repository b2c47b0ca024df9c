#include "host/qt/page_permissions.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "support/table_rows.hpp"

namespace morvast_app::host::qt {
namespace {

struct Case {
  const char* name;
  // Points into a string literal, which lives as long as the program, so copying rows is harmless.
  std::string_view origin;
  PageFeature feature;
  bool granted;
};

void PrintTo(const Case& row, std::ostream* out) {
  table_rows::print_row(out, row.name,
                        {{"origin", row.origin},
                         {"feature", static_cast<int>(row.feature)},
                         {"granted", row.granted}});
}

class PagePermission : public testing::TestWithParam<Case> {};

TEST_P(PagePermission, Decides) {
  const Case& c = GetParam();
  EXPECT_EQ(grants_page_feature(c.origin, c.feature), c.granted);
}

// The first ten rows keep the application's origin and vary the feature; the last eight keep
// audio_capture and vary the origin, so each refusal has one cause. A request for microphone and
// camera together is refused whole, although the microphone alone would be granted. The origin has
// to match exactly: a port, a user name, a longer host or capital letters are each enough for a
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Requests, PagePermission,
    testing::Values(
        Case{"AppMicrophone", "morvast://app/", PageFeature::audio_capture, true},
        Case{"AppMicrophoneWithoutSlash", "morvast://app", PageFeature::audio_capture, true},
        Case{"AppCamera", "morvast://app/", PageFeature::video_capture, false},
        Case{"AppMicrophoneAndCamera", "morvast://app/", PageFeature::audio_video_capture, false},
        Case{"AppScreen", "morvast://app/", PageFeature::desktop_video_capture, false},
        Case{"AppScreenWithSound", "morvast://app/", PageFeature::desktop_audio_video_capture,
             false},
        Case{"AppLocation", "morvast://app/", PageFeature::geolocation, false},
        Case{"AppNotifications", "morvast://app/", PageFeature::notifications, false},
        Case{"AppMouseLock", "morvast://app/", PageFeature::mouse_lock, false},
        Case{"AppUnknown", "morvast://app/", PageFeature::other, false},
        Case{"WebSiteMicrophone", "https://example.com/", PageFeature::audio_capture, false},
        Case{"OtherHostOfTheScheme", "morvast://evil/", PageFeature::audio_capture, false},
        Case{"AppHostWithPort", "morvast://app:8080/", PageFeature::audio_capture, false},
        Case{"AppHostWithUser", "morvast://user@app/", PageFeature::audio_capture, false},
        Case{"LookalikeSuffix", "morvast://app.evil/", PageFeature::audio_capture, false},
        Case{"UpperCaseScheme", "MORVAST://APP/", PageFeature::audio_capture, false},
        Case{"EmptyOrigin", "", PageFeature::audio_capture, false},
        Case{"OpaqueOrigin", "null", PageFeature::audio_capture, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvast_app::host::qt
