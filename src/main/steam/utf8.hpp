#pragma once
#include <string_view>

namespace morvast_app::steam {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool is_valid_utf8(std::string_view bytes);

}  // namespace morvast_app::steam
