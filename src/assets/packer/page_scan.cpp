/*
 * Scans HTML text for the scripts it loads or contains, without building a tree. The scanner hops
 * from one "<" to the next, skips comments, and has each start tag parsed into a name and
 * attributes. Script bodies are stepped over whole, so a "<" inside one is never taken for a tag.
 */
#include "assets/packer/page_scan.hpp"

#include <map>
#include <optional>

#include "base/ascii.hpp"

namespace morvast_app::assets::packer {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Tag and attribute names are lower-cased; values stay as written, with entities undecoded.
struct Tag {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::size_t end = 0;  // just past '>'
};

// Reads the start tag at `at` (which holds '<'); nothing when it is not one.
std::optional<Tag> read_tag(std::string_view html, std::size_t at) {
  std::size_t i = at + 1;
  const std::size_t name_start = i;
  while (i < html.size() && std::isalnum(static_cast<unsigned char>(html[i]))) ++i;
  // End tags and "<!doctype" stop here, as no letter or digit follows the "<".
  if (i == name_start) return std::nullopt;
  Tag tag;
  tag.name = text::ascii_lower(html.substr(name_start, i - name_start));
  while (i < html.size()) {
    while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) return std::nullopt;
    if (html[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    const std::size_t key_start = i;
    while (i < html.size() && !is_space(html[i]) && html[i] != '=' && html[i] != '>' &&
           html[i] != '/') {
      ++i;
    }
    // The key is empty when the text starts with "=", but the branch below steps past that sign,
    // so the loop still advances.
    std::string key = text::ascii_lower(html.substr(key_start, i - key_start));
    std::string value;
    while (i < html.size() && is_space(html[i])) ++i;
    // An attribute without "=", such as async, is stored with an empty value.
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && is_space(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        // A quoted value may hold spaces and ">". Without its closing quote the whole tag is
        // rejected.
        const char quote = html[i++];
        const std::size_t close = html.find(quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        value = std::string(html.substr(i, close - i));
        i = close + 1;
      } else {
        const std::size_t value_start = i;
        while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
        value = std::string(html.substr(value_start, i - value_start));
      }
    }
    // For a repeated attribute the first value wins, as in browsers.
    tag.attributes.emplace(std::move(key), std::move(value));
  }
  return std::nullopt;
}

}  // namespace

PageScan scan_page(std::string_view html) {
  PageScan scan;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.substr(at, 4) == "<!--") {
      const std::size_t close = html.find("-->", at + 4);
      if (close == std::string_view::npos) break;
      at = close + 3;
      continue;
    }
    const std::optional<Tag> tag = read_tag(html, at);
    if (!tag) {
      // Moves past this "<" only, so a tag starting right after it is still found.
      ++at;
      continue;
    }
    at = tag->end;
    const auto attribute = [&](const char* name) -> std::optional<std::string> {
      const auto it = tag->attributes.find(name);
      return it == tag->attributes.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    if (tag->name == "script") {
      // The offset is found in a lower-cased copy but used on the original, so lower-casing must
      // keep the length. With the body at 100 and a match at 40, it ends at 140; an unclosed
      // script runs to the end of the page.
      const std::size_t close = text::ascii_lower(html.substr(at)).find("</script");
      const std::size_t body_end = close == std::string::npos ? html.size() : at + close;
      if (const auto src = attribute("src")) {
        if (text::ascii_lower(attribute("type").value_or("")) == "module")
          scan.module_scripts.push_back(*src);
      } else {
        // The body is kept byte for byte, whitespace included, because a digest of it must match
        // what the browser hashes.
        scan.inline_scripts.emplace_back(html.substr(at, body_end - at));
      }
      at = body_end;
    } else if (tag->name == "link" &&
               text::ascii_lower(attribute("rel").value_or("")) == "modulepreload") {
      if (const auto href = attribute("href")) scan.module_preloads.push_back(*href);
    }
  }
  return scan;
}

}  // namespace morvast_app::assets::packer
