#pragma once
// The part of Unicode's case data that full lower-casing needs, compiled in so that the result
// does not depend on the C library or the process's locale.

namespace morvast_app::overlay::unicode {

// What the final-sigma rule sees in a code point: ignorable ones are skipped, cased ones are
// letters with case.
enum class CaseClass : unsigned char { other, cased, ignorable };

// The one-code-point lower-case mapping; the code point itself when it has none.
char32_t simple_lower(char32_t code_point);

CaseClass case_class(char32_t code_point);

}  // namespace morvast_app::overlay::unicode
