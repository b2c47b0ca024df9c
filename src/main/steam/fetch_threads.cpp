/*
 * Runs each fetch on a thread of its own and answers through the responder, with a prepared text
 * if the fetch throws or no thread starts. Finished threads are joined at the next run, the rest
 * in the destructor, which waits for them.
 */
#include "main/steam/fetch_threads.hpp"

#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace morvast_app::steam {
namespace {

// Nothing a fetch throws may leave its thread: that would end the process.
CommandResult outcome_of(const FetchThreads::Fetch& fetch, const std::atomic<bool>& cancelled,
                         const std::string& thrown_text) {
  try {
    return fetch(cancelled);
  } catch (...) {
    return Error{thrown_text};
  }
}

}  // namespace

FetchThreads::~FetchThreads() {
  cancelled_ = true;
  std::list<Running> all;
  {
    const std::lock_guard guard(lock_);
    // Taken out under the lock but joined without it, as each thread needs the lock to mark itself
    // done. Splicing keeps the list nodes, so the threads' slot references stay valid.
    all.splice(all.end(), running_);
  }
  for (auto& running : all) running.thread.join();
}

void FetchThreads::join_finished() {
  for (auto it = running_.begin(); it != running_.end();) {
    if (it->done) {
      it->thread.join();
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
}

void FetchThreads::run(bridge::Responder respond, Fetch fetch, FailureTexts texts) {
  struct Job {
    bridge::Responder respond;
    Fetch fetch;
    std::string thrown_text;
  };
  auto job =
      std::make_shared<Job>(Job{std::move(respond), std::move(fetch), std::string(texts.thrown)});
  {
    const std::lock_guard guard(lock_);
    join_finished();
    // lock_ stays held until slot.thread is assigned, so done cannot be set before there is a
    // thread to join.
    Running& slot = running_.emplace_back();
    try {
      // The slot stays put in the list; the thread marks it once it has answered.
      slot.thread = std::thread([this, &slot, job] {
        job->respond(outcome_of(job->fetch, cancelled_, job->thrown_text));
        const std::lock_guard done_guard(lock_);
        slot.done = true;
      });
      return;
    } catch (const std::system_error&) {
      running_.pop_back();
    }
  }
  // job is shared with the thread's lambda, not moved into it, so the responder is still here.
  job->respond(Error{std::string(texts.no_thread)});
}

}  // namespace morvast_app::steam
