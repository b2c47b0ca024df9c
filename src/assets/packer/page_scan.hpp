#pragma once
// What a built page document loads: its module scripts, module preloads and inline scripts.
#include <string>
#include <string_view>
#include <vector>

namespace morvast_app::assets::packer {

struct PageScan {
  std::vector<std::string> module_scripts;   // src of <script type="module" src="…">
  std::vector<std::string> module_preloads;  // href of <link rel="modulepreload" href="…">
  std::vector<std::string> inline_scripts;   // text of each <script> without src
};

PageScan scan_page(std::string_view html);

}  // namespace morvast_app::assets::packer
