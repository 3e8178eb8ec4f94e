/*
 * Finds a compiled-in file by scanning the table for an exact path until its null entry.
 */
#include "platform/files/assets.h"

#include "platform/files/desktop/asset_table.h"

namespace platform {

std::span<const uint8_t> Asset(std::string_view path) {
  for (const AssetEntry* e = kAssetTable; e->path; ++e) {
    if (path == e->path) return {e->begin, static_cast<size_t>(e->end - e->begin)};
  }
  return {};
}

}  // namespace platform
