#pragma once
// The pages' files compiled into the program: each stored Brotli-compressed under its path.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morvast_app::assets {

struct StoredAsset {
  std::string_view path;        // below the page build's output, with a leading "/"
  std::string_view compressed;  // Brotli stream
};

struct PageDigests {
  std::string_view page;                      // e.g. "/index.html"
  std::span<const std::string_view> digests;  // its inline scripts, as "'sha256-…'" sources
};

// Read-only view over stored data that outlives it (generated constants, or a test's own).
class AssetSet {
 public:
  // script_digests: main page, overlay, shared, voice module.
  AssetSet(std::span<const StoredAsset> assets, std::span<const std::string_view> script_digests,
           std::span<const PageDigests> page_digests);

  // Decompresses anew on every call; a missing path or bytes that fail to decompress give nothing.
  std::optional<std::string> get(std::string_view path) const;
  // The script digests followed by the page's own inline-script digests.
  std::vector<std::string_view> digests_for_page(std::string_view page) const;
  // Every asset in stored order.
  std::span<const StoredAsset> entries() const { return assets_; }

 private:
  std::span<const StoredAsset> assets_;
  std::span<const std::string_view> script_digests_;
  std::unordered_map<std::string_view, std::string_view> by_path_;
  std::unordered_map<std::string_view, std::span<const std::string_view>> page_digests_;
};

// The Brotli stream decoded whole, or nothing when it is corrupt, truncated or followed by junk.
std::optional<std::string> brotli_decompress(std::string_view compressed);

}  // namespace morvast_app::assets
