#pragma once
// A blocking TCP client playing the page's side of a proxy connection.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvast_test::pilot {

class PageClient {
 public:
  // Connects to address:port; check connected() before use.
  explicit PageClient(std::uint16_t port, const char* address = "127.0.0.1");
  // A socket made now and connected later, so that connecting needs no new descriptor.
  static PageClient unconnected();
  bool connect(std::uint16_t port, const char* address = "127.0.0.1");
  PageClient(PageClient&& other) noexcept;
  PageClient& operator=(PageClient&&) = delete;
  ~PageClient();

  bool connected() const { return fd_ >= 0; }
  bool send(std::string_view bytes);
  void shutdown_send();
  // Closes with a reset instead of an orderly end.
  void reset();

  struct Reply {
    std::string bytes;
    bool closed = false;  // the proxy closed (end of stream or reset) within the time limit
  };
  // Reads until the other side closes or `timeout` passes.
  Reply read_until_closed(std::chrono::milliseconds timeout);
  // Reads until `size` bytes have arrived, the other side closes, or `timeout` passes.
  Reply read_at_least(std::size_t size, std::chrono::milliseconds timeout);

 private:
  PageClient() = default;
  int fd_ = -1;
};

}  // namespace morvast_test::pilot
