// Packs a page build's output folder into a C++ source: every file Brotli-compressed under its
// path, the four script digests (main, overlay, shared, voice module) and each page's
// inline-script digests.
//   morvast_asset_packer <folder> <output.cpp> <function name>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <openssl/evp.h>

#include "assets/packer/page_scan.hpp"

namespace fs = std::filesystem;
using morvast_app::assets::packer::PageScan;
using morvast_app::assets::packer::scan_page;

namespace {

struct PackedFile {
  std::string path;  // "/assets/…"
  std::string plain;
  std::string compressed;
};

std::optional<std::string> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::optional<std::string> brotli(const std::string& plain) {
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             plain.size(), reinterpret_cast<const std::uint8_t*>(plain.data()),
                             &size, reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string base64(4 * ((length + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest,
                                      static_cast<int>(length));
  base64.resize(static_cast<std::size_t>(written));
  return "'sha256-" + base64 + "'";
}

// A C++ string literal holding arbitrary bytes; octal escapes are always three digits, so a
// following digit never joins them.
std::string literal(const std::string& bytes) {
  std::string out = "\"";
  std::size_t column = 0;
  for (const unsigned char c : bytes) {
    if (column >= 96) {
      out += "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
      column += 1;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
      column += 4;
    }
  }
  return out + "\"";
}

std::string quoted(const std::string& text) { return literal(text); }

int fail(const std::string& message) {
  std::cerr << "morvast_asset_packer: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: morvast_asset_packer <folder> <output.cpp> <function name>");
  const fs::path root = argv[1];
  const fs::path output = argv[2];
  const std::string function = argv[3];

  std::vector<PackedFile> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const std::string path = "/" + fs::relative(it->path(), root).generic_string();
    std::optional<std::string> plain = read_file(it->path());
    if (!plain) return fail("cannot read " + it->path().string());
    std::optional<std::string> compressed = brotli(*plain);
    if (!compressed) return fail("cannot compress " + path);
    files.push_back({path, std::move(*plain), std::move(*compressed)});
  }
  if (error) return fail("cannot list " + root.string() + ": " + error.message());
  std::sort(files.begin(), files.end(),
            [](const PackedFile& a, const PackedFile& b) { return a.path < b.path; });

  std::map<std::string, const PackedFile*> by_path;
  for (const PackedFile& file : files) by_path.emplace(file.path, &file);

  // The scripts by role, from what the two pages load.
  std::map<std::string, PageScan> pages;
  for (const PackedFile& file : files) {
    if (file.path.ends_with(".html")) pages.emplace(file.path, scan_page(file.plain));
  }
  const auto main_page = pages.find("/index.html");
  const auto overlay_page = pages.find("/overlay.html");
  if (main_page == pages.end() || overlay_page == pages.end()) {
    return fail("the folder needs index.html and overlay.html");
  }
  const auto single = [](const std::vector<std::string>& list) {
    return list.size() == 1 ? std::optional<std::string>(list.front()) : std::nullopt;
  };
  const std::optional<std::string> main_script = single(main_page->second.module_scripts);
  const std::optional<std::string> overlay_script = single(overlay_page->second.module_scripts);
  const std::optional<std::string> shared_script = single(main_page->second.module_preloads);
  if (!main_script || !overlay_script || !shared_script) {
    return fail("each page needs one module script, and the main page one module preload");
  }
  std::set<std::string> known = {*main_script, *overlay_script, *shared_script};
  std::vector<std::string> other_scripts;
  for (const PackedFile& file : files) {
    if (file.path.ends_with(".js") && !known.contains(file.path))
      other_scripts.push_back(file.path);
  }
  if (known.size() != 3 || other_scripts.size() != 1) {
    return fail("expected four distinct scripts: main, overlay, shared and the voice module");
  }
  std::vector<std::string> script_digests;
  for (const std::string& script :
       {*main_script, *overlay_script, *shared_script, other_scripts.front()}) {
    const auto it = by_path.find(script);
    if (it == by_path.end()) return fail("a page refers to a missing script " + script);
    script_digests.push_back(sha256_source(it->second->plain));
  }

  std::ostringstream out;
  out << "// Generated by morvast_asset_packer from the page build; do not edit.\n"
      << "#include <span>\n#include <string_view>\n\n#include \"assets/asset_set.hpp\"\n\n"
      << "namespace morvast_app::assets {\nnamespace {\n\n"
      << "using namespace std::string_view_literals;\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << "// " << files[i].path << ": " << files[i].plain.size() << " bytes plain\n"
        << "constexpr std::string_view kAsset" << i << " =\n    " << literal(files[i].compressed)
        << "sv;\n\n";
  }
  out << "constexpr StoredAsset kAssets[] = {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << "    {" << quoted(files[i].path) << "sv, kAsset" << i << "},\n";
  }
  out << "};\n\nconstexpr std::string_view kScriptDigests[] = {\n";
  for (const std::string& digest : script_digests) out << "    " << quoted(digest) << "sv,\n";
  out << "};\n\n";
  std::size_t page_index = 0;
  for (const auto& [path, scan] : pages) {
    if (scan.inline_scripts.empty()) continue;
    out << "constexpr std::string_view kPage" << page_index++ << "Digests[] = {\n";
    for (const std::string& body : scan.inline_scripts) {
      out << "    " << quoted(sha256_source(body)) << "sv,\n";
    }
    out << "};\n";
  }
  out << "constexpr PageDigests kPageDigests[] = {\n";
  page_index = 0;
  for (const auto& [path, scan] : pages) {
    out << "    {" << quoted(path) << "sv, ";
    if (scan.inline_scripts.empty()) {
      out << "{}";
    } else {
      out << "kPage" << page_index++ << "Digests";
    }
    out << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
      << "const AssetSet& " << function << "() {\n"
      << "  static const AssetSet set(kAssets, kScriptDigests, kPageDigests);\n"
      << "  return set;\n}\n\n}  // namespace morvast_app::assets\n";

  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  if (!(file << out.str()) || !file.flush()) return fail("cannot write " + output.string());
  return 0;
}
