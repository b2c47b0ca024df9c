#pragma once
// Doubles of the host for the native tests: a page channel that records what it was sent, a
// window that records what it was asked to do, a URL opener that records what it was asked to
// open, and an app that builds such windows. Safe to use from the threads under test.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.hpp"

namespace morvast_app::fakes {

class RecordingChannel final : public host::PageChannel {
 public:
  Result<void> send(std::string_view message) override {
    if (on_send) on_send();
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
  std::function<void()> on_send;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  bool fail_ = false;
};

// Records the name of every operation it performs and holds a maximised flag.
class FakeWindow final : public host::Window {
 public:
  explicit FakeWindow(std::string label, host::NativeHandle handle = 42)
      : label_(std::move(label)), handle_(handle) {}

  std::string label() const override { return label_; }
  Result<host::NativeHandle> native_handle() const override {
    if (!handle_ok) return Error{"no native handle"};
    return handle_;
  }
  Result<double> scale_factor() const override {
    const std::lock_guard lock(mutex_);
    if (!scale_) return Error{"no scale"};
    return *scale_;
  }
  Result<void> set_ignore_cursor_events(bool ignore) override {
    if (!click_through_ok) return Error{"cannot pass the pointer through"};
    if (auto done = record("ignore_cursor"); !done) return done;
    ignores_cursor_ = ignore;
    return {};
  }
  Result<bool> is_maximized() const override {
    if (fail_state_read) return Error{"state read failed"};
    return maximized.load();
  }
  Result<void> maximize() override {
    if (auto done = record("maximize"); !done) return done;
    maximized = true;
    return {};
  }
  Result<void> unmaximize() override {
    if (auto done = record("unmaximize"); !done) return done;
    maximized = false;
    return {};
  }
  Result<void> minimize() override { return record("minimize"); }
  Result<void> close() override { return record("close"); }
  Result<void> start_dragging() override { return record("drag"); }
  Result<void> request_user_attention(bool informational) override {
    if (auto done = record(informational ? "attention" : "clear"); !done) return done;
    attention = informational;
    return {};
  }
  Result<void> show_inactive_at(const host::DeviceRect& rect) override {
    {
      const std::lock_guard lock(mutex_);
      shows_.push_back(rect);
    }
    if (!show_ok) return Error{"cannot show"};
    return record("show_inactive");
  }
  Result<void> hide() override {
    {
      const std::lock_guard lock(mutex_);
      ++hides_;
    }
    return record("hide");
  }

  void set_scale(std::optional<double> scale) {
    const std::lock_guard lock(mutex_);
    scale_ = scale;
  }
  void fail(std::optional<std::string> operation) {
    const std::lock_guard lock(mutex_);
    fail_operation_ = std::move(operation);
  }
  std::vector<std::string> operations() const {
    const std::lock_guard lock(mutex_);
    return operations_;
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

  std::atomic<bool> maximized = false;
  std::atomic<bool> attention = false;
  std::atomic<bool> fail_state_read = false;
  std::atomic<bool> handle_ok = true;
  std::atomic<bool> click_through_ok = true;
  std::atomic<bool> show_ok = true;

 private:
  // The named operation answers an error when it is the one set to fail.
  Result<void> record(const std::string& operation) {
    const std::lock_guard lock(mutex_);
    operations_.push_back(operation);
    if (fail_operation_ == operation) return Error{operation + " failed"};
    return {};
  }

  const std::string label_;
  const host::NativeHandle handle_;
  std::atomic<bool> ignores_cursor_ = false;
  mutable std::mutex mutex_;
  std::optional<double> scale_ = 1.0;
  std::optional<std::string> fail_operation_;
  std::vector<std::string> operations_;
  std::vector<host::DeviceRect> shows_;
  int hides_ = 0;
};

class RecordingOpener final : public host::UrlOpener {
 public:
  void open_url(const std::string& url, Done done) override {
    std::unique_lock lock(mutex_);
    opened_.push_back(url);
    if (holding_) {
      held_.push_back(std::move(done));
      return;
    }
    const Result<void> outcome = failure_ ? Result<void>(Error{*failure_}) : Result<void>();
    lock.unlock();
    done(outcome);
  }
  std::vector<std::string> opened() const {
    const std::lock_guard lock(mutex_);
    return opened_;
  }
  // Set: every opening fails with this text.
  void fail_with(std::optional<std::string> failure) {
    const std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
  }
  // While held, openings get no outcome: release() answers them, as a slow handler would.
  void hold() {
    const std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release(const Result<void>& outcome) {
    std::vector<Done> held;
    {
      const std::lock_guard lock(mutex_);
      holding_ = false;
      held.swap(held_);
    }
    for (Done& done : held) done(outcome);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::optional<std::string> failure_;
  bool holding_ = false;
  std::vector<Done> held_;
};

// Finds the windows added to it or built by it; builds each window with kBuiltHandle.
class FakeApp final : public host::App {
 public:
  static constexpr host::NativeHandle kBuiltHandle = 0x0E0;

  host::WindowPtr get_window(std::string_view label) override {
    const std::lock_guard lock(mutex_);
    for (const auto& window : windows_) {
      if (window->label() == label) return window;
    }
    return nullptr;
  }
  Result<host::WindowPtr> build_window(const host::WebviewWindowSpec& spec) override {
    std::function<void()> on_build;
    {
      const std::lock_guard lock(mutex_);
      on_build = on_build_;
    }
    if (on_build) on_build();
    const std::lock_guard lock(mutex_);
    specs_.push_back(spec);
    if (build_error_) return Error{*build_error_};
    auto window = std::make_shared<FakeWindow>(spec.label, kBuiltHandle);
    window->set_scale(built_scale_);
    window->handle_ok = built_handle_ok_;
    window->click_through_ok = built_click_through_ok_;
    built_ = window;
    windows_.push_back(window);
    return host::WindowPtr(window);
  }
  host::UrlOpener& opener() override { return url_opener; }
  const host::ManagedState& state() const override { return managed; }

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

  RecordingOpener url_opener;
  host::ManagedState managed;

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
};

}  // namespace morvast_app::fakes
