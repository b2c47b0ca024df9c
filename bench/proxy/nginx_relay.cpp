/*
 * Writes a configuration and the authority's certificate into a temporary directory, starts nginx
 * on them as a child process and waits until its port accepts a connection. The NginxRelay object
 * owns both the process and the directory from the spawn on, and its destructor ends the one and
 * removes the other. Moving hands that duty on by leaving -1 as the old object's process id. When
 * nginx exits during startup, the directory is kept for its log.
 */
#include "nginx_relay.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "test_pki.hpp"
#include "voice_host.hpp"

extern char** environ;

namespace morvast_bench::proxy {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kStreamModule = "/usr/lib/nginx/modules/ngx_stream_module.so";

// A finished connect is proof enough that nginx listens; the connection is closed at once without
// sending anything.
bool accepts(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// The relay as our proxy is: one TLS session per connection, no session reuse, no SNI. It
// checks the certificate's DNS names only, so it names the host by the name the bench host's
// certificate carries beside the address our proxy checks.
std::string configuration(const std::string& directory, std::uint16_t port,
                          std::uint16_t host_port) {
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  const std::string upstream = "127.0.0.1:" + std::to_string(host_port);
  return "load_module " + std::string(kStreamModule) +
         ";\n"
         "worker_processes 1;\n"
         "error_log " +
         directory + "/error.log warn;\npid " + directory +
         "/nginx.pid;\n"
         "events { worker_connections 1024; }\n"
         "stream {\n"
         "  server {\n"
         "    listen " +
         listen +
         ";\n"
         "    proxy_pass " +
         upstream +
         ";\n"
         "    proxy_ssl on;\n"
         "    proxy_ssl_verify on;\n"
         "    proxy_ssl_trusted_certificate " +
         directory +
         "/ca.pem;\n"
         "    proxy_ssl_name " +
         std::string(morvast_test::pilot::kHostName) +
         ";\n"
         "    proxy_ssl_server_name off;\n"
         "    proxy_ssl_session_reuse off;\n"
         "    proxy_ssl_protocols TLSv1.2 TLSv1.3;\n"
         "  }\n"
         "}\n";
}

}  // namespace

std::optional<NginxRelay> NginxRelay::start(std::uint16_t host_port, const std::string& ca_pem,
                                            std::string& why) {
  if (::access(kNginx, X_OK) != 0 || ::access(kStreamModule, R_OK) != 0) {
    why = "nginx with its stream module is not installed (bench/proxy/install_nginx.sh)";
    return std::nullopt;
  }
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/morvast-bench-nginx-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    why = "no temporary directory";
    return std::nullopt;
  }
  const std::string directory = pattern;
  const std::uint16_t port = morvast_test::pilot::closed_port();
  // Each temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before nginx is started.
  std::ofstream(directory + "/ca.pem") << ca_pem;
  std::ofstream(directory + "/nginx.conf") << configuration(directory, port, host_port);

  const std::string conf = directory + "/nginx.conf";
  // "daemon off;" keeps nginx in the foreground. Otherwise the spawned process would fork and
  // exit, and pid would no longer name the one to signal and wait for.
  const char* argv[] = {kNginx,       "-p", directory.c_str(), "-c",
                        conf.c_str(), "-g", "daemon off;",     nullptr};
  // nginx's own output goes to its log, not into the benchmark's pipes.
  const std::string log = directory + "/output.log";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT, 0600);
  // File actions run in the order they were added, so standard output already points to the log
  // when standard error is made a copy of it.
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, kNginx, &files, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&files);
  // posix_spawn returns the error number itself; pid is used after a return of 0.
  if (spawned != 0) {
    why = "nginx did not start";
    return std::nullopt;
  }
  // From here on each way out is covered by the destructor: on a timeout it stops nginx and
  // removes the directory.
  NginxRelay relay(pid, port, directory);
  // 200 attempts 25 ms apart make the 5 s named in the message.
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (accepts(port)) return relay;
    int status = 0;
    // With WNOHANG the result is 0 while nginx runs and pid once it has ended, in which case this
    // call has also reaped it.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      // The process is already reaped and its id may be reused, so the destructor must not signal
      // it. This also makes it keep the directory, where the error.log named in `why` lies.
      relay.pid_ = -1;
      why = "nginx ended at once; see " + directory + "/error.log";
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  why = "nginx did not listen within 5 s";
  return std::nullopt;
}

NginxRelay::NginxRelay(pid_t pid, std::uint16_t port, std::string directory)
    : pid_(pid), port_(port), directory_(std::move(directory)) {}

// The exchange leaves the source with -1, so its destructor does nothing and nginx is stopped
// once, by the last owner.
NginxRelay::NginxRelay(NginxRelay&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      port_(other.port_),
      directory_(std::move(other.directory_)) {}

// nginx keeps its logs and pid file in the directory, so it is removed after the process has
// ended. The error_code overload keeps a failed removal from throwing out of the destructor.
NginxRelay::~NginxRelay() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace morvast_bench::proxy
