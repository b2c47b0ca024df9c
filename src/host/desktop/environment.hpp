#pragma once
// Environments as lists of "NAME=value" entries: this process's own, and the one the programs we
// start get.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvast_app::host::desktop {

struct Environment {
  std::vector<std::string> entries;  // "NAME=value"

  // This process's environment as it is now.
  static Environment current();

  // The value of a variable that is set and not empty.
  std::optional<std::string_view> value(std::string_view name) const;
};

// What a program we start is given: the environment the user started us with, without the
// variables that steer only our own web engine (a debugging port, its switches, a driver setting
// it makes for itself) and without the start-up notice that was meant for us alone.
Environment for_started_programs(const Environment& at_start);

}  // namespace morvast_app::host::desktop
