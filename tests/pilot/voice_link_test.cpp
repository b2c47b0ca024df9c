#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>

#include "pilot/tls_link.hpp"
#include "proxy_fixture.hpp"
#include "test_pki.hpp"
#include "voice_host.hpp"

namespace morvast_test::pilot {
namespace {

using namespace std::chrono_literals;
using morvast_app::pilot::Cause;
using morvast_app::pilot::connect_voice_host;
using morvast_app::pilot::make_pilot_tls_config;
using morvast_app::pilot::VoiceLink;
using morvast_app::pilot::VoiceTarget;

// `context` must outlive the link: the link's socket belongs to it.
VoiceLink link_to(asio::io_context& context, VoiceTarget target, std::chrono::milliseconds limit) {
  auto tls = make_pilot_tls_config(test_pki().ca_pem);
  EXPECT_TRUE(tls.ok());
  auto attempt = asio::co_spawn(context, connect_voice_host(tls.value(), std::move(target), limit),
                                asio::use_future);
  context.run();
  return attempt.get();
}

// A voice host for one row, kept alive while the row runs; `port` is where the link goes.
struct Target {
  std::unique_ptr<TestVoiceHost> host;
  std::unique_ptr<SilentHost> silent;
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;
};

struct LinkCase {
  const char* name;
  std::function<Target()> target;
  std::chrono::milliseconds limit;
  Cause cause;  // relayed: the link comes up
};

void PrintTo(const LinkCase& row, std::ostream* out) { *out << row.name; }

Target host_with(TestVoiceHost::Options options) {
  Target target;
  target.host = std::make_unique<TestVoiceHost>(std::move(options));
  target.port = target.host->port();
  return target;
}

class VoiceLinkSteps : public testing::TestWithParam<LinkCase> {};

TEST_P(VoiceLinkSteps, TheLinkNamesTheStepThatFailed) {
  Target target = GetParam().target();
  const auto start = std::chrono::steady_clock::now();
  asio::io_context context;
  const VoiceLink link = link_to(context, {target.address, target.port}, GetParam().limit);
  const auto waited = std::chrono::steady_clock::now() - start;
  if (GetParam().cause == Cause::relayed) {
    ASSERT_TRUE(link);
    EXPECT_NE(link.stream->native_handle(), nullptr);
    return;
  }
  EXPECT_FALSE(link);
  EXPECT_EQ(link.failure.cause, GetParam().cause) << link.failure.error.message();
  // Every failure but the deadline is known long before the limit.
  if (GetParam().cause == Cause::deadline) {
    EXPECT_GE(waited, GetParam().limit);
  } else {
    EXPECT_LT(waited, GetParam().limit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, VoiceLinkSteps,
    testing::Values(
        LinkCase{"up", [] { return host_with({.identity = test_pki().host}); }, 5000ms,
                 Cause::relayed},
        LinkCase{"not_an_address",
                 [] {
                   Target target;
                   target.address = "voice.host.invalid";
                   target.port = 17883;
                   return target;
                 },
                 5000ms, Cause::resolve},
        LinkCase{"nothing_listens",
                 [] {
                   Target target;
                   target.port = closed_port();
                   return target;
                 },
                 5000ms, Cause::connect},
        LinkCase{
            "old_protocol_only",
            [] { return host_with({.identity = test_pki().host, .max_version = TLS1_1_VERSION}); },
            5000ms, Cause::handshake},
        LinkCase{"another_authority",
                 [] { return host_with({.identity = test_pki().foreign_host}); }, 5000ms,
                 Cause::certificate},
        LinkCase{"another_address",
                 [] { return host_with({.identity = test_pki().other_address}); }, 5000ms,
                 Cause::certificate},
        LinkCase{"expired", [] { return host_with({.identity = test_pki().expired_host}); }, 5000ms,
                 Cause::certificate},
        LinkCase{"silent_host",
                 [] {
                   Target target;
                   target.silent = std::make_unique<SilentHost>();
                   target.port = target.silent->port();
                   return target;
                 },
                 300ms, Cause::deadline}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvast_test::pilot
