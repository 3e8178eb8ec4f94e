// Names as the teacher types them into the rules file: the roster may write the same student
// with a blank between family and given name, or in another width.
#include <string>
#include <string_view>

#include "rules/rules.h"

namespace rules {

namespace {

// U+FF61..U+FF9D, the half-width forms, in order, as their full-width twins.
constexpr std::u32string_view kWide =
    U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";

char32_t Next(std::string_view s, size_t* i) {
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (*i + len > s.size()) len = 1;
  char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[*i + k]) & 0x3F);
  *i += len;
  return cp;
}

void Put(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string NameKey(std::string_view name) {
  std::u32string wide;
  for (size_t i = 0; i < name.size();) {
    char32_t cp = Next(name, &i);
    if (cp == U' ' || cp == U'\t' || cp == 0x3000) continue;
    if (cp >= 0xFF01 && cp <= 0xFF5E) cp = cp - 0xFF01 + 0x21;
    if (cp >= 0xFF61 && cp <= 0xFF9D) cp = kWide[cp - 0xFF61];
    // The voicing marks join the kana before them: ｶﾞ is ガ, ﾊﾟ is パ.
    if ((cp == 0xFF9E || cp == 0xFF9F) && !wide.empty()) {
      char32_t& last = wide.back();
      const bool voiced = cp == 0xFF9E;
      if (voiced && last == U'ウ') {
        last = U'ヴ';
        continue;
      }
      if (voiced && std::u32string_view(U"カキクケコサシスセソタチツテト").find(last) != std::u32string_view::npos) {
        last += 1;
        continue;
      }
      if (std::u32string_view(U"ハヒフヘホ").find(last) != std::u32string_view::npos) {
        last += voiced ? 1 : 2;
        continue;
      }
      cp = voiced ? 0x309B : 0x309C;
    }
    wide += cp;
  }
  std::string out;
  for (char32_t cp : wide) Put(cp, &out);
  return out;
}

}  // namespace rules
