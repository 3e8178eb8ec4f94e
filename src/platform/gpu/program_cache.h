#pragma once
// Linked GPU programs kept from one run to the next. The first shader a run compiles costs the
// GL driver some 30 ms of one-time set-up (a tenth of the whole start-up on a software
// renderer); loading a program the driver handed out before takes about one. The driver checks
// a kept program itself and refuses one made by another driver or version, or damaged, and
// then the program is compiled as if nothing had been kept.
#include <cstdint>
#include <string>

namespace platform {

// A name for a program made of these sources by this driver.
std::string ProgramCacheKey(const std::string& vertex, const std::string& fragment);
// Gives `program` the binary kept under `key`; true when the driver took it and the program is
// linked. False, with the program left as it was, when nothing usable is kept.
bool LoadKeptProgram(const std::string& key, uint32_t program);
// Keeps the binary of linked `program` under `key`. Failing to keep it is not an error.
void KeepProgram(const std::string& key, uint32_t program);

}  // namespace platform
