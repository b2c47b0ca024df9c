/*
 * Tests the cell that keeps one start-up result and the start-up that opens the loopback listener,
 * first apart and then together through voice_endpoint. The cell tests use plain lambdas as
 * start-ups and hold them open with promises, which fixes the order in which callers arrive. The
 * listener tests compare the number of open sockets before and after, so a stray or doubled
 * listener shows up as a wrong difference. Answers come through handlers, which Answer turns into
 * futures.
 */
#include "pilot/endpoint.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "page_client.hpp"
#include "runtime/task_runtime.hpp"
#include "sockets.hpp"
#include "test_pki.hpp"

namespace morvast_app::pilot {
namespace {

using morvast_test::pilot::open_socket_count;
using morvast_test::pilot::PageClient;
using morvast_test::pilot::test_pki;

const std::regex kBaseAddress(R"(http://127\.0\.0\.1:[1-9][0-9]{0,4}/[0-9a-f]{32})");

std::uint16_t port_of(const std::string& address) {
  const std::size_t colon = address.rfind(':');
  return static_cast<std::uint16_t>(std::stoul(address.substr(colon + 1)));
}

PilotSettings good_settings() { return {test_pki().ca_pem, "127.0.0.1", 17883}; }

// Collects one answer of the cell.
struct Answer {
  // The promise must be declared before the future, whose initializer uses it.
  std::promise<Result<std::string>> promise;
  std::future<Result<std::string>> future = promise.get_future();
  // The handler captures this, so the Answer must stay where it is until it has been answered. A
  // second answer would make set_value throw, so each caller can be answered only once.
  AddressHandler handler() {
    return [this](Result<std::string> result) { promise.set_value(std::move(result)); };
  }
};

TEST(EndpointCell, ConcurrentCallersShareOneStartUp) {
  EndpointCell cell;
  std::atomic<int> start_ups = 0;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;

  Answer first;
  Answer second;
  Answer third;
  // get runs the start-up before it returns, so the blocked one needs its own thread; on this
  // thread, release would never be reached.
  std::thread runner([&] {
    cell.get(
        [&]() -> Result<std::string> {
          ++start_ups;
          started.set_value();
          released.wait();
          return std::string("address-1");
        },
        first.handler());
  });
  // Without this wait, the second caller could take the permit first and run its own start-up.
  started.get_future().wait();
  // Both arrive while the start-up holds the permit: they wait without running their own.
  cell.get([&]() -> Result<std::string> { return std::string("address-2"); }, second.handler());
  cell.get([&]() -> Result<std::string> { return std::string("address-3"); }, third.handler());
  // The wait has to time out: an answer now would mean the second caller did not wait for the
  // running start-up.
  EXPECT_EQ(second.future.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  release.set_value();
  runner.join();

  EXPECT_EQ(start_ups, 1);
  // The waiters' own start-ups would have given address-2 or address-3, so address-1 for all three
  // shows that neither ran.
  for (Answer* answer : {&first, &second, &third}) {
    const auto result = answer->future.get();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), "address-1");
  }
  EXPECT_EQ(cell.address(), "address-1");
}

// The permit passes down the queue: the first start-up fails and answers its own caller, the
// second does the same, and the third fills the cell.
TEST(EndpointCell, AFailureAnswersOnlyItsCallerAndTheNextWaiterTriesAgain) {
  EndpointCell cell;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  // No lock is needed: the start-ups take turns, and the test reads the vector only after the
  // join.
  std::vector<std::string> order;

  Answer failing;
  Answer also_failing;
  Answer succeeding;
  Answer after;
  std::thread runner([&] {
    cell.get(
        [&]() -> Result<std::string> {
          order.push_back("first");
          started.set_value();
          released.wait();
          return Error{"no luck"};
        },
        failing.handler());
  });
  started.get_future().wait();
  cell.get(
      [&]() -> Result<std::string> {
        order.push_back("second");
        return Error{"still no luck"};
      },
      also_failing.handler());
  cell.get(
      [&]() -> Result<std::string> {
        order.push_back("third");
        return std::string("address-3");
      },
      succeeding.handler());
  release.set_value();
  runner.join();

  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(failing.future.get().error(), "no luck");
  EXPECT_EQ(also_failing.future.get().error(), "still no luck");
  EXPECT_EQ(succeeding.future.get().value(), "address-3");
  // Filled for good: a later start-up is never run.
  cell.get([]() -> Result<std::string> { return Error{"must not run"}; }, after.handler());
  EXPECT_EQ(after.future.get().value(), "address-3");
}

TEST(EndpointCell, FailuresAreNotRemembered) {
  EndpointCell cell;
  Answer failed;
  cell.get([]() -> Result<std::string> { return Error{"down"}; }, failed.handler());
  EXPECT_EQ(failed.future.get().error(), "down");
  // A failure leaves the cell empty, which is what lets the next call run a start-up of its own.
  EXPECT_FALSE(cell.address().has_value());
  Answer retried;
  cell.get([]() -> Result<std::string> { return std::string("up"); }, retried.handler());
  EXPECT_EQ(retried.future.get().value(), "up");
}

TEST(EndpointCell, AStartUpThatThrowsFailsAndHandsThePermitOn) {
  EndpointCell cell;
  Answer thrown;
  cell.get([]() -> Result<std::string> { throw std::runtime_error("no sockets"); },
           thrown.handler());
  // The zero wait asserts that the answer is there when get returns. If it were lost, the test
  // would fail here instead of hanging in the blocking get below.
  ASSERT_EQ(thrown.future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  // The exception's what() text becomes the error text.
  EXPECT_EQ(thrown.future.get().error(), "no sockets");
  Answer next;
  // This would wait for good if the throwing start-up had kept the permit.
  cell.get([]() -> Result<std::string> { return std::string("up"); }, next.handler());
  ASSERT_EQ(next.future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(next.future.get().value(), "up");
}

TEST(StartPilot, ListensOnLoopbackAndAnswersWithTheBaseAddress) {
  runtime::TaskRuntime runtime(2);
  const int before = open_socket_count();
  const auto address = start_pilot(runtime.executor(), good_settings());
  ASSERT_TRUE(address.ok()) << address.error();
  EXPECT_TRUE(std::regex_match(address.value(), kBaseAddress)) << address.value();
  // Counted before any client connects, since the clients below open sockets of their own in this
  // process.
  EXPECT_EQ(open_socket_count(), before + 1);

  const PageClient loopback(port_of(address.value()));
  EXPECT_TRUE(loopback.connected());
  // Bound to 127.0.0.1 alone: another loopback address of this machine is refused.
  const PageClient other(port_of(address.value()), "127.0.0.2");
  EXPECT_FALSE(other.connected());
}

struct BadAuthority {
  const char* name;
  std::string pem;
};

// GoogleTest finds this by argument lookup and prints the row's name instead of its raw contents.
void PrintTo(const BadAuthority& row, std::ostream* out) { *out << row.name; }

class StartPilotBadAuthority : public testing::TestWithParam<BadAuthority> {};

// Only the PEM is bad; host and port match the good settings, so the failure comes from the
// authority. The unchanged socket count shows that parsing comes before listening.
TEST_P(StartPilotBadAuthority, FailsWithTheParserTextBeforeAnySocketIsOpened) {
  runtime::TaskRuntime runtime(2);
  const int before = open_socket_count();
  const auto address = start_pilot(runtime.executor(), {GetParam().pem, "127.0.0.1", 17883});
  ASSERT_FALSE(address.ok());
  EXPECT_FALSE(address.error().empty());
  EXPECT_EQ(open_socket_count(), before);
}

std::string damaged_pem() {
  std::string pem = test_pki().ca_pem;
  // An exclamation mark is not a base64 character, so the body no longer decodes while the first
  // and last lines stay intact.
  pem[pem.size() / 2] = '!';
  return pem;
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. The truncated row keeps the first 200 characters and so loses the
// closing line.
INSTANTIATE_TEST_SUITE_P(
    Pems, StartPilotBadAuthority,
    testing::Values(BadAuthority{"empty", ""}, BadAuthority{"not_pem", "certificate"},
                    BadAuthority{"damaged_body", damaged_pem()},
                    BadAuthority{"key_instead", test_pki().host.key_pem},
                    BadAuthority{"truncated", test_pki().ca_pem.substr(0, 200)}),
    [](const testing::TestParamInfo<BadAuthority>& info) { return std::string(info.param.name); });

TEST(StartPilot, NamesTheParserFailure) {
  runtime::TaskRuntime runtime(2);
  const auto address = start_pilot(runtime.executor(), {"certificate", "127.0.0.1", 17883});
  ASSERT_FALSE(address.ok());
  // Pins the exact text, so the parser's reason has to reach the caller unchanged.
  EXPECT_EQ(address.error(), "no start line");
}

TEST(VoiceEndpoint, TwoFirstCallsAtOnceMakeOneListenerAndOneAddress) {
  runtime::TaskRuntime runtime(4);
  EndpointCell cell;
  const int before = open_socket_count();
  Answer first;
  Answer second;
  // Either thread may win the permit, so the test compares the two answers with each other and not
  // with a fixed address. Two separate start-ups would show as two more sockets.
  std::thread a(
      [&] { voice_endpoint(cell, runtime.executor(), good_settings(), first.handler()); });
  std::thread b(
      [&] { voice_endpoint(cell, runtime.executor(), good_settings(), second.handler()); });
  a.join();
  b.join();
  const auto one = first.future.get();
  const auto two = second.future.get();
  ASSERT_TRUE(one.ok()) << one.error();
  ASSERT_TRUE(two.ok()) << two.error();
  EXPECT_EQ(one.value(), two.value());
  EXPECT_EQ(open_socket_count(), before + 1);

  // Later calls return the identical text and open nothing.
  Answer later;
  voice_endpoint(cell, runtime.executor(), good_settings(), later.handler());
  EXPECT_EQ(later.future.get().value(), one.value());
  EXPECT_EQ(open_socket_count(), before + 1);
}

TEST(VoiceEndpoint, ABadAuthorityLeavesTheCellEmptyAndTheNextCallStartsAgain) {
  runtime::TaskRuntime runtime(2);
  EndpointCell cell;
  const int before = open_socket_count();
  Answer failed;
  // The same cell is used for both calls: the failed one must leave neither an address nor a
  // socket, and the retry then adds exactly one listener.
  voice_endpoint(cell, runtime.executor(), {"not a certificate", "127.0.0.1", 17883},
                 failed.handler());
  const auto failure = failed.future.get();
  ASSERT_FALSE(failure.ok());
  EXPECT_FALSE(cell.address().has_value());
  EXPECT_EQ(open_socket_count(), before);

  Answer retried;
  voice_endpoint(cell, runtime.executor(), good_settings(), retried.handler());
  const auto address = retried.future.get();
  ASSERT_TRUE(address.ok()) << address.error();
  EXPECT_TRUE(std::regex_match(address.value(), kBaseAddress));
  EXPECT_EQ(cell.address(), address.value());
  EXPECT_EQ(open_socket_count(), before + 1);
}

}  // namespace
}  // namespace morvast_app::pilot
