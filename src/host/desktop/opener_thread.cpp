/*
 * Runs posted jobs in order on one thread and holds the children they hand back until they end.
 * Posting and stopping change shared state under the mutex, then write to the eventfd that wakes
 * the poll. Jobs run with the mutex released, so a slow one does not block posting.
 */
#include "host/desktop/opener_thread.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace morvast_app::host::desktop {
namespace {

// How often the thread looks when it cannot be told: no wake-up descriptor, or a child without
// an end descriptor (kernels before 5.3).
constexpr int kBlindPollMs = 20;

// A zero limit checks once without waiting; that call reaps an ended child, and erasing it closes
// its descriptor.
void reap_ended(std::vector<ChildProcess>& running) {
  std::erase_if(running, [](ChildProcess& child) {
    return child.wait_for(std::chrono::milliseconds(0)).has_value();
  });
}

}  // namespace

// The thread member is declared last, so the queue, flag and eventfd exist before run() uses them.
OpenerThread::OpenerThread()
    : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), thread_([this] { run(); }) {}

OpenerThread::~OpenerThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  thread_.join();
  if (wake_ >= 0) close(wake_);
}

void OpenerThread::post(Job job) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake();
}

void OpenerThread::wake() const {
  if (wake_ < 0) return;
  const std::uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
}

void OpenerThread::run() {
  std::vector<ChildProcess> running;
  for (;;) {
    std::deque<Job> jobs;
    bool stopping = false;
    {
      const std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
      // Read under the same lock as the queue, so jobs posted before the stop still run in this
      // round.
      stopping = stopping_;
    }
    for (Job& job : jobs) {
      if (std::optional<ChildProcess> left = job()) running.push_back(std::move(*left));
    }
    reap_ended(running);
    if (stopping) return;

    // Until a job is posted or a child ends.
    std::vector<pollfd> watched;
    bool blind = wake_ < 0;
    if (!blind) watched.push_back({wake_, POLLIN, 0});
    for (const ChildProcess& child : running) {
      if (child.end_descriptor() >= 0) {
        watched.push_back({child.end_descriptor(), POLLIN, 0});
      } else {
        blind = true;
      }
    }
    poll(watched.data(), watched.size(), blind ? kBlindPollMs : -1);
    if (wake_ >= 0 && (watched.front().revents & POLLIN)) {
      // Reading resets the counter; otherwise the next poll would return at once.
      std::uint64_t count = 0;
      (void)!read(wake_, &count, sizeof count);
    }
  }
}

}  // namespace morvast_app::host::desktop
