#pragma once
// The desktop's .xlsx reader on its own, for the fuzzer: the bytes of a whole file.
#include <string>
#include <vector>

namespace platform {

bool SheetFromXlsx(const std::string& bytes, std::vector<std::vector<std::string>>* rows, std::string* error);

}  // namespace platform
