/*
 * Turns a requested URL into the bytes, content type and security policy to send back. The URL is
 * reduced to a stored path, which is looked up with fallbacks ending at the main page. For a page,
 * nonces are put in first, then the policy is built from those nonces and the page's digests, and
 * last the policy is written into the page itself. That order matters, since the policy must list
 * the very nonces the page carries.
 */
#include "assets/request.hpp"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace morvast_app::assets {
namespace {

// Gives -1 for anything but a hex digit, which percent_decode uses as its validity test.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "scheme://host[:port]" at the start of a URL, if any.
std::size_t origin_length(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return 0;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!(alpha || (i > 0 && (digit || c == '+' || c == '-' || c == '.')))) return 0;
  }
  const std::size_t path = url.find('/', colon + 3);
  return path == std::string_view::npos ? url.size() : path;
}

// Only the last path segment is searched, so "/v1.2/app" has no extension. The dot is part of the
// result.
std::string_view extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// Decides whether a file gets nonces and a policy. The test is case-sensitive.
bool is_page(std::string_view path) { return path.ends_with(".html"); }

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

// Splits on semicolons, then on blanks; the first token of each part is the name and the rest are
// sources. Empty parts vanish, so "img-src data:;;" gives one directive.
std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    Directive directive;
    std::size_t i = start;
    while (i < end) {
      while (i < end && (policy[i] == ' ' || policy[i] == '\t' || policy[i] == '\n')) ++i;
      std::size_t j = i;
      while (j < end && policy[j] != ' ' && policy[j] != '\t' && policy[j] != '\n') ++j;
      if (j > i) {
        std::string token(policy.substr(i, j - i));
        if (directive.name.empty()) {
          directive.name = std::move(token);
        } else {
          directive.sources.push_back(std::move(token));
        }
      }
      i = j;
    }
    if (!directive.name.empty()) directives.push_back(std::move(directive));
    // When no semicolon is left, end is the policy's size, so start passes it and the loop stops.
    // This also covers an empty policy, after one pass that adds nothing.
    start = end + 1;
  }
  return directives;
}

// Writes the list back with single spaces, so a policy that went through parse_policy may differ
// from its source in whitespace.
std::string serialize_policy(const std::vector<Directive>& directives) {
  std::string out;
  for (const Directive& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const std::string& source : directive.sources) out += " " + source;
  }
  return out;
}

void add_sources(std::vector<Directive>& directives, std::string_view name,
                 std::span<const std::string> nonces, std::span<const std::string_view> digests) {
  // With nothing to add, no directive is created, so default-src keeps governing that kind of
  // content.
  if (nonces.empty() && digests.empty()) return;
  Directive* target = nullptr;
  for (Directive& directive : directives) {
    // A prefix match plus equal length means equal names apart from case: "Script-Src" matches,
    // "script-src-elem" doesn't.
    if (text::starts_with_ignoring_ascii_case(directive.name, name) &&
        directive.name.size() == name.size()) {
      target = &directive;
      break;
    }
  }
  // The pointer stays valid because the list doesn't grow again in this function.
  if (target == nullptr) target = &directives.emplace_back(Directive{std::string(name), {}});
  bool has_self = false;
  for (const std::string& source : target->sources) has_self = has_self || source == "'self'";
  // Once a directive of its own exists, browsers stop applying default-src to that content.
  // Without 'self' here, a newly made script-src would block the page's own script files.
  if (!has_self) target->sources.emplace_back("'self'");
  for (const std::string& nonce : nonces) target->sources.push_back("'nonce-" + nonce + "'");
  for (std::string_view digest : digests) target->sources.emplace_back(digest);
}

// Replaces each occurrence of the placeholder by its own fresh nonce; returns the nonces used.
std::vector<std::string> place_nonces(std::string& page, std::string_view placeholder,
                                      const std::function<std::string()>& make_nonce) {
  std::vector<std::string> nonces;
  std::size_t at = page.find(placeholder);
  while (at != std::string::npos) {
    nonces.push_back(make_nonce());
    page.replace(at, placeholder.size(), nonces.back());
    // Continues after the inserted nonce, so its text is never searched. A 32-character nonce
    // placed at 50 resumes the search at 82.
    at = page.find(placeholder, at + nonces.back().size());
  }
  return nonces;
}

// Four 32-bit words at eight hex digits each give 32 characters. The highest digit goes first, so
// 0x1A2B3C4D adds "1a2b3c4d". Each thread has its own random device, so threads share no state
// here.
std::string random_nonce() {
  thread_local std::random_device source;
  std::string nonce;
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t value = source();
    for (int shift = 28; shift >= 0; shift -= 4)
      nonce += "0123456789abcdef"[(value >> shift) & 0xF];
  }
  return nonce;
}

// Meant for a double-quoted attribute, so the apostrophes of sources like 'self' pass through
// unchanged.
std::string escape_attribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Where the first element of the head goes: after "<head …>", else after the doctype, else at 0.
std::size_t head_insertion_point(std::string_view page) {
  for (std::size_t at = 0; (at = page.find('<', at)) != std::string_view::npos; ++at) {
    const std::string_view rest = page.substr(at);
    // The character after the name is checked so that "<header>" isn't taken for the head.
    if (text::starts_with_ignoring_ascii_case(rest, "<head") &&
        (rest.size() == 5 || rest[5] == '>' || rest[5] == ' ' || rest[5] == '\t' ||
         rest[5] == '\n' || rest[5] == '\r' || rest[5] == '/')) {
      const std::size_t close = page.find('>', at);
      return close == std::string_view::npos ? page.size() : close + 1;
    }
  }
  if (text::starts_with_ignoring_ascii_case(page, "<!doctype")) {
    const std::size_t close = page.find('>');
    if (close != std::string_view::npos) return close + 1;
  }
  return 0;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%41" becomes 4 * 16 + 1 = 65, the letter A. A cut-off or malformed escape such as "%4" at
    // the end is kept literally.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  // Done on the whole result, because one character can span several escapes, as in "%C3%A9".
  return text::utf8_lossy(bytes);
}

std::string request_path(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  url.remove_prefix(origin_length(url));
  // Drops one slash, so "/docs/" can later be tried as "/docs.html" and "/docs/index.html".
  if (url.ends_with('/')) url.remove_suffix(1);
  std::string path = percent_decode(url);
  if (path.empty()) path = "index.html";
  if (!path.starts_with('/')) path.insert(path.begin(), '/');
  return path;
}

// Leading bytes take precedence over the extension. A RIFF file names its form in bytes 8 to 11,
// hence the minimum of 12 before they are read.
std::string_view content_type_for(std::string_view path, std::string_view bytes) {
  const bool riff = bytes.size() >= 12 && bytes.starts_with("RIFF");
  if (riff && bytes.substr(8, 4) == "WEBP") return "image/webp";
  if (riff && bytes.substr(8, 4) == "WAVE") return "audio/x-wav";
  if (bytes.starts_with("wOF2")) return "application/font-woff";

  const std::string_view extension = extension_of(path);
  if (extension == ".js") return "text/javascript";
  if (extension == ".css") return "text/css";
  if (extension == ".html") return "text/html";
  if (extension == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

std::string page_policy(std::string_view configured_csp, std::span<const std::string> script_nonces,
                        std::span<const std::string_view> script_digests,
                        std::span<const std::string> style_nonces) {
  // With nothing to add, the configured text is returned exactly as given, without the parse and
  // rewrite below.
  if (script_nonces.empty() && script_digests.empty() && style_nonces.empty()) {
    return std::string(configured_csp);
  }
  std::vector<Directive> directives = parse_policy(configured_csp);
  add_sources(directives, "script-src", script_nonces, script_digests);
  // Digests go to scripts only. Without style nonces the configured style sources stay as they
  // are.
  add_sources(directives, "style-src", style_nonces, {});
  return serialize_policy(directives);
}

// A policy in a meta element doesn't cover content that comes before it, so it is inserted as the
// first thing in the head.
std::string with_policy_meta(std::string_view page, std::string_view policy) {
  const std::size_t at = head_insertion_point(page);
  std::string out;
  out.reserve(page.size() + policy.size() + 64);
  out.append(page.substr(0, at));
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out += escape_attribute(policy);
  out += "\">";
  out.append(page.substr(at));
  return out;
}

std::optional<AssetResponse> answer_request(const AssetSet& set, std::string_view url,
                                            std::string_view configured_csp,
                                            const std::function<std::string()>& make_nonce) {
  std::string path = request_path(url);
  std::optional<std::string> bytes = set.get(path);
  for (const std::string_view suffix :
       {std::string_view(".html"), std::string_view("/index.html")}) {
    if (bytes) break;
    std::string candidate = path + std::string(suffix);
    bytes = set.get(candidate);
    // The path has to follow the file actually found, since the content type, the page test and
    // the digests all depend on it. A request for "/overlay" can thus be served as
    // "/overlay.html".
    if (bytes) path = std::move(candidate);
  }
  // An unknown path gets the main page, even if it names a script or image. Only when that page
  // can't be read either is there no answer.
  if (!bytes) {
    path = "/index.html";
    bytes = set.get(path);
    if (!bytes) return std::nullopt;
  }

  AssetResponse response;
  response.content_type = std::string(content_type_for(path, *bytes));
  if (is_page(path)) {
    const std::vector<std::string> script_nonces =
        place_nonces(*bytes, kScriptNoncePlaceholder, make_nonce);
    const std::vector<std::string> style_nonces =
        place_nonces(*bytes, kStyleNoncePlaceholder, make_nonce);
    const std::vector<std::string_view> digests = set.digests_for_page(path);
    response.csp = page_policy(configured_csp, script_nonces, digests, style_nonces);
    // The element carries the same policy as the response's csp field; an empty policy adds none.
    if (!response.csp.empty()) *bytes = with_policy_meta(*bytes, response.csp);
  }
  response.bytes = std::move(*bytes);
  return response;
}

// Uses random nonces; the longer overload takes the generator as an argument, so a caller can
// supply predictable ones.
std::optional<AssetResponse> answer_request(const AssetSet& set, std::string_view url,
                                            std::string_view configured_csp) {
  return answer_request(set, url, configured_csp, random_nonce);
}

}  // namespace morvast_app::assets
