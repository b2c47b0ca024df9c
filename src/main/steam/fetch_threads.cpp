#include "main/steam/fetch_threads.hpp"

#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace morvast_app::steam {

FetchThreads::~FetchThreads() {
  cancelled_ = true;
  std::list<Running> all;
  {
    const std::lock_guard guard(lock_);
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

void FetchThreads::run(bridge::Responder respond, Fetch fetch, std::string_view no_thread_text) {
  struct Job {
    bridge::Responder respond;
    Fetch fetch;
  };
  auto job = std::make_shared<Job>(Job{std::move(respond), std::move(fetch)});
  {
    const std::lock_guard guard(lock_);
    join_finished();
    Running& slot = running_.emplace_back();
    try {
      // The slot stays put in the list; the thread marks it once it has answered.
      slot.thread = std::thread([this, &slot, job] {
        job->respond(job->fetch(cancelled_));
        const std::lock_guard done_guard(lock_);
        slot.done = true;
      });
      return;
    } catch (const std::system_error&) {
      running_.pop_back();
    }
  }
  job->respond(Error{std::string(no_thread_text)});
}

}  // namespace morvast_app::steam
