/*
 * Finds stored files by path and decompresses them on request, and gathers the script digests a
 * page's policy needs. The constructor builds two hash indexes whose keys and values are views, so
 * nothing stored is copied. Lookups change no member, and each result of get is a fresh string the
 * caller owns.
 */
#include "assets/asset_set.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <brotli/decode.h>

namespace morvast_app::assets {

// When a path occurs twice, emplace keeps the first for lookups, while entries() still lists both.
AssetSet::AssetSet(std::span<const StoredAsset> assets,
                   std::span<const std::string_view> script_digests,
                   std::span<const PageDigests> page_digests)
    : assets_(assets), script_digests_(script_digests) {
  by_path_.reserve(assets.size());
  for (const StoredAsset& asset : assets) by_path_.emplace(asset.path, asset.compressed);
  for (const PageDigests& page : page_digests) page_digests_.emplace(page.page, page.digests);
}

std::optional<std::string> AssetSet::get(std::string_view path) const {
  // The match is exact, leading slash and case included.
  const auto it = by_path_.find(path);
  if (it == by_path_.end()) return std::nullopt;
  return brotli_decompress(it->second);
}

// A page without an entry of its own still gets the shared digests. The views returned point into
// the stored data.
std::vector<std::string_view> AssetSet::digests_for_page(std::string_view page) const {
  std::vector<std::string_view> digests(script_digests_.begin(), script_digests_.end());
  if (const auto it = page_digests_.find(page); it != page_digests_.end()) {
    digests.insert(digests.end(), it->second.begin(), it->second.end());
  }
  return digests;
}

std::optional<std::string> brotli_decompress(std::string_view compressed) {
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // The first capacity is the compressed length; the buffer doubles while the stream wants more.
  std::string out(std::max<std::size_t>(compressed.size(), 1), '\0');
  std::size_t used = 0;
  auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  std::size_t available_in = compressed.size();
  for (;;) {
    // Both are worked out again on each pass, since resize may move the buffer. With 100 bytes
    // full, it grows to 200 and the next pass writes from offset 100. The input pointer and count
    // carry over, so decoding resumes where it stopped.
    std::size_t available_out = out.size() - used;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    used = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_SUCCESS:
        // The stream ended before the input did, so there is trailing data and the result is
        // dropped.
        if (available_in != 0) return std::nullopt;
        out.resize(used);
        return out;
      default:  // corrupt, or the stream ends early
        return std::nullopt;
    }
  }
}

}  // namespace morvast_app::assets
