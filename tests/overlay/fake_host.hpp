/*
 * Stands in for the host's page channel, window, URL opener and app, recording what is asked of
 * them and answering as the test has arranged. The app double creates its windows itself and hands
 * the latest one back through `built()`, so a test can inspect what the code under test did to it.
 * Recorded lists sit behind a mutex in each double and are returned as copies, because the code
 * under test may run on another thread. Refused sends, shows and builds are recorded before the
 * error is returned, so a test can count attempts as well as successes.
 */
#pragma once
// Small doubles of the host for the overlay tests: windows, page channels and an app.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace morvast_app::testing {

class RecordingChannel final : public host::PageChannel {
 public:
  Result<void> send(std::string_view message) override {
    // Called before the mutex is taken, so the callback may itself read `messages()`; it does not
    // yet find this message there.
    if (on_send_) on_send_();
    const std::lock_guard lock(mutex_);
    messages_.emplace_back(message);
    if (fail_) return Error{"page gone"};
    return {};
  }
  std::vector<std::string> messages() const {
    const std::lock_guard lock(mutex_);
    return messages_;
  }
  void set_failing(bool fail) {
    const std::lock_guard lock(mutex_);
    fail_ = fail;
  }
  // Runs at each send, before it is recorded; set before the channel is shared.
  std::function<void()> on_send_;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  bool fail_ = false;
};

class FakeWindow final : public host::Window {
 public:
  FakeWindow(std::string label, host::NativeHandle handle)
      : label_(std::move(label)), handle_(handle) {}

  std::string label() const override { return label_; }
  Result<host::NativeHandle> native_handle() const override {
    if (!handle_ok_) return Error{"no native handle"};
    return handle_;
  }
  Result<double> scale_factor() const override {
    if (!scale_) return Error{"no scale"};
    return *scale_;
  }
  Result<void> set_ignore_cursor_events(bool ignore) override {
    // A refusal leaves `ignores_cursor_` as it was, so `ignores_cursor()` tells the last request
    // that was accepted.
    if (!click_through_ok_) return Error{"cannot pass the pointer through"};
    ignores_cursor_ = ignore;
    return {};
  }
  Result<bool> is_maximized() const override { return false; }
  Result<void> maximize() override { return {}; }
  Result<void> unmaximize() override { return {}; }
  Result<void> minimize() override { return {}; }
  Result<void> close() override { return {}; }
  Result<void> start_dragging() override { return {}; }
  Result<void> request_user_attention(bool) override { return {}; }
  Result<void> show_inactive_at(const host::DeviceRect& rect) override {
    const std::lock_guard lock(mutex_);
    shows_.push_back(rect);
    if (!show_ok_) return Error{"cannot show"};
    return {};
  }
  Result<void> hide() override {
    const std::lock_guard lock(mutex_);
    ++hides_;
    return {};
  }

  bool ignores_cursor() const { return ignores_cursor_; }
  // Every rectangle the window was asked to show at, and how often it was hidden.
  std::vector<host::DeviceRect> shows() const {
    const std::lock_guard lock(mutex_);
    return shows_;
  }
  int hides() const {
    const std::lock_guard lock(mutex_);
    return hides_;
  }

  std::atomic<bool> handle_ok_ = true;
  std::atomic<bool> click_through_ok_ = true;
  std::atomic<bool> show_ok_ = true;
  // Empty makes `scale_factor` fail. Unlike the flags above it is neither atomic nor under the
  // mutex, so it must not change while another thread may read it.
  std::optional<double> scale_ = 1.0;

 private:
  const std::string label_;
  const host::NativeHandle handle_;
  std::atomic<bool> ignores_cursor_ = false;
  // Guards `shows_` and `hides_` only; the switches that a test flips are atomics instead.
  mutable std::mutex mutex_;
  std::vector<host::DeviceRect> shows_;
  int hides_ = 0;
};

class NoOpener final : public host::UrlOpener {
 public:
  Result<void> open_url(const std::string&) override { return Error{"no opener in tests"}; }
};

class FakeApp final : public host::App {
 public:
  host::WindowPtr get_window(std::string_view label) override {
    const std::lock_guard lock(mutex_);
    // Built and added windows share this list and labels are not checked for duplicates: the first
    // one entered wins.
    for (const auto& w : windows_) {
      if (w->label() == label) return w;
    }
    return nullptr;
  }
  Result<host::WindowPtr> build_window(const host::WebviewWindowSpec& spec) override {
    std::function<void()> on_build;
    {
      const std::lock_guard lock(mutex_);
      // The hook is copied under the lock and run without it, so it may call back into this app,
      // even to replace itself, without deadlock.
      on_build = on_build_;
    }
    if (on_build) on_build();
    const std::lock_guard lock(mutex_);
    // Stored after the hook has returned, so a test that sees the new spec knows that the hook's
    // effects are complete.
    specs_.push_back(spec);
    if (build_error_) return Error{*build_error_};
    auto window = std::make_shared<FakeWindow>(spec.label, built_handle_);
    // The window takes its settings before it is published in `built_` and `windows_`, so no other
    // thread meets it half set up.
    window->scale_ = built_scale_;
    window->handle_ok_ = built_handle_ok_;
    window->click_through_ok_ = built_click_through_ok_;
    built_ = window;
    windows_.push_back(window);
    return host::WindowPtr(window);
  }
  host::UrlOpener& opener() override { return opener_; }
  const host::ManagedState& state() const override { return state_; }

  void add_window(host::WindowPtr window) {
    const std::lock_guard lock(mutex_);
    windows_.push_back(std::move(window));
  }
  std::vector<host::WebviewWindowSpec> specs() const {
    const std::lock_guard lock(mutex_);
    return specs_;
  }
  std::shared_ptr<FakeWindow> built() const {
    const std::lock_guard lock(mutex_);
    return built_;
  }
  void set_build_error(std::optional<std::string> error) {
    const std::lock_guard lock(mutex_);
    build_error_ = std::move(error);
  }
  // Like the other `set_built_` calls, this reaches only windows built later; a window that
  // already exists keeps its own value.
  void set_built_scale(std::optional<double> scale) {
    const std::lock_guard lock(mutex_);
    built_scale_ = scale;
  }
  void set_built_handle_ok(bool ok) {
    const std::lock_guard lock(mutex_);
    built_handle_ok_ = ok;
  }
  void set_built_click_through_ok(bool ok) {
    const std::lock_guard lock(mutex_);
    built_click_through_ok_ = ok;
  }
  // Runs inside build_window, before the window exists.
  void set_on_build(std::function<void()> hook) {
    const std::lock_guard lock(mutex_);
    on_build_ = std::move(hook);
  }

  // Every built window reports this same handle, so a test can recognise it in what the window
  // system recorded, but cannot tell two built windows apart by it.
  static constexpr host::NativeHandle built_handle_ = 0x0E0;
  host::ManagedState state_;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> build_error_;
  std::optional<double> built_scale_ = 1.0;
  bool built_handle_ok_ = true;
  bool built_click_through_ok_ = true;
  std::function<void()> on_build_;
  std::vector<host::WindowPtr> windows_;
  std::vector<host::WebviewWindowSpec> specs_;
  std::shared_ptr<FakeWindow> built_;
  NoOpener opener_;
};

}  // namespace morvast_app::testing
