#pragma once
// Class rosters: text files in the folder "data", one student per line.
#include <string>
#include <vector>

#include "platform/files.h"

namespace loadnames {

// Names of the entries of "data" that contain ".txt" or ".csv", in byte order. A missing or
// unreadable folder is fatal (status 1).
std::vector<std::string> SearchFiles();
// Replaces the list with the names read from the file; a file that cannot be opened ends the
// program with status 2. A read error ends the reading quietly and keeps the names before it.
void SearchNames(const std::string& pathName, std::vector<std::string>& namelist);

std::vector<std::string> loadStrings(platform::LineReader& reader);
// Removes the first byte-order mark of the line, wherever it stands.
void removeUnwantedStrings(std::string& line);

}  // namespace loadnames
