#include "overlay/unicode_case.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace morvast_app::overlay::unicode {
namespace {

// Code points first..last, every `stride`th one, map to themselves plus `delta`.
struct LowerRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint8_t stride;
};

struct ClassRange {
  char32_t first;
  char32_t last;
  CaseClass value;
};

#include "overlay/unicode_case_tables.inc"

// The last entry whose first code point is not above `code_point`, or the end.
template <class Entry, std::size_t N>
const Entry* covering(const Entry (&table)[N], char32_t code_point) {
  const Entry* after =
      std::upper_bound(std::begin(table), std::end(table), code_point,
                       [](char32_t value, const Entry& entry) { return value < entry.first; });
  if (after == std::begin(table)) return std::end(table);
  const Entry* entry = std::prev(after);
  return code_point <= entry->last ? entry : std::end(table);
}

}  // namespace

char32_t simple_lower(char32_t code_point) {
  const LowerRun* run = covering(kLowerRuns, code_point);
  if (run == std::end(kLowerRuns) || (code_point - run->first) % run->stride != 0) {
    return code_point;
  }
  return static_cast<char32_t>(static_cast<std::int64_t>(code_point) + run->delta);
}

CaseClass case_class(char32_t code_point) {
  const ClassRange* range = covering(kClassRanges, code_point);
  return range == std::end(kClassRanges) ? CaseClass::other : range->value;
}

}  // namespace morvast_app::overlay::unicode
