#pragma once
// How the rows of table suites print in test lists and failures: their name and the values that
// matter, where GoogleTest would dump the row's bytes. A row type gets
//   void PrintTo(const Row& row, std::ostream* out) {
//     table_rows::print_row(out, row.name, {{"origin", row.origin}, {"granted", row.granted}});
//   }
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace morvast_app::table_rows {

// A text quoted, each byte outside printable ASCII as \xHH: one line in any test list, where
// GoogleTest would add the text's UTF-8 reading on a line of its own.
inline std::string quoted_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out + '"';
}

// One labelled value: a text quoted, anything else as GoogleTest prints its type.
struct RowValue {
  template <class T>
  RowValue(std::string_view label, const T& value) : label(label) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      text = quoted_text(value);
    } else {
      text = testing::PrintToString(value);
    }
  }
  std::string_view label;
  std::string text;
};

// "name: label value, label value"; a row without a name prints its values alone.
inline void print_row(std::ostream* out, std::string_view name,
                      std::initializer_list<RowValue> values) {
  *out << name;
  std::string_view separator = name.empty() ? "" : ": ";
  for (const RowValue& value : values) {
    *out << separator << value.label << ' ' << value.text;
    separator = ", ";
  }
}

}  // namespace morvast_app::table_rows
