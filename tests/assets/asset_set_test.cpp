#include "assets/asset_set.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "sha256.hpp"

namespace morvast_app::assets {
namespace {

using testing::fixture_file;
using testing::sha256_source;

std::vector<std::string> fixture_paths() {
  std::vector<std::string> paths;
  const std::filesystem::path root(MORVAST_ASSET_FIXTURE_DIR);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      paths.push_back("/" + std::filesystem::relative(entry.path(), root).generic_string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(AssetSet, EveryFileComesBackByteForByteAndListsInStoredOrder) {
  const AssetSet& set = fixture_assets();
  const std::vector<std::string> paths = fixture_paths();
  ASSERT_EQ(set.entries().size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(set.entries()[i].path, paths[i]);
    const std::optional<std::string> bytes = set.get(paths[i]);
    ASSERT_TRUE(bytes.has_value()) << paths[i];
    EXPECT_EQ(*bytes, fixture_file(paths[i])) << paths[i];
  }
}

TEST(AssetSet, LookupIsExactAndCaseSensitive) {
  const AssetSet& set = fixture_assets();
  for (const char* path : {"index.html", "/Index.html", "/index.html/", "/index", "", "/assets"}) {
    EXPECT_FALSE(set.get(path).has_value()) << path;
  }
  EXPECT_TRUE(set.get("/index.html").has_value());
}

TEST(AssetSet, ScriptDigestsAreMainOverlaySharedVoiceThenInlineScripts) {
  const AssetSet& set = fixture_assets();
  const std::vector<std::string> scripts = {
      sha256_source(fixture_file("/assets/index-Main0001.js")),
      sha256_source(fixture_file("/assets/overlay-Overlay1.js")),
      sha256_source(fixture_file("/assets/index-Shared01.js")),
      sha256_source(fixture_file("/assets/Pilot-Voice001.js")),
  };
  const auto as_strings = [](const std::vector<std::string_view>& views) {
    return std::vector<std::string>(views.begin(), views.end());
  };
  EXPECT_EQ(as_strings(set.digests_for_page("/index.html")), scripts);
  EXPECT_EQ(as_strings(set.digests_for_page("/overlay.html")), scripts);
  EXPECT_EQ(as_strings(set.digests_for_page("/not-a-page.html")), scripts);

  std::vector<std::string> with_inline = scripts;
  with_inline.push_back(sha256_source(R"(document.title = "inline";)"));
  EXPECT_EQ(as_strings(set.digests_for_page("/nonce.html")), with_inline);
}

// A copy of the fixture set whose stored bytes for one path are replaced.
class CorruptedSet {
 public:
  CorruptedSet(std::string_view path, std::string bytes) : bytes_(std::move(bytes)) {
    const AssetSet& original = fixture_assets();
    entries_.assign(original.entries().begin(), original.entries().end());
    for (StoredAsset& entry : entries_) {
      if (entry.path == path) entry.compressed = bytes_;
    }
  }
  AssetSet set() const { return AssetSet(entries_, {}, {}); }

 private:
  std::string bytes_;
  std::vector<StoredAsset> entries_;
};

TEST(AssetSet, CorruptStoredBytesCountAsAMiss) {
  const std::string_view path = "/index.html";
  std::string stored;
  for (const StoredAsset& entry : fixture_assets().entries()) {
    if (entry.path == path) stored = std::string(entry.compressed);
  }
  ASSERT_GT(stored.size(), 8u);
  const std::vector<std::pair<const char*, std::string>> corruptions = {
      {"empty", ""},
      {"truncated", stored.substr(0, stored.size() / 2)},
      {"last byte missing", stored.substr(0, stored.size() - 1)},
      {"trailing junk", stored + "junk"},
      {"not a stream", std::string(64, '\xff')},
  };
  for (const auto& [what, bytes] : corruptions) {
    const CorruptedSet corrupted(path, bytes);
    EXPECT_FALSE(corrupted.set().get(path).has_value()) << what;
  }
}

TEST(AssetSet, DecompressesOutputsManyTimesLargerThanTheInput) {
  // A long run compresses to a few bytes, so the buffer must grow far past its first capacity.
  std::string plain(1 << 20, 'a');
  plain += "end";
  std::string stored(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
  std::size_t size = stored.size();
  ASSERT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                                    reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(stored.data())));
  stored.resize(size);
  ASSERT_LT(stored.size() * 100, plain.size());
  EXPECT_EQ(brotli_decompress(stored), plain);
}

}  // namespace
}  // namespace morvast_app::assets
