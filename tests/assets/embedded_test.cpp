// The real page set compiled into the program.
#include <cstdint>
#include <cstring>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "assets/embedded.hpp"
#include "assets/request.hpp"
#include "sha256.hpp"

namespace morvast_app::assets {
namespace {

struct WavFormat {
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t bits = 0;
  std::uint32_t frames = 0;
};

std::uint32_t read_le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Walks the RIFF chunks for "fmt " and "data".
WavFormat parse_wav(const std::string& bytes) {
  WavFormat format;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t size = read_le(bytes, at + 4, 4);
    if (id == "fmt ") {
      format.channels = static_cast<std::uint16_t>(read_le(bytes, at + 10, 2));
      format.rate = read_le(bytes, at + 12, 4);
      format.bits = static_cast<std::uint16_t>(read_le(bytes, at + 22, 2));
    } else if (id == "data" && format.channels != 0) {
      format.frames = size / (format.channels * (format.bits / 8));
    }
    at += 8 + size + (size & 1);
  }
  return format;
}

TEST(EmbeddedAssets, FortyFilesThatAllDecompress) {
  const AssetSet& set = embedded_assets();
  EXPECT_EQ(set.entries().size(), 40u);
  for (const StoredAsset& entry : set.entries()) {
    EXPECT_TRUE(set.get(entry.path).has_value()) << entry.path;
  }
}

TEST(EmbeddedAssets, SoundsHaveTheirFormatsAndLengths) {
  struct Expected {
    const char* url;
    WavFormat format;
  };
  for (const Expected& expected : {Expected{"/lobby-enter.wav", {1, 48000, 16, 35040}},
                                   Expected{"/lobby-exit.wav", {1, 48000, 16, 35040}},
                                   Expected{"/incoming.wav", {2, 44100, 16, 114792}}}) {
    const auto response = answer_request(embedded_assets(), expected.url, "default-src 'self'");
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->content_type, "audio/x-wav") << expected.url;
    const WavFormat format = parse_wav(response->bytes);
    EXPECT_EQ(format.channels, expected.format.channels) << expected.url;
    EXPECT_EQ(format.rate, expected.format.rate) << expected.url;
    EXPECT_EQ(format.bits, expected.format.bits) << expected.url;
    EXPECT_EQ(format.frames, expected.format.frames) << expected.url;
  }
}

TEST(EmbeddedAssets, DigestsMatchTheScriptsThePagesLoad) {
  const AssetSet& set = embedded_assets();
  const std::vector<std::string_view> digests = set.digests_for_page("/index.html");
  ASSERT_EQ(digests.size(), 4u);
  EXPECT_EQ(std::set<std::string_view>(digests.begin(), digests.end()).size(), 4u);

  const std::regex module_script(R"re(<script type="module" crossorigin src="([^"]+)")re");
  const std::regex preload(R"re(<link rel="modulepreload" crossorigin href="([^"]+)")re");
  const auto script_digest = [&](const std::string& page, const std::regex& pattern) {
    std::smatch match;
    const std::string text = *set.get(page);
    EXPECT_TRUE(std::regex_search(text, match, pattern)) << page;
    return testing::sha256_source(*set.get(match[1].str()));
  };
  EXPECT_EQ(digests[0], script_digest("/index.html", module_script));
  EXPECT_EQ(digests[1], script_digest("/overlay.html", module_script));
  EXPECT_EQ(digests[2], script_digest("/index.html", preload));
  EXPECT_EQ(digests[2], script_digest("/overlay.html", preload));
  bool voice_found = false;
  for (const StoredAsset& entry : set.entries()) {
    if (entry.path.starts_with("/assets/Pilot-") && entry.path.ends_with(".js")) {
      EXPECT_EQ(digests[3], testing::sha256_source(*set.get(entry.path)));
      voice_found = true;
    }
  }
  EXPECT_TRUE(voice_found);
}

TEST(EmbeddedAssets, MainAndOverlayPagesAndTheEmblem) {
  const std::string policy = "default-src 'self'; style-src 'self' 'unsafe-inline'";
  const auto main_page = answer_request(embedded_assets(), "/", policy);
  ASSERT_TRUE(main_page.has_value());
  EXPECT_NE(main_page->bytes.find("<title>MORVAST</title>"), std::string::npos);
  const auto overlay = answer_request(embedded_assets(), "/overlay", policy);
  ASSERT_TRUE(overlay.has_value());
  EXPECT_NE(overlay->bytes.find("<title>MORVAST \xC2\xB7 \xD0\x9E"), std::string::npos);
  const auto heart = answer_request(embedded_assets(), "/heart.svg?x#y", policy);
  ASSERT_TRUE(heart.has_value());
  EXPECT_EQ(heart->content_type, "image/svg+xml");
  EXPECT_NE(heart->bytes.find("viewBox=\"0 0 144 132\""), std::string::npos);
}

}  // namespace
}  // namespace morvast_app::assets
