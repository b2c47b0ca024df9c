#pragma once
// Debian's nginx as a TLS stream relay on loopback, started as a child of the benchmark with a
// configuration of its own: proxy_ssl on, the peer verified against the given authority.
// bench/proxy/install_nginx.sh installs it.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace morvast_bench::proxy {

class NginxRelay {
 public:
  // Nothing when nginx or its stream module is not installed or does not come up; `why` says.
  static std::optional<NginxRelay> start(std::uint16_t host_port, const std::string& ca_pem,
                                         std::string& why);
  NginxRelay(NginxRelay&& other) noexcept;
  NginxRelay& operator=(NginxRelay&&) = delete;
  ~NginxRelay();

  std::uint16_t port() const { return port_; }

 private:
  NginxRelay(pid_t pid, std::uint16_t port, std::string directory);
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string directory_;
};

}  // namespace morvast_bench::proxy
