#include "platform/files/backend.h"

namespace platform {

// The teacher's folders are plain folders of the working directory.
void OpenTeacherFolders(const std::string&, const std::string&) {}

// A saved file is already where the teacher keeps files.
bool HandOverFile(const std::string&, std::string*) { return true; }

}  // namespace platform
