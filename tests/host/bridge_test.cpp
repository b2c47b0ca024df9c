/*
 * Exercises the readers that take typed arguments out of a page's command call. A reader gives
 * either the value or an error text that names the key and the command. Channels differ from the
 * other types: they are not read from the JSON itself but obtained through a resolver that the
 * host attaches to the call.
 */
#include "host/bridge.hpp"

#include <gtest/gtest.h>

namespace morvast_app {
namespace {

// Sets no responder and no channel resolver, so it suits the readers only; a test that needs a
// channel adds the resolver itself.
bridge::Call call_with(Json args) {
  bridge::Call call;
  call.name = "some_command";
  call.args = std::move(args);
  return call;
}

// Only its identity matters here: the channel test checks that this very object comes back.
struct ChannelStub final : host::PageChannel {
  Result<void> send(std::string_view) override { return {}; }
};

// Each reader with values it accepts and values it refuses.
TEST(ArgumentReaders, AcceptOnlyTheirOwnJsonType) {
  // The order is tied to the accepts lists below, where entry i is the verdict on value i. A value
  // added here needs an entry in each of them.
  const std::vector<Json> values = {Json(true),   Json(7),          Json(-7),       Json(1.5),
                                    Json("text"), Json::array({1}), Json::object(), Json(nullptr)};
  struct Reader {
    std::string name;
    std::function<bool(const bridge::Call&)> read;
    std::vector<bool> accepts;  // per value above
  };
  // The number reader takes 7 but refuses -7 and 1.5, and null is refused by all four readers.
  const std::vector<Reader> readers = {
      {"bool",
       [](const auto& c) { return bridge::arg_bool(c, "key").ok(); },
       {true, false, false, false, false, false, false, false}},
      {"u32",
       [](const auto& c) { return bridge::arg_u32(c, "key").ok(); },
       {false, true, false, false, false, false, false, false}},
      {"text",
       [](const auto& c) { return bridge::arg_text(c, "key").ok(); },
       {false, false, false, false, true, false, false, false}},
      {"array",
       [](const auto& c) { return bridge::arg_array(c, "key").ok(); },
       {false, false, false, false, false, true, false, false}},
  };
  for (const auto& reader : readers) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      SCOPED_TRACE(reader.name + " reading " + values[i].dump());
      EXPECT_EQ(reader.read(call_with({{"key", values[i]}})), reader.accepts[i]);
    }
    SCOPED_TRACE(reader.name + " with the key missing");
    EXPECT_FALSE(reader.read(call_with(Json::object())));
  }
}

TEST(ArgumentReaders, ReadValuesAreThePagesValues) {
  // 4294967295 is the largest 32-bit unsigned value, so a reader passing through a signed 32-bit
  // type would lose it.
  const auto call = call_with({{"flag", false},
                               {"id", 4294967295u},
                               {"path", "id/76561197960287930"},
                               {"players", Json::array({Json{{"id", "a"}}})}});
  EXPECT_EQ(bridge::arg_bool(call, "flag").value(), false);
  EXPECT_EQ(bridge::arg_u32(call, "id").value(), 4294967295u);
  EXPECT_EQ(bridge::arg_text(call, "path").value(), "id/76561197960287930");
  EXPECT_EQ(bridge::arg_array(call, "players").value(), Json::array({Json{{"id", "a"}}}));
}

TEST(ArgumentReaders, RefusalsNameTheKeyAndTheCommand) {
  const auto call = call_with({{"appId", "570"}});
  // One error comes from a value of the wrong type, the other from an absent key; both must name
  // the command.
  for (const std::string& error :
       {bridge::arg_u32(call, "appId").error(), bridge::arg_u32(call, "missing").error()}) {
    EXPECT_NE(error.find("some_command"), std::string::npos) << error;
  }
  EXPECT_NE(bridge::arg_u32(call, "appId").error().find("`appId`"), std::string::npos);
  EXPECT_NE(bridge::arg_u32(call, "missing").error().find("`missing`"), std::string::npos);
}

TEST(ArgumentReaders, ChannelsComeOnlyFromTheHostsResolver) {
  auto call = call_with({{"channel", Json{{"marker", 1}}}});
  EXPECT_FALSE(bridge::arg_channel(call, "channel").ok()) << "no resolver: no channel";

  auto stub = std::make_shared<ChannelStub>();
  // Recognises a single marker value and gives null for the rest, which arg_channel must turn into
  // an error and not pass on as an empty channel.
  call.resolve_channel = [stub](const Json& value) -> host::PageChannelPtr {
    return value == Json{{"marker", 1}} ? stub : nullptr;
  };
  const auto channel = bridge::arg_channel(call, "channel");
  ASSERT_TRUE(channel.ok());
  EXPECT_EQ(channel.value(), stub);

  call.args = {{"channel", "not a channel"}};
  const auto refused = bridge::arg_channel(call, "channel");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("`channel`"), std::string::npos);
}

TEST(CommandNotFound, NamesTheCommand) {
  // The trailing space must survive in the message, since it may be all that sets the name apart
  // from a real command.
  EXPECT_NE(bridge::command_not_found_text("Open_store ").find("Open_store "), std::string::npos);
}

}  // namespace
}  // namespace morvast_app
