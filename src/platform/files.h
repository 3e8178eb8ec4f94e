#pragma once
// Files of the working directory.
#include <string>
#include <vector>

namespace platform {

// The entry names of a folder (files and folders, without "." and ".."), sorted by their bytes.
bool ListDir(const std::string& dir, std::vector<std::string>* names, std::string* error);
bool ReadWholeFile(const std::string& path, std::string* out, std::string* error);
// Creates the folder if missing; true when it exists afterwards.
bool EnsureDir(const std::string& dir, std::string* error);
// Writes through a temporary file in the same folder and renames it into place, so a failed
// write never leaves a partial file under `path`.
bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error);

}  // namespace platform
