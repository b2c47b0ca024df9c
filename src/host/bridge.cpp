/*
 * Reads named arguments out of a call's JSON: a reader first finds the key, then checks the
 * value's kind, and does not convert between kinds. A missing key and a wrong kind both come back
 * as an Error with the same opening words, ready to be handed up. Nothing here answers the call;
 * that stays with the caller.
 */
#include "host/bridge.hpp"

#include <limits>

namespace morvast_app::bridge {
namespace {

Error invalid_argument(const Call& call, std::string_view key, std::string_view reason) {
  return Error{"invalid args `" + std::string(key) + "` for command `" + call.name +
               "`: " + std::string(reason)};
}

// The library's is_number_integer is also true for unsigned numbers, so the unsigned test has to
// come first. Objects, arrays, booleans and null give their type name without their content.
std::string json_kind(const Json& value) {
  if (value.is_number_unsigned()) return "unsigned integer " + value.dump();
  if (value.is_number_integer()) return "integer " + value.dump();
  if (value.is_number_float()) return "floating point " + value.dump();
  if (value.is_string()) return "string " + value.dump();
  return std::string(value.type_name());
}

// Finds a key of the arguments object, or reports it missing.
Result<const Json*> lookup(const Call& call, std::string_view key) {
  if (call.args.is_object()) {
    const auto it = call.args.find(key);
    // Points into the call's own arguments, so it holds only while the call lives and they stay
    // unchanged.
    if (it != call.args.end()) return &*it;
  }
  return invalid_argument(call, key,
                          "command " + call.name + " missing required key " + std::string(key));
}

}  // namespace

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

Result<std::uint32_t> arg_u32(const Call& call, std::string_view key) {
  const auto found = lookup(call, key);
  if (!found) return found.error();
  const Json& value = *found.value();
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= kMax) {
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  }
  // Takes numbers stored as signed, such as a 7 made from an int. An unsigned 4294967296 also gets
  // this far, since it counts as an integer, and fails on the upper bound.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
      value.get<std::int64_t>() <= static_cast<std::int64_t>(kMax)) {
    return static_cast<std::uint32_t>(value.get<std::int64_t>());
  }
  return invalid_argument(call, key, "invalid type: " + json_kind(value) + ", expected u32");
}

Result<bool> arg_bool(const Call& call, std::string_view key) {
  const auto found = lookup(call, key);
  if (!found) return found.error();
  const Json& value = *found.value();
  if (value.is_boolean()) return value.get<bool>();
  return invalid_argument(call, key, "invalid type: " + json_kind(value) + ", expected a boolean");
}

Result<std::string> arg_text(const Call& call, std::string_view key) {
  const auto found = lookup(call, key);
  if (!found) return found.error();
  const Json& value = *found.value();
  if (value.is_string()) return value.get<std::string>();
  return invalid_argument(call, key, "invalid type: " + json_kind(value) + ", expected a string");
}

Result<Json> arg_array(const Call& call, std::string_view key) {
  const auto found = lookup(call, key);
  if (!found) return found.error();
  const Json& value = *found.value();
  // The result is a copy, so it does not depend on the call's lifetime.
  if (value.is_array()) return value;
  return invalid_argument(call, key, "invalid type: " + json_kind(value) + ", expected a sequence");
}

Result<host::PageChannelPtr> arg_channel(const Call& call, std::string_view key) {
  const auto found = lookup(call, key);
  if (!found) return found.error();
  // A call without a resolver ends like an argument the resolver turns down: null, then the error
  // below.
  host::PageChannelPtr channel =
      call.resolve_channel ? call.resolve_channel(*found.value()) : nullptr;
  if (channel) return channel;
  return invalid_argument(
      call, key, "invalid type: " + json_kind(*found.value()) + ", expected a page channel");
}

}  // namespace morvast_app::bridge
