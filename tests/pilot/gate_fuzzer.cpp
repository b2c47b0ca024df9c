// Fuzzes the proxy's gate with arbitrary heads, and with the token spliced in at an arbitrary
// place so that admitted heads are reached too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pilot/gate.hpp"

namespace {

using namespace morvast_app::pilot;

const std::string kToken = "/0123456789abcdef0123456789abcdef";

// Traps instead of using assert, so the check also holds in builds with NDEBUG and the fuzzer sees
// a crash.
void require(bool holds) {
  if (!holds) __builtin_trap();
}

void check_head(std::string_view head) {
  const bool has_line_feed = head.find('\n') != std::string_view::npos;
  const HeadScan scan = scan_request_line(head, 0, kHeadBufferSize);
  // A line feed wins over a full buffer: overflow is reported only when there is none and the head
  // has reached the capacity.
  require((scan == HeadScan::complete) == has_line_feed);
  require((scan == HeadScan::overflow) == (!has_line_feed && head.size() >= kHeadBufferSize));
  // Scanning in two steps finds the same line feed as scanning at once.
  const std::size_t half = head.size() / 2;
  // The second scan starts at half, so it is comparable only when the first half holds no line
  // feed; otherwise it would skip the one already found.
  if (scan_request_line(head.substr(0, half), 0, kHeadBufferSize) != HeadScan::complete) {
    require(scan_request_line(head, half, kHeadBufferSize) == scan);
  }

  const auto admission = admit_head(head, kToken);
  const auto forwarded = forwarded_head(head, kToken);
  require(admission.has_value() == forwarded.has_value());
  if (!admission) return;
  // For "GET " followed by the token, method_end is 4 and path_begin is 4 + 33 = 37.
  require(head.substr(admission->method_end, kToken.size()) == kToken);
  require(admission->path_begin == admission->method_end + kToken.size());
  require(forwarded->size() + kToken.size() == head.size());
  require(head.substr(0, admission->method_end) == forwarded->substr(0, admission->method_end));
  require(head.substr(admission->path_begin) == forwarded->substr(admission->method_end));
  const std::string_view out = *forwarded;
  // The blank after the POST routes demands the exact path, while /rtc is only a prefix.
  require(out.starts_with("POST /ticket ") || out.starts_with("POST /rooms ") ||
          out.starts_with("POST /social ") || out.starts_with("GET /rtc"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_head(input);
  if (size > 0) {
    // The first byte picks the place and is left out of the spliced head. With size 9, first byte
    // 4 and the rest "GET /rtc", at is 4 and the result is "GET ", the token, "/rtc", which is
    // admitted.
    const std::size_t at = data[0] % size;
    std::string spliced(input.substr(1, at));
    spliced += kToken;
    spliced += input.substr(1 + at);
    check_head(spliced);
  }
  return 0;
}
