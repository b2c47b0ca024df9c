#pragma once
// The proxy's gate: the pure checks on the first bytes of a page connection. Everything here
// works on bytes only, so the fuzzer and the table tests reach it without sockets.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvast_app::pilot {

inline constexpr std::size_t kHeadBufferSize = 16384;

enum class HeadScan {
  complete,  // a line feed has arrived: the head is ready for the gate
  more,      // no line feed yet and room left: read again
  overflow,  // the buffer is full without a line feed
};

// Looks for a line feed in received[scanned..] (the bytes before `scanned` were searched on an
// earlier call) and says whether to read further into a buffer of `capacity` bytes.
HeadScan scan_request_line(std::string_view received, std::size_t scanned, std::size_t capacity);

// Where the token sits in an admitted head: the method and its blank run to `method_end`, the
// token occupies [method_end, path_begin), and the path runs from `path_begin` to the end.
struct Admission {
  std::size_t method_end = 0;
  std::size_t path_begin = 0;
  bool operator==(const Admission&) const = default;
};

// Admits "POST " + token + ("/ticket " | "/rooms " | "/social ") and "GET " + token + "/rtc...";
// anything else is refused. All comparisons are byte for byte and case-sensitive.
std::optional<Admission> admit_head(std::string_view head, std::string_view token);

// Removes the token from an admitted head in place and returns the new length.
std::size_t cut_token(std::span<char> head, const Admission& admission);

// The bytes the voice host receives for this head, or nothing when the gate refuses it.
std::optional<std::string> forwarded_head(std::string_view head, std::string_view token);

}  // namespace morvast_app::pilot
