#pragma once
// Host fakes for the Steam commands: a URL opener that records what it is asked to open, and an
// application handle around it.
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace morvast_test {

class RecordingOpener : public morvast_app::host::UrlOpener {
 public:
  morvast_app::Result<void> open_url(const std::string& url) override {
    opened.push_back(url);
    if (failure) return morvast_app::Error{*failure};
    return {};
  }

  std::vector<std::string> opened;
  std::optional<std::string> failure;  // set: every opening fails with this message
};

class FakeApp : public morvast_app::host::App {
 public:
  morvast_app::host::WindowPtr get_window(std::string_view) override { return nullptr; }
  morvast_app::Result<morvast_app::host::WindowPtr> build_window(
      const morvast_app::host::WebviewWindowSpec&) override {
    return morvast_app::Error{"no windows here"};
  }
  morvast_app::host::UrlOpener& opener() override { return opener_; }
  const morvast_app::host::ManagedState& state() const override { return state_; }

  RecordingOpener& recording_opener() { return opener_; }

 private:
  RecordingOpener opener_;
  morvast_app::host::ManagedState state_;
};

}  // namespace morvast_test
