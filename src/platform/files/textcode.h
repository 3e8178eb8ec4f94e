#pragma once
// Text encodings of files made by other programs. Everything inside the program is UTF-8.
#include <string>
#include <string_view>

namespace platform {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut short at the end.
bool IsValidUtf8(std::string_view bytes);

// Converts code page 932 (Shift_JIS as Windows and its spreadsheets write it) to UTF-8. A byte
// the code page cannot map is copied unchanged and the conversion goes on after it, so nothing is
// lost and the text stays as long as it was. False when some bytes were copied that way, or when
// the system has no converter (then `out` is the input unchanged).
bool Cp932ToUtf8(std::string_view in, std::string* out);

}  // namespace platform
