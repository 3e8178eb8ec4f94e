// .xlsx in the browser: sheet.js reads the package when its file is laid into data/ (the
// browser's inflater is asynchronous); the rows are taken from there.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/files/sheet.h"

namespace platform {

// clang-format off
EM_JS(char*, corvale_sheet_read, (const char* name), {
  const text = corvaleSheets.read(UTF8ToString(name));
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// clang-format on

bool ReadFirstSheet(const std::string& path, std::vector<std::vector<std::string>>* rows, std::string* error) {
  rows->clear();
  char* raw = corvale_sheet_read(path.substr(path.find_last_of('/') + 1).c_str());
  const std::string text = raw;
  std::free(raw);
  if (text.empty()) {
    *error = "まだ読み込み中です。もう一度選んでください";
    return false;
  }
  if (text[0] == 'E') {
    *error = text.substr(1);
    return false;
  }
  std::vector<std::string> row(1);
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\x1e') {
      rows->push_back(std::move(row));
      row.assign(1, std::string());
    } else if (text[i] == '\x1f') {
      row.emplace_back();
    } else {
      row.back() += text[i];
    }
  }
  if (text.size() > 1) rows->push_back(std::move(row));
  return true;
}

}  // namespace platform
