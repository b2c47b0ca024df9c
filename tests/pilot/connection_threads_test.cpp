/*
 * Checks how connections are spread over the service's threads by posting work to each lease's
 * executor and comparing the ids of the threads that ran it. A lease counts as load for as long as
 * it lives, so the test steers the choice by holding and resetting leases.
 */
#include "pilot/connection_threads.hpp"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <asio/post.hpp>

namespace morvast_app::pilot {
namespace {

// Blocks until the posted task has run, so it must not be called from the executor's own thread.
std::thread::id thread_of(const ConnectionThreads::Executor& executor) {
  std::promise<std::thread::id> ran;
  asio::post(executor, [&] { ran.set_value(std::this_thread::get_id()); });
  return ran.get_future().get();
}

TEST(ConnectionThreads, EachNewConnectionGoesToTheLeastLoadedThread) {
  asio::io_context owner;
  auto& threads = asio::use_service<ConnectionThreads>(owner);
  const std::thread::id accepting = thread_of(threads.first());

  // Idle: the accepting thread keeps the connection itself.
  std::optional<ConnectionThreads::Lease> alone(threads.least_loaded());
  EXPECT_EQ(thread_of(alone->executor()), accepting);
  alone.reset();

  std::vector<std::optional<ConnectionThreads::Lease>> held;
  std::set<std::thread::id> used;
  for (std::size_t i = 0; i < kConnectionThreads; ++i) {
    held.emplace_back(threads.least_loaded());
    used.insert(thread_of(held.back()->executor()));
  }
  EXPECT_EQ(used.size(), kConnectionThreads);
  // The owner context is never run here, so the work can only have run on threads of the service.
  EXPECT_EQ(used.count(std::this_thread::get_id()), 0u);

  // One each: the next shares the first; once a lease ends, its thread is the one chosen.
  const ConnectionThreads::Lease fifth = threads.least_loaded();
  EXPECT_EQ(thread_of(fifth.executor()), accepting);
  // The id is read before the reset, while the lease still exists. Afterwards that thread has no
  // lease, the accepting one has two and the others have one.
  const std::thread::id freed = thread_of(held[2]->executor());
  held[2].reset();
  const ConnectionThreads::Lease after = threads.least_loaded();
  EXPECT_EQ(thread_of(after.executor()), freed);
}

}  // namespace
}  // namespace morvast_app::pilot
