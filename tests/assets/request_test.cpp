/*
 * Takes a URL through each stage of answering an asset request. The URL becomes a decoded path,
 * the path selects a stored asset or falls back to the main page, the bytes and the extension give
 * the content type, and HTML pages get a content security policy written into them. Tables pin the
 * single stages, and the AnswerRequest tests run them joined over the shared fixture assets.
 * Because the policy alters the bytes of a page, comparisons with a fixture file first cut the
 * policy element out again.
 */
#include "assets/request.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace morvast_app::assets {
namespace {

using testing::fixture_file;

// Has a style-src directive but no script-src, so the tests below see both ways of adding sources:
// style nonces join the existing directive, while script sources need a new one at the end.
constexpr std::string_view kPolicy =
    "default-src 'self' ipc: http://ipc.localhost; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:";

// The page as stored: the served text minus the one policy element.
std::string without_policy_meta(std::string page, const std::string& policy) {
  // The policy is put in unescaped, so the search matches only while it holds no double quote, `<`
  // or `&`, which with_policy_meta turns into entities.
  const std::string meta =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">";
  const std::size_t at = page.find(meta);
  // Without a match the page comes back unchanged. That lets the caller use the same comparison
  // for images and scripts, whose policy is empty.
  if (at != std::string::npos) page.erase(at, meta.size());
  return page;
}

TEST(RequestPath, Table) {
  // The query or fragment is cut at whichever of `?` and `#` comes first, and one trailing slash
  // is dropped, so "/a//" keeps a slash. Percent decoding comes after the trimming: "/%2F" gives
  // "//", which would otherwise shrink to "/". Incomplete or non-hex escapes stay as written, and
  // decoded bytes that are not UTF-8 become U+FFFD, two of them for %C0%AF but one for the cut
  // sequence %F0%9F%98.
  const std::vector<std::pair<std::string_view, std::string>> cases = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/overlay", "/overlay"},
      {"/overlay/", "/overlay"},
      {"/a//", "/a/"},
      {"/heart.svg?x#y", "/heart.svg"},
      {"/heart.svg#y?x", "/heart.svg"},
      {"/?x", "/index.html"},
      {"morvast://app/heart.svg?v=1", "/heart.svg"},
      {"morvast://app", "/index.html"},
      {"morvast://app/", "/index.html"},
      {"heart.svg", "/heart.svg"},
      {"/caf%C3%A9", "/caf\u00e9"},
      {"/%D0%BF%D1%80%D0%B8", "/\u043f\u0440\u0438"},
      {"/a%20b", "/a b"},
      {"/%2F", "//"},
      {"/%e9", "/\ufffd"},
      {"/%C0%AF", "/\ufffd\ufffd"},
      {"/%ED%A0%80", "/\ufffd\ufffd\ufffd"},
      {"/%F0%9F%98", "/\ufffd"},
      {"/%F0%9F%98%80", "/\U0001F600"},
      {"/%zz", "/%zz"},
      {"/%4", "/%4"},
      {"/100%", "/100%"},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(request_path(url), path) << url;
}

struct Served {
  std::string_view url;
  std::string file;  // the fixture file whose bytes come back
  std::string_view content_type;
};

// A path with no asset of its own can still name a page ("/overlay" gives /overlay.html) or a
// folder ("/docs" gives /docs/index.html). Everything else unknown, even a missing .png, is
// answered with the main page as text/html and not with a failure.
TEST(AnswerRequest, ServesTheRightFileWithItsType) {
  const std::vector<Served> cases = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/overlay", "/overlay.html", "text/html"},
      {"/overlay/", "/overlay.html", "text/html"},
      {"/overlay.html?x=1", "/overlay.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/no/such/file.png", "/index.html", "text/html"},
      {"/%e9", "/index.html", "text/html"},
      {"/heart.svg?x#y", "/heart.svg", "image/svg+xml"},
      {"/heart%2Esvg", "/heart.svg", "image/svg+xml"},
      {"morvast://app/%6Fverlay/", "/overlay.html", "text/html"},
      {"/assets/index-Main0001.js", "/assets/index-Main0001.js", "text/javascript"},
      {"/assets/index-Faces001.css", "/assets/index-Faces001.css", "text/css"},
      {"/assets/face-Face0001.woff2", "/assets/face-Face0001.woff2", "application/font-woff"},
      {"/dot.webp", "/dot.webp", "image/webp"},
      {"/picture", "/picture", "image/webp"},
      {"/tone.wav", "/tone.wav", "audio/x-wav"},
      {"/data.bin", "/data.bin", "application/octet-stream"},
  };
  for (const Served& expected : cases) {
    const std::optional<AssetResponse> response =
        answer_request(fixture_assets(), expected.url, kPolicy);
    // Must stop the test on an empty answer, because the lines after it dereference the response.
    ASSERT_TRUE(response.has_value()) << expected.url;
    EXPECT_EQ(response->content_type, expected.content_type) << expected.url;
    EXPECT_EQ(without_policy_meta(response->bytes, response->csp), fixture_file(expected.file))
        << expected.url;
    // The served file decides, not the URL: "/no/such/file.png" is answered with /index.html and
    // therefore carries a policy.
    EXPECT_EQ(response->csp.empty(), !expected.file.ends_with(".html")) << expected.url;
  }
}

TEST(ContentType, ByFirstBytesThenByExtension) {
  // The explicit lengths keep the zero bytes. Built from the bare literal, this string would end
  // after "RIFF\x10", five bytes in, and lose the WEBP mark at offset 8.
  const std::string webp("RIFF\x10\0\0\0WEBPVP8 ", 16);
  const std::string wav("RIFF\x10\0\0\0WAVEfmt ", 16);
  const std::string woff2("wOF2\0\1\0\0", 8);
  struct Case {
    std::string_view path;
    std::string bytes;
    std::string_view type;
  };
  // The binary formats go by their bytes: WebP data named .bin is still image/webp, and a .webp
  // name without WebP data falls to application/octet-stream. The text formats go by extension,
  // which is read from the last path segment only, so "/dir.js/file" has none.
  const std::vector<Case> cases = {
      {"/a.webp", webp, "image/webp"},
      {"/a.bin", webp, "image/webp"},
      {"/a.webp", "not a picture", "application/octet-stream"},
      {"/a.wav", wav, "audio/x-wav"},
      {"/a.wav", "RIFF", "application/octet-stream"},
      {"/a.woff2", woff2, "application/font-woff"},
      {"/a.woff2", "wOFF", "application/octet-stream"},
      {"/a.js", "export {}", "text/javascript"},
      {"/a.css", "a{}", "text/css"},
      {"/a.html", "<!doctype html>", "text/html"},
      {"/a.svg", "<svg/>", "image/svg+xml"},
      {"/a.txt", "text", "application/octet-stream"},
      {"/dir.js/file", "x", "application/octet-stream"},
      {"/noextension", "", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path, c.bytes), c.type) << c.path;
}

TEST(AnswerRequest, PagesCarryTheConfiguredPolicyPlusSelfAndTheFourScriptDigests) {
  const AssetSet& set = fixture_assets();
  std::string expected_csp = std::string(kPolicy) + "; script-src 'self'";
  for (std::string_view digest : set.digests_for_page("/index.html")) {
    expected_csp += " " + std::string(digest);
  }
  // All three URLs are held to the digests of /index.html. "/unknown" falls back to that page, and
  // "/overlay" has to end up with the same digests in the same order.
  for (const char* url : {"/", "/overlay", "/unknown"}) {
    const std::optional<AssetResponse> response = answer_request(set, url, kPolicy);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->csp, expected_csp) << url;
    EXPECT_NE(response->csp.find("style-src 'self' 'unsafe-inline'"), std::string::npos);
    // The policy is the first element of the head.
    const std::string head = "<head><meta http-equiv=\"Content-Security-Policy\" content=\"";
    EXPECT_NE(response->bytes.find(head + expected_csp + "\">"), std::string::npos) << url;
  }
  // An empty digest list would satisfy every comparison above, so the count is pinned separately.
  ASSERT_EQ(set.digests_for_page("/index.html").size(), 4u);
}

TEST(AnswerRequest, OtherAssetsCarryNoPolicy) {
  for (const char* url : {"/heart.svg", "/assets/index-Main0001.js", "/tone.wav"}) {
    const std::optional<AssetResponse> response = answer_request(fixture_assets(), url, kPolicy);
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->csp.empty()) << url;
    EXPECT_EQ(response->bytes.find("Content-Security-Policy"), std::string::npos) << url;
  }
}

TEST(AnswerRequest, EachNoncePlaceholderGetsItsOwnNonce) {
  int counter = 0;
  // Counts up on each call, which makes the nonces predictable and shows how they are handed out:
  // the two scripts get n1 and n2, the style gets n3.
  const auto nonces = [&] { return "n" + std::to_string(++counter); };
  const std::optional<AssetResponse> response =
      answer_request(fixture_assets(), "/nonce.html", kPolicy, nonces);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->bytes.find("__MORVAST_"), std::string::npos);
  EXPECT_NE(response->bytes.find("<script nonce=\"n1\">"), std::string::npos);
  EXPECT_NE(response->bytes.find("<script nonce=\"n2\" type=\"module\""), std::string::npos);
  EXPECT_NE(response->bytes.find("<style nonce=\"n3\">"), std::string::npos);

  // The order inside the directive matters to the search: 'self', then the nonces, then the
  // digests of the page.
  std::string script_src = "script-src 'self' 'nonce-n1' 'nonce-n2'";
  for (std::string_view digest : fixture_assets().digests_for_page("/nonce.html")) {
    script_src += " " + std::string(digest);
  }
  EXPECT_NE(response->csp.find(script_src), std::string::npos) << response->csp;
  EXPECT_NE(response->csp.find("style-src 'self' 'unsafe-inline' 'nonce-n3'"), std::string::npos)
      << response->csp;
}

// Leaves out the nonce source so that the built-in one is used. The policies list the nonces, so
// two answers for the same page must differ there.
TEST(AnswerRequest, DefaultNoncesAreFreshPerPage) {
  const auto first = answer_request(fixture_assets(), "/nonce.html", kPolicy);
  const auto second = answer_request(fixture_assets(), "/nonce.html", kPolicy);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->csp, second->csp);
  EXPECT_EQ(first->bytes.find("__MORVAST_"), std::string::npos);
}

TEST(AnswerRequest, NothingWhenEvenTheMainPageIsMissing) {
  // Relies on the first fixture entry not being the main page, since the fallback would then find
  // it and give an answer.
  const std::vector<StoredAsset> only_svg = {fixture_assets().entries()[0]};
  const AssetSet set(only_svg, {}, {});
  EXPECT_FALSE(answer_request(set, "/nothing", kPolicy).has_value());
}

TEST(PagePolicy, Table) {
  const std::vector<std::string_view> digests = {"'sha256-A'", "'sha256-B'"};
  struct Case {
    std::string_view configured;
    std::vector<std::string> script_nonces;
    std::vector<std::string_view> digests;
    std::vector<std::string> style_nonces;
    std::string_view expected;
  };
  // Added sources go to the end of an existing directive, with 'self' put in first unless it is
  // already there; a missing directive is appended after "; ", or stands alone when the configured
  // policy is empty. With nothing to add, the configured text comes back byte for byte, including
  // its double space and empty directives.
  const std::vector<Case> cases = {
      {"default-src 'self'",
       {},
       digests,
       {},
       "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'"},
      {"script-src 'unsafe-eval'",
       {},
       digests,
       {},
       "script-src 'unsafe-eval' 'self' 'sha256-A' 'sha256-B'"},
      {"script-src 'self' blob:; img-src data:",
       {},
       digests,
       {},
       "script-src 'self' blob: 'sha256-A' 'sha256-B'; img-src data:"},
      {"", {}, digests, {}, "script-src 'self' 'sha256-A' 'sha256-B'"},
      {"default-src  'self' ;;img-src data:", {}, {}, {}, "default-src  'self' ;;img-src data:"},
      {"style-src 'unsafe-inline'",
       {"7"},
       {},
       {"9"},
       "style-src 'unsafe-inline' 'self' 'nonce-9'; script-src 'self' 'nonce-7'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page_policy(c.configured, c.script_nonces, c.digests, c.style_nonces), c.expected)
        << c.configured;
  }
}

TEST(PolicyMeta, GoesFirstIntoTheHeadAndIsEscaped) {
  struct Case {
    std::string_view page;
    std::string expected;
  };
  const std::string meta =
      R"(<meta http-equiv="Content-Security-Policy" content="a &quot;b&lt;c&amp;">)";
  // The head tag is matched in any letter case and with attributes, but <header> does not count as
  // one. Without a head the element goes after the doctype, and without a doctype to the very
  // start.
  const std::vector<Case> cases = {
      {"<html><head><title>x</title></head>", "<html><head>" + meta + "<title>x</title></head>"},
      {"<HEAD lang=\"ru\">x", "<HEAD lang=\"ru\">" + meta + "x"},
      {"<header></header><head>", "<header></header><head>" + meta},
      {"<!doctype html><p>", "<!doctype html>" + meta + "<p>"},
      {"<p>", meta + "<p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(with_policy_meta(c.page, "a \"b<c&"), c.expected) << c.page;
}

}  // namespace
}  // namespace morvast_app::assets
