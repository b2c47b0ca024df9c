/*
 * Lets code written against the host interfaces run without a desktop. Each window operation or
 * opened URL is noted first and then answered with success or with an error the test chose
 * beforehand. Tests set the public fields before the call and read them after it.
 */
#pragma once
// Test doubles of the host interfaces.
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace morvast_app::testing {

// A window that records every operation and holds a maximised flag.
class FakeWindow final : public host::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  std::string label() const override { return label_; }
  // A fixed number that belongs to no real window, so it may be compared but not passed to the
  // windowing system.
  Result<host::NativeHandle> native_handle() const override { return host::NativeHandle{42}; }
  Result<double> scale_factor() const override { return 1.0; }
  Result<void> set_ignore_cursor_events(bool) override { return record("ignore_cursor"); }
  // Reads are not added to the operations, so a test sees only what changed or tried to change the
  // window.
  Result<bool> is_maximized() const override {
    if (fail_state_read) return Error{"state read failed"};
    return maximized;
  }
  Result<void> maximize() override {
    // Recording comes first and may fail; the early return then leaves the flag as it was, like a
    // host that refused.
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
    // One host call appears under two names: true is recorded as "attention", false as "clear".
    if (auto done = record(informational ? "attention" : "clear"); !done) return done;
    attention = informational;
    return {};
  }
  Result<void> show_inactive_at(const host::DeviceRect&) override {
    return record("show_inactive");
  }
  Result<void> hide() override { return record("hide"); }

  bool maximized = false;
  bool attention = false;
  bool fail_state_read = false;
  std::optional<std::string> fail_operation;  // this operation answers an error
  std::vector<std::string> operations;

 private:
  // The name is noted before the failure check, so a failed attempt is listed too. With
  // fail_operation set to "hide", hide() adds "hide" and answers "hide failed"; an empty optional
  // matches no name.
  Result<void> record(const std::string& operation) {
    operations.push_back(operation);
    if (fail_operation == operation) return Error{operation + " failed"};
    return {};
  }

  std::string label_;
};

class RecordingOpener final : public host::UrlOpener {
 public:
  Result<void> open_url(const std::string& url) override {
    opened.push_back(url);
    if (failure) return Error{*failure};
    return {};
  }
  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

// Knows no windows and builds none, so it suits code that needs only the opener or the managed
// state.
class FakeApp final : public host::App {
 public:
  host::WindowPtr get_window(std::string_view) override { return nullptr; }
  Result<host::WindowPtr> build_window(const host::WebviewWindowSpec&) override {
    return Error{"not in tests"};
  }
  host::UrlOpener& opener() override { return url_opener; }
  const host::ManagedState& state() const override { return managed; }

  RecordingOpener url_opener;
  host::ManagedState managed;
};

}  // namespace morvast_app::testing
