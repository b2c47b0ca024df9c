// Runs the packer on altered copies of the fixture folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace morvast_app::assets {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;

class PackerTest : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() /
              ("morvast-packer-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy(MORVAST_ASSET_FIXTURE_DIR, folder_ / "in", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The packer's exit status; on success `digests` holds the four script digests it wrote.
  int pack(std::vector<std::string>& digests) {
    const fs::path out = folder_ / "out.cpp";
    const std::string command = std::string("\"") + MORVAST_ASSET_PACKER + "\" \"" +
                                (folder_ / "in").string() + "\" \"" + out.string() +
                                "\" packed 2>/dev/null";
    const int status = std::system(command.c_str());
    if (status != 0) return status;
    const std::string source = read_bytes(out);
    const std::size_t start = source.find("kScriptDigests[] = {");
    const std::string block = source.substr(start, source.find("};", start) - start);
    const std::regex digest("'sha256-[A-Za-z0-9+/=]+'");
    for (std::sregex_iterator it(block.begin(), block.end(), digest), end; it != end; ++it) {
      digests.push_back(it->str());
    }
    return 0;
  }

  void write(const std::string& path, const std::string& bytes) {
    std::ofstream(folder_ / "in" / path, std::ios::binary | std::ios::trunc) << bytes;
  }

  fs::path folder_;
};

TEST_F(PackerTest, ChangingOneByteOfAScriptChangesOnlyItsDigest) {
  std::vector<std::string> before;
  ASSERT_EQ(pack(before), 0);
  ASSERT_EQ(before.size(), 4u);

  std::string shared = read_bytes(folder_ / "in/assets/index-Shared01.js");
  shared[shared.size() / 2] ^= 1;
  write("assets/index-Shared01.js", shared);
  std::vector<std::string> after;
  ASSERT_EQ(pack(after), 0);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_NE(after[2], before[2]);  // the shared script is third
  EXPECT_EQ(after[3], before[3]);
}

TEST_F(PackerTest, RefusesAFolderWhoseScriptsCannotBeTold) {
  const std::vector<std::pair<const char*, std::function<void(PackerTest&)>>> breakages = {
      {"no overlay page", [](PackerTest& t) { fs::remove(t.folder_ / "in/overlay.html"); }},
      {"a fifth script", [](PackerTest& t) { t.write("assets/extra-Extra001.js", "1;"); }},
      {"no voice module",
       [](PackerTest& t) { fs::remove(t.folder_ / "in/assets/Pilot-Voice001.js"); }},
      {"main page loads a missing script",
       [](PackerTest& t) {
         fs::rename(t.folder_ / "in/assets/index-Main0001.js", t.folder_ / "in/assets/moved.js");
       }},
  };
  for (const auto& [what, breakage] : breakages) {
    TearDown();
    SetUp();
    breakage(*this);
    std::vector<std::string> digests;
    EXPECT_NE(pack(digests), 0) << what;
  }
}

}  // namespace
}  // namespace morvast_app::assets
