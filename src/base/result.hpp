#pragma once
// Errors as values: an operation answers with a value or with a short text.
#include <string>
#include <utility>
#include <variant>

namespace morvast_app {

// The text of a failure. It reads as the text it is, and a failure of one operation converts to
// the Result of any other, so that a caller hands it up as `return attempt.error();`.
class Error : public std::string {
 public:
  explicit Error(std::string text) : std::string(std::move(text)) {}
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return error_; }

 private:
  Error error_{std::string()};
  bool failed_ = false;
};

}  // namespace morvast_app
