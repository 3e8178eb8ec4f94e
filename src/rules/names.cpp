// Names as the teacher types them into the rules file: the roster may write the same student
// with a blank between family and given name, or in another width.
#include <string>
#include <string_view>

#include "platform/base/utf8.h"
#include "rules/rules.h"

namespace rules {

namespace {

// U+FF61..U+FF9D, the half-width forms, in order, as their full-width twins.
constexpr std::u32string_view kWide =
    U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";

}  // namespace

std::string NameKey(std::string_view name) {
  std::u32string wide;
  for (size_t i = 0; i < name.size();) {
    char32_t cp = static_cast<char32_t>(platform::DecodeUtf8(name, &i));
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
  for (char32_t cp : wide) platform::AppendUtf8(&out, static_cast<int>(cp));
  return out;
}

}  // namespace rules
