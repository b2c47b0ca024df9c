/*
 * Turns what is known of the opener's end into the answer for an open request: success if it still
 * runs or exited with 0, otherwise a failure text that names the address.
 */
#include "host/desktop/opener_verdict.hpp"

#include <cstring>

#include "base/ascii.hpp"

namespace morvast_app::host::desktop {
namespace {

// xdg-open's documented exit statuses.
std::string status_meaning(int status) {
  switch (status) {
    case 1:
      return " (it refused the address)";
    case 2:
      return " (a file it names does not exist)";
    case 3:
      return " (no program can open it)";
    case 4:
      return " (the program that opens it failed)";
    default:
      return "";
  }
}

}  // namespace

bool needs_registered_handler(std::string_view scheme) {
  // Lower-cased first, so "HTTPS" counts as a web scheme too.
  const std::string lower = text::ascii_lower(scheme);
  return lower != "http" && lower != "https";
}

Result<void> opener_verdict(const std::string& url, const std::optional<ChildEnd>& end) {
  if (!end) return {};
  const std::string prefix = "Failed to open URL " + url + ": ";
  switch (end->how) {
    case ChildEnd::How::exited:
      if (end->code == 0) return {};
      return Error{prefix + "xdg-open ended with status " + std::to_string(end->code) +
                   status_meaning(end->code)};
    case ChildEnd::How::signalled:
      return Error{prefix + "xdg-open was ended by signal " + std::to_string(end->code)};
    case ChildEnd::How::unknown:
      break;
  }
  // Only an unknown end gets here; its code is waitid's errno, which is why strerror can read it,
  // unlike an exit status or signal.
  return Error{prefix + "how xdg-open ended cannot be read (" + std::strerror(end->code) + ")"};
}

// Expects the scheme without its colon, which the text adds: "mailto" gives "mailto: links".
Error no_handler_for(const std::string& url, std::string_view scheme) {
  return Error{"Failed to open URL " + url + ": no program is set to open " + std::string(scheme) +
               ": links"};
}

}  // namespace morvast_app::host::desktop
