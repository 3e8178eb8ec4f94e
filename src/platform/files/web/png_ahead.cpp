// The page has no worker threads: a file is decoded when it is asked for.
#include "platform/files/png.h"

namespace platform {

void StartDecodeAhead(const std::string&, std::function<bool(Pixels*, std::string*)>) {}

bool TakeDecodedAhead(const std::string&, Pixels*, std::string*, bool*) { return false; }

}  // namespace platform
