#pragma once
// Which page permission requests the host grants. An unanswered request leaves the page waiting for
// good (a microphone request never settles), so every request gets an answer: the application's own
// pages may capture audio; nothing else is granted to anyone.
#include <string_view>

namespace morvast_app::host::qt {

enum class PageFeature {
  audio_capture,
  video_capture,
  audio_video_capture,
  desktop_video_capture,
  desktop_audio_video_capture,
  geolocation,
  notifications,
  mouse_lock,
  other,
};

// `origin` as the engine reports the requesting page's security origin.
inline bool grants_page_feature(std::string_view origin, PageFeature feature) {
  const bool app_origin = origin == "morvast://app" || origin == "morvast://app/";
  return app_origin && feature == PageFeature::audio_capture;
}

}  // namespace morvast_app::host::qt
