#include "loadnames/loadnames.h"

#include "platform/fatal.h"

namespace loadnames {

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
  platform::LineReader reader;
  std::string error;
  if (!reader.Open(pathName, &error)) platform::Exit(error, 2);
  namelist = loadStrings(reader);
  reader.Close();
}

std::vector<std::string> loadStrings(platform::LineReader& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(&line)) {
    removeUnwantedStrings(line);
    lines.push_back(line);
  }
  return lines;
}

void removeUnwantedStrings(std::string& line) {
  const size_t at = line.find(kByteOrderMark);
  if (at != std::string::npos) line.erase(at, 3);
}

}  // namespace loadnames
