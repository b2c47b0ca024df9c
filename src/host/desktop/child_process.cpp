#include "host/desktop/child_process.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace morvast_app::host::desktop {
namespace {

// One of posix_spawn's argument objects, released however start() returns.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() { Init(&object_); }
  ~SpawnObject() { Destroy(&object_); }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  T* get() { return &object_; }

 private:
  T object_{};
};
using FileActions = SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// A session of its own: a hang-up of our terminal or a signal to our process group does not end
// what the child starts (a browser). Our ignored signals (the engine ignores SIGPIPE) and our
// mask are ours, not its.
int detach(posix_spawnattr_t* attributes) {
  sigset_t every;
  sigfillset(&every);
  sigset_t none;
  sigemptyset(&none);
  if (const int failure = posix_spawnattr_setsigdefault(attributes, &every); failure) {
    return failure;
  }
  if (const int failure = posix_spawnattr_setsigmask(attributes, &none); failure) return failure;
  return posix_spawnattr_setflags(
      attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

std::vector<char*> pointers_to(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Result<ChildProcess> ChildProcess::start(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment) {
  SpawnAttributes attributes;
  if (const int failure = detach(attributes.get()); failure) return Error{std::strerror(failure)};
  FileActions actions;
  // Not only what lacks close-on-exec: a program that keeps running (a browser) would otherwise
  // hold our sockets and files open for as long as it lives.
  if (const int failure = posix_spawn_file_actions_addclosefrom_np(actions.get(), 3); failure) {
    return Error{std::strerror(failure)};
  }
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = pointers_to(words);
  std::vector<std::string> entries = environment;
  std::vector<char*> envp = pointers_to(entries);

  pid_t pid = -1;
  if (const int failure = posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                                      argv.data(), envp.data());
      failure) {
    return Error{std::strerror(failure)};
  }
  // Our own unreaped child: its id cannot be taken by another process meanwhile. Without the
  // descriptor (an old kernel) the wait polls instead.
  return ChildProcess(pid, static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      end_(other.end_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (pidfd_ >= 0) close(pidfd_);
    pid_ = std::exchange(other.pid_, -1);
    pidfd_ = std::exchange(other.pidfd_, -1);
    end_ = other.end_;
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (pidfd_ >= 0) close(pidfd_);
}

std::optional<ChildEnd> ChildProcess::wait_for(std::chrono::milliseconds limit) {
  using std::chrono::steady_clock;
  if (end_ || pid_ < 0) return end_;
  const auto deadline = steady_clock::now() + limit;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG) != 0) {
      // With SIGCHLD at its default no one else reaps our children; whatever hid the end, it
      // is not a success.
      end_ = ChildEnd{ChildEnd::How::unknown, errno};
      return end_;
    }
    if (info.si_pid != 0) {
      end_ = ChildEnd{info.si_code == CLD_EXITED ? ChildEnd::How::exited : ChildEnd::How::signalled,
                      info.si_status};
      return end_;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    if (pidfd_ >= 0) {
      pollfd ended{pidfd_, POLLIN, 0};
      poll(&ended, 1, static_cast<int>(left));
    } else {
      usleep(static_cast<useconds_t>(std::min<long long>(left, 5) * 1000));
    }
  }
}

}  // namespace morvast_app::host::desktop
