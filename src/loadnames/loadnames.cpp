#include "loadnames/loadnames.h"

#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/textcode.h"

#include <utility>

namespace loadnames {

std::map<std::string, Sex> Sexes;

namespace {
constexpr const char* kFolder = "data";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

std::vector<std::string> SearchFiles() {
  std::vector<std::string> entries;
  std::string error;
  if (!platform::ListDir(kFolder, &entries, &error)) platform::Fatal(error);
  std::vector<std::string> files;
  for (const std::string& name : entries) {
    if (name.find(".txt") != std::string::npos || name.find(".csv") != std::string::npos) files.push_back(name);
  }
  return files;
}

void SearchNames(const std::string& pathName, std::vector<std::string>& namelist) {
  std::string error;
  {
    // Only a file that cannot be opened ends the program; a folder opens and then fails to read.
    platform::LineReader probe;
    if (!probe.Open(pathName, &error)) platform::Exit(error, 2);
  }
  // The whole file at once: whether it is UTF-8 can only be told from all of its bytes.
  std::string bytes;
  if (!platform::ReadWholeFile(pathName, &bytes, &error)) {
    // A read error keeps the lines that were complete before it.
    const size_t lastLf = bytes.rfind('\n');
    bytes.resize(lastLf == std::string::npos ? 0 : lastLf + 1);
  }
  namelist = loadStrings(DecodeText(std::move(bytes)));
}

std::string DecodeText(std::string bytes) {
  if (platform::IsValidUtf8(bytes)) return bytes;
  std::string text;
  platform::Cp932ToUtf8(bytes, &text);
  return text;
}

std::vector<std::string> loadStrings(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    const size_t next = lf == std::string::npos ? text.size() : lf + 1;
    size_t end = lf == std::string::npos ? text.size() : lf;
    if (lf != std::string::npos && end > start && text[end - 1] == '\r') --end;
    std::string line = text.substr(start, end - start);
    removeUnwantedStrings(line);
    lines.push_back(std::move(line));
    start = next;
  }
  return lines;
}

void removeUnwantedStrings(std::string& line) {
  const size_t at = line.find(kByteOrderMark);
  if (at != std::string::npos) line.erase(at, 3);
}

}  // namespace loadnames
