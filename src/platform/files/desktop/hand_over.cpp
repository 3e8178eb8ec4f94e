#include "platform/files/backend.h"

namespace platform {

// A saved file is already where the teacher keeps files.
bool HandOverFile(const std::string&, std::string*) { return true; }

}  // namespace platform
