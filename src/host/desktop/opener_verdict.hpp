#pragma once
// What opening an address with the desktop's opener (xdg-open) answers, from what is known
// within the short wait the synchronous commands can afford.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "host/desktop/child_process.hpp"

namespace morvast_app::host::desktop {

// xdg-open fails within this when it finds nothing to hand the address to; a browser it starts
// may run for hours, so a handler still running then has taken the address.
inline constexpr std::chrono::milliseconds kOpenerWait{80};

// Web addresses also reach a browser through xdg-open's own fall-backs; any other scheme
// (steam:, mailto:) opens only with a program registered for it.
bool needs_registered_handler(std::string_view scheme);

// None: still running at the end of the wait.
Result<void> opener_verdict(const std::string& url, const std::optional<ChildEnd>& end);

// The failure for an address whose scheme no program takes.
Error no_handler_for(const std::string& url, std::string_view scheme);

}  // namespace morvast_app::host::desktop
