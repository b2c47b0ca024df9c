/*
 * Starts a private Xvfb server with openbox on it and hands out the session only after openbox has
 * managed a probe window, so callers do not race the start-up. Control runs straight through: find
 * both programs, spawn the server, read its display number from a pipe, spawn openbox on that
 * display, then poll the display as an ordinary X client. The session object takes each process id
 * as soon as it is spawned, so an early return destroys the object and ends whatever is already
 * running.
 */
#include "x_session.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace morvast_app::testing {
namespace {

// Far above what starting takes, so that a busy machine only makes it slower.
constexpr std::chrono::seconds kStartTimeout{30};

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

pid_t spawn(const std::string& program, std::vector<std::string> args,
            const std::vector<std::string>& extra_env) {
  std::vector<char*> argv;
  args.insert(args.begin(), program);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The extra variables go ahead of the inherited ones because getenv normally takes the first
  // match: with DISPLAY=:99 in front of an inherited DISPLAY=:0, the child uses :99.
  std::vector<std::string> env_store(extra_env);
  for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
  // Pointers are taken only once env_store has stopped growing, since a reallocation would leave
  // them dangling.
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void end_process(pid_t pid) {
  // A failed spawn leaves -1 here, and kill with -1 would signal every process this user may
  // signal.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // 200 waits of 10 ms give the process about two seconds to end on SIGTERM before SIGKILL.
  // waitpid also reaps it, so no zombie is left.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool window_manager_running(const std::string& display) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  // A property that is missing or of another type still yields Success, but with zero items, so
  // the item count has to be checked as well.
  const bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &items, &rest, &data) == Success &&
                     items == 1;
  if (data) XFree(data);
  XCloseDisplay(dpy);
  return found;
}

// The window manager announces itself before it has finished starting; a window it has
// managed (given a WM_STATE) shows that it is ready.
bool window_manager_manages(const std::string& display) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  const Atom wm_state = XInternAtom(dpy, "WM_STATE", False);
  bool managed = false;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!managed && std::chrono::steady_clock::now() < deadline) {
    // Each probe is looked at 25 times, 10 ms apart, then destroyed and replaced by a new one, so
    // a probe mapped too early does not decide the outcome. The deadline is checked between
    // probes.
    const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy, probe);
    XSync(dpy, False);
    for (int i = 0; i < 25 && !managed; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0;
      unsigned long rest = 0;
      unsigned char* data = nullptr;
      managed = XGetWindowProperty(dpy, probe, wm_state, 0, 2, False, wm_state, &type, &format,
                                   &items, &rest, &data) == Success &&
                items > 0;
      if (data) XFree(data);
      if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XDestroyWindow(dpy, probe);
    XSync(dpy, False);
  }
  XCloseDisplay(dpy);
  return managed;
}

}  // namespace

std::unique_ptr<XSession> XSession::start(std::string& why, bool& missing_server, int width,
                                          int height) {
  missing_server = false;
  const std::string xvfb = find_program("Xvfb");
  if (xvfb.empty()) {
    missing_server = true;
    why = "Xvfb is not installed";
    return nullptr;
  }
  const std::string openbox = find_program("openbox");
  if (openbox.empty()) {
    why = "openbox is not installed";
    return nullptr;
  }
  std::unique_ptr<XSession> session(new XSession());

  // Xvfb picks a free display number itself and writes it to this pipe.
  int fds[2];
  if (pipe(fds) != 0) {
    why = "pipe failed";
    return nullptr;
  }
  // Xvfb must inherit the write end but has no use for the read end, so only the read end closes
  // on exec.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // The checks below open and close connections; -noreset keeps the server from resetting itself
  // whenever the last client leaves.
  session->server_ = spawn(xvfb,
                           {"-displayfd", std::to_string(fds[1]), "-screen", "0",
                            std::to_string(width) + "x" + std::to_string(height) + "x24",
                            "-nolisten", "tcp", "-noreset"},
                           {});
  // With this copy closed, an Xvfb that dies leaves no writer: read returns 0 and the loop ends at
  // once instead of running to the deadline.
  close(fds[1]);
  std::string number;
  pollfd reader{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (session->server_ > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(&reader, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    // The number may arrive in pieces; the line feed marks its end.
    number.append(buffer, static_cast<std::size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    why = "Xvfb did not start";
    return nullptr;
  }
  // Output of 99 and a line feed has been trimmed to 99 and becomes ":99".
  session->display_ = ":" + number;

  session->window_manager_ = spawn(openbox, {"--sm-disable"}, {"DISPLAY=" + session->display_});
  const auto wm_deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!window_manager_running(session->display_) &&
         std::chrono::steady_clock::now() < wm_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The loop above also ends on its deadline, so the announcement is checked once more before the
  // slower probe.
  if (!window_manager_running(session->display_) || !window_manager_manages(session->display_)) {
    why = "openbox did not start on " + session->display_;
    return nullptr;
  }
  return session;
}

XSession::~XSession() {
  // openbox goes first, while the display it is connected to still exists.
  end_process(window_manager_);
  end_process(server_);
}

}  // namespace morvast_app::testing
