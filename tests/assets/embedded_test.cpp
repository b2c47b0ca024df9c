// The real page set compiled into the program.
#include <cstdint>
#include <cstring>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

struct WebpInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool alpha = false;
};

// The canvas of a simple (lossy, lossless or extended) WebP file.
std::optional<WebpInfo> parse_webp(const std::string& bytes) {
  if (bytes.size() < 30 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WEBP") {
    return std::nullopt;
  }
  const std::string chunk = bytes.substr(12, 4);
  if (chunk == "VP8X") {
    return WebpInfo{read_le(bytes, 24, 3) + 1, read_le(bytes, 27, 3) + 1,
                    (static_cast<std::uint8_t>(bytes[20]) & 0x10) != 0};
  }
  if (chunk == "VP8L") {
    const std::uint32_t bits = read_le(bytes, 21, 4);
    return WebpInfo{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, ((bits >> 28) & 1) != 0};
  }
  if (chunk == "VP8 ") {
    return WebpInfo{read_le(bytes, 26, 2) & 0x3FFF, read_le(bytes, 28, 2) & 0x3FFF, false};
  }
  return std::nullopt;
}

TEST(EmbeddedAssets, PicturesHaveTheirSizesAndTransparency) {
  struct Expected {
    const char* path;
    std::uint32_t size;
    bool alpha;
  };
  const Expected pictures[] = {
      {"/anya.webp", 184, true},     {"/ilya.webp", 188, true},     {"/lera.webp", 194, true},
      {"/max.webp", 206, true},      {"/smile.webp", 166, true},    {"/570.webp", 160, true},
      {"/730.webp", 160, false},     {"/252490.webp", 160, false},  {"/322330.webp", 160, true},
      {"/1966720.webp", 160, false}, {"/2881650.webp", 160, false}, {"/105600.webp", 128, true},
      {"/648800.webp", 128, true},   {"/413150.webp", 32, true},    {"/548430.webp", 32, false},
      {"/739630.webp", 32, false},   {"/892970.webp", 32, true},    {"/1509960.webp", 32, false},
      {"/3241660.webp", 32, false},
  };
  for (const Expected& expected : pictures) {
    const auto response = answer_request(embedded_assets(), expected.path, "");
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->content_type, "image/webp") << expected.path;
    const std::optional<WebpInfo> info = parse_webp(response->bytes);
    ASSERT_TRUE(info.has_value()) << expected.path;
    EXPECT_EQ(info->width, expected.size) << expected.path;
    EXPECT_EQ(info->height, expected.size) << expected.path;
    EXPECT_EQ(info->alpha, expected.alpha) << expected.path;
  }
}

TEST(EmbeddedAssets, VectorPicturesAndTheirColours) {
  struct Expected {
    const char* path;
    const char* view_box;
    std::vector<const char*> colours;
  };
  const Expected pictures[] = {
      {"/katya.svg", "0 0 160 160", {"#DD96BE"}},
      {"/sasha.svg", "0 0 160 160", {"#787FC3"}},
      {"/heart.svg", "0 0 144 132", {"#FFD772", "#FF5576", "#FF7956"}},
  };
  for (const Expected& expected : pictures) {
    const auto svg = embedded_assets().get(expected.path);
    ASSERT_TRUE(svg.has_value()) << expected.path;
    EXPECT_NE(svg->find(std::string("viewBox=\"") + expected.view_box + "\""), std::string::npos)
        << expected.path;
    for (const char* colour : expected.colours) {
      EXPECT_NE(svg->find(colour), std::string::npos) << expected.path << " " << colour;
    }
  }
}

}  // namespace
}  // namespace morvast_app::assets
