// PNG decoding (and encoding, for the picture tools) on stb_image.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/files/png.h"

namespace platform {

bool DecodePngNow(std::span<const uint8_t> bytes, Pixels* out, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    *error = std::string("png: ") + stbi_failure_reason();
    return false;
  }
  out->width = w;
  out->height = h;
  // The pixels are copied, 100 x 50 giving 20,000 bytes, because the buffer belongs to stb_image
  // and is freed next.
  out->rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

bool EncodePngFile(const std::string& path, const Pixels& pixels, std::string* error) {
  // The last argument is the bytes from one row to the next: rows lie packed, so a width of 100
  // gives 400.
  if (!stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4)) {
    *error = "png: cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace platform
