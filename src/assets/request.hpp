#pragma once
// Answers the pages' requests on the application's own origin from the embedded asset set.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/asset_set.hpp"

namespace morvast_app::assets {

struct AssetResponse {
  std::string bytes;
  std::string content_type;
  std::string csp;  // empty unless the answer is a page
};

// Placeholders that a page may carry; each occurrence gets a fresh nonce when the page is served.
inline constexpr std::string_view kScriptNoncePlaceholder = "__MORVAST_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__MORVAST_STYLE_NONCE__";

// url: path, query and fragment on the application origin ("/heart.svg?x#y", "/", ""); a full URL
// with scheme and host is accepted too. Nothing only when not even the main page can be served.
std::optional<AssetResponse> answer_request(const AssetSet& set, std::string_view url,
                                            std::string_view configured_csp);

// The same, with the nonce source given (tests).
std::optional<AssetResponse> answer_request(const AssetSet& set, std::string_view url,
                                            std::string_view configured_csp,
                                            const std::function<std::string()>& make_nonce);

// The lookup key for a request URL: query and fragment cut, origin removed, one trailing "/"
// removed, percent escapes decoded (bytes that are not UTF-8 become U+FFFD), "" → "/index.html".
std::string request_path(std::string_view url);

// Percent escapes decoded; the resulting bytes made valid UTF-8 with U+FFFD replacements.
std::string percent_decode(std::string_view text);

// By the content's first bytes for WebP, WAV and WOFF2; otherwise by the path's extension.
std::string_view content_type_for(std::string_view path, std::string_view bytes);

// The configured policy with the page's nonce and digest sources added to script-src/style-src.
std::string page_policy(std::string_view configured_csp, std::span<const std::string> script_nonces,
                        std::span<const std::string_view> script_digests,
                        std::span<const std::string> style_nonces);

// The page with the policy as the first element of its head.
std::string with_policy_meta(std::string_view page, std::string_view policy);

}  // namespace morvast_app::assets
