#pragma once
// Counting this process's open sockets, to prove what a start-up leaves behind.
#include <filesystem>
#include <string>

namespace morvast_test::pilot {

inline int open_socket_count() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && target.string().starts_with("socket:")) ++count;
  }
  return count;
}

}  // namespace morvast_test::pilot
