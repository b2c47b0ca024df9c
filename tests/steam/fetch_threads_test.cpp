#include "main/steam/fetch_threads.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

#include "main/steam/https_fetch.hpp"
#include "steam_double.hpp"
#include "support/table_rows.hpp"

namespace morvast_app::steam {
namespace {

using namespace std::chrono_literals;

struct Answer {
  std::shared_ptr<std::promise<CommandResult>> promise =
      std::make_shared<std::promise<CommandResult>>();
  std::future<CommandResult> future = promise->get_future();
  bridge::Responder responder() {
    return [promise = promise](CommandResult result) { promise->set_value(std::move(result)); };
  }
};

TEST(FetchThreadsTest, AnswersFromAThreadOfItsOwn) {
  FetchThreads threads;
  std::vector<Answer> answers(3);
  std::vector<std::thread::id> ran_on(3);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    threads.run(answers[i].responder(),
                [i, &ran_on](const std::atomic<bool>&) -> CommandResult {
                  ran_on[i] = std::this_thread::get_id();
                  return Json(i);
                },
                {.no_thread = "no thread", .thrown = "thrown"});
  }
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_EQ(answers[i].future.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(answers[i].future.get().value(), Json(i));
    EXPECT_NE(ran_on[i], std::this_thread::get_id());
  }
}

TEST(FetchThreadsTest, GoingAwayCancelsAndWaitsForWhatStillRuns) {
  Answer answer;
  {
    FetchThreads threads;
    threads.run(answer.responder(),
                [](const std::atomic<bool>& cancelled) -> CommandResult {
                  const auto give_up = std::chrono::steady_clock::now() + 30s;
                  while (!cancelled) {
                    if (std::chrono::steady_clock::now() > give_up) return Error{"never cancelled"};
                    std::this_thread::sleep_for(5ms);
                  }
                  return Error{"cancelled"};
                },
                {.no_thread = "no thread", .thrown = "thrown"});
  }
  // The runner's end joined the thread, so the answer is already there.
  ASSERT_EQ(answer.future.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(answer.future.get().error(), "cancelled");
}

TEST(FetchThreadsTest, AFetchThatThrowsIsAnsweredInsteadOfEndingTheProcess) {
  FetchThreads threads;
  Answer answer;
  threads.run(answer.responder(),
              [](const std::atomic<bool>&) -> CommandResult { throw std::bad_alloc(); },
              {.no_thread = "no thread", .thrown = "thrown"});
  ASSERT_EQ(answer.future.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(answer.future.get().error(), "thrown");
}

struct ThrowingCallbackCase {
  std::string name;
  std::string path;
  bool status_rule_throws;
};

void PrintTo(const ThrowingCallbackCase& row, std::ostream* out) {
  table_rows::print_row(out, row.name,
                        {{"path", row.path}, {"status rule throws", row.status_rule_throws}});
}

class ThrowingCallbackTest : public testing::TestWithParam<ThrowingCallbackCase> {};

// A throw inside curl's callbacks would unwind through C frames; the transfer stops instead.
TEST_P(ThrowingCallbackTest, StopsTheTransferWithABodyFailure) {
  const ThrowingCallbackCase& param = GetParam();
  morvast_test::SteamDouble steam;
  steam.serve("/plain", morvast_test::page(200, "body"));
  steam.serve("/moved", morvast_test::redirect(302, "/plain"));
  HttpRequest request{.url = steam.base() + param.path,
                      .control = {.total = 20s},
                      .ca_file = morvast_test::test_ca_file(),
                      .accept_status = {},
                      .body_limit = std::nullopt,
                      .redirect_policy = {}};
  if (param.status_rule_throws) {
    request.accept_status = [](long) -> bool { throw std::runtime_error("status rule"); };
  } else {
    request.redirect_policy = [](const RedirectAttempt&) -> RedirectDecision {
      throw std::bad_alloc();
    };
  }
  const HttpOutcome result = https_get(request);
  ASSERT_TRUE(std::holds_alternative<HttpFailure>(result));
  EXPECT_EQ(std::get<HttpFailure>(result), HttpFailure::body);
}

INSTANTIATE_TEST_SUITE_P(Table, ThrowingCallbackTest,
                         testing::Values(ThrowingCallbackCase{"StatusRule", "/plain", true},
                                         ThrowingCallbackCase{"RedirectPolicy", "/moved", false}),
                         [](const testing::TestParamInfo<ThrowingCallbackCase>& info) {
                           return info.param.name;
                         });

TEST(FetchThreadsTest, CancellingEndsAStalledRequest) {
  morvast_test::SteamDouble steam;
  morvast_test::ScriptedReply stalled = morvast_test::page(200, "late");
  stalled.delay_before_headers = 60s;
  steam.serve("/id/lera/", stalled);
  std::atomic<bool> cancelled{false};
  auto outcome = std::async(std::launch::async, [&] {
    return https_get(HttpRequest{.url = steam.base() + "/id/lera/",
                                 .control = {.total = 40s, .cancelled = &cancelled},
                                 .ca_file = morvast_test::test_ca_file(),
                                 .accept_status = {},
                                 .body_limit = std::nullopt,
                                 .redirect_policy = {}});
  });
  while (steam.requests().empty()) std::this_thread::sleep_for(5ms);
  cancelled = true;
  // Well inside the 40 s time-out: only the flag can end it this soon.
  ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
  const HttpOutcome result = outcome.get();
  ASSERT_TRUE(std::holds_alternative<HttpFailure>(result));
  EXPECT_EQ(std::get<HttpFailure>(result), HttpFailure::no_response);
}

}  // namespace
}  // namespace morvast_app::steam
