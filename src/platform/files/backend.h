#pragma once
// What each edition's file layer implements (files/desktop/, files/web/), one line each; the
// headers named say what every call does. The rest of files/ is shared.
#include <span>

#include "platform/files/assets.h"
#include "platform/files/files.h"
#include "platform/files/png.h"
#include "platform/files/sheet.h"

namespace platform {

std::span<const uint8_t> Asset(std::string_view path);                          // the compiled-in or handed-over files
void OpenTeacherFolders(const std::string& rosters, const std::string& charts);  // the folders kept between visits
bool HandOverFile(const std::string& path, std::string* error);                  // a saved file to the teacher
bool ReadFirstSheet(const std::string& path, std::vector<std::vector<std::string>>* rows, std::string* error);
bool DecodePngNow(std::span<const uint8_t> bytes, Pixels* out, std::string* error);
bool EncodePngFile(const std::string& path, const Pixels& pixels, std::string* error);
void StartDecodeAhead(const std::string& key, std::function<bool(Pixels*, std::string*)> work);
bool TakeDecodedAhead(const std::string& key, Pixels* out, std::string* error, bool* ok);

}  // namespace platform
