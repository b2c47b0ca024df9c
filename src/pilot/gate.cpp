/*
 * Judges the first bytes of a page connection and strips the token from them. A caller scans until
 * a line feed is in, passes the head to admit_head, then gives the same bytes and the resulting
 * offsets to cut_token.
 */
#include "pilot/gate.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace morvast_app::pilot {

HeadScan scan_request_line(std::string_view received, std::size_t scanned, std::size_t capacity) {
  const std::size_t from = std::min(scanned, received.size());
  // Checked before the capacity, so a line feed in the buffer's very last byte still counts as
  // complete.
  if (received.find('\n', from) != std::string_view::npos) return HeadScan::complete;
  return received.size() >= capacity ? HeadScan::overflow : HeadScan::more;
}

std::optional<Admission> admit_head(std::string_view head, std::string_view token) {
  const std::size_t blank = head.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::size_t method_end = blank + 1;
  if (!head.substr(method_end).starts_with(token)) return std::nullopt;
  const std::size_t path_begin = method_end + token.size();
  const std::string_view path = head.substr(path_begin);

  // The trailing blank demands the whole path: "/rooms/1 " is refused, while GET needs only the
  // "/rtc" prefix.
  static constexpr std::array<std::string_view, 3> kPostRoutes = {"/ticket ", "/rooms ",
                                                                  "/social "};
  const bool post = head.starts_with("POST ") &&
                    std::any_of(kPostRoutes.begin(), kPostRoutes.end(),
                                [path](std::string_view route) { return path.starts_with(route); });
  const bool get = head.starts_with("GET ") && path.starts_with("/rtc");
  if (!post && !get) return std::nullopt;
  return Admission{method_end, path_begin};
}

std::size_t cut_token(std::span<char> head, const Admission& admission) {
  const std::size_t tail = head.size() - admission.path_begin;
  // The ranges can overlap, hence memmove. With token "/abc", "GET /abc/rtc?x" has offsets 4 and
  // 8; the 6 tail bytes move down and the new length is 10.
  std::memmove(head.data() + admission.method_end, head.data() + admission.path_begin, tail);
  return admission.method_end + tail;
}

std::optional<std::string> forwarded_head(std::string_view head, std::string_view token) {
  const auto admission = admit_head(head, token);
  if (!admission) return std::nullopt;
  std::string bytes(head);
  bytes.resize(cut_token(bytes, *admission));
  return bytes;
}

}  // namespace morvast_app::pilot
