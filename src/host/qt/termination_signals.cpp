/*
 * Turns a termination signal into one close on the GUI thread. The handler writes the signal's
 * number to a pipe; a QSocketNotifier on the read end wakes the event loop, which drains the pipe,
 * marks the close as begun and runs the callback. Handler and object meet through two file-wide
 * flags, as a handler gets no object pointer, so one instance may exist at a time.
 */
#include "host/qt/termination_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <QSocketNotifier>

namespace morvast_app::host::qt {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t closing_begun = 0;
volatile sig_atomic_t note_end = -1;

void on_termination_signal(int number) {
  if (closing_begun) {
    // The close is under way (or stuck): end now, by this signal.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    // The signal is blocked while its handler runs, so this one is delivered when the handler
    // returns, with the default action in place.
    raise(number);
    return;
  }
  // Until the GUI thread has taken up the close, every signal only asks for it again.
  const int saved = errno;
  const char byte = static_cast<char>(number);
  // The pipe does not block: if it is full this byte is lost, but those already in it wake the
  // reader.
  [[maybe_unused]] const ssize_t written = write(note_end, &byte, 1);
  errno = saved;
}

}  // namespace

Result<std::unique_ptr<TerminationSignals>> TerminationSignals::install(
    std::function<void()> close) {
  auto handled = std::make_unique<TerminationSignals>(Made{});
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    return Error{std::string("cannot make the signal pipe: ") + std::strerror(errno)};
  }
  handled->read_end_ = ends[0];
  handled->write_end_ = ends[1];
  handled->close_ = std::move(close);
  handled->notifier_ = std::make_unique<QSocketNotifier>(handled->read_end_, QSocketNotifier::Read);
  TerminationSignals* self = handled.get();
  QObject::connect(handled->notifier_.get(), &QSocketNotifier::activated, [self] {
    char noted[8];
    while (read(self->read_end_, noted, sizeof noted) > 0) {
    }
    self->notifier_->setEnabled(false);
    self->close_begun();
    if (self->close_) std::exchange(self->close_, nullptr)();
  });

  closing_begun = 0;
  // Set before the first handler goes in, as a signal may arrive straight after.
  note_end = handled->write_end_;
  for (const int number : kSignals) {
    struct sigaction inherited {};
    sigaction(number, nullptr, &inherited);
    if (inherited.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = on_termination_signal;
    // A log-out sends several at once: none interrupts another's handler.
    sigemptyset(&handler.sa_mask);
    for (const int other : kSignals) sigaddset(&handler.sa_mask, other);
    handler.sa_flags = SA_RESTART;
    if (sigaction(number, &handler, &handled->previous_[handled->installed_].action) != 0) {
      return Error{std::string("cannot handle ") + strsignal(number) + ": " + std::strerror(errno)};
    }
    // Counted once the handler is in place, so an early return restores just those already
    // replaced.
    handled->previous_[handled->installed_++].number = number;
  }
  return handled;
}

TerminationSignals::TerminationSignals(Made) {}

void TerminationSignals::close_begun() { closing_begun = 1; }

TerminationSignals::~TerminationSignals() {
  // The old handlers come back first, so that a later signal does not write to a closed
  // descriptor.
  for (int i = 0; i < installed_; ++i)
    sigaction(previous_[i].number, &previous_[i].action, nullptr);
  note_end = -1;
  notifier_.reset();
  if (read_end_ >= 0) close(read_end_);
  if (write_end_ >= 0) close(write_end_);
}

}  // namespace morvast_app::host::qt
