#pragma once
// Layout of the generated table of compiled-in files.
namespace platform {
struct AssetEntry {
  const char* path;
  const unsigned char* begin;
  const unsigned char* end;
};
extern const AssetEntry kAssetTable[];  // ends with a null path
}  // namespace platform
