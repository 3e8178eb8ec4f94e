/*
 * Converts between PNG data and RGBA pixels through libpng's simplified API, reading from memory
 * and writing to a file.
 */
#include "platform/files/png.h"

#include <png.h>

#include <cstring>

namespace platform {

bool DecodePngNow(std::span<const uint8_t> bytes, Pixels* out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    *error = std::string("png: ") + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  // PNG_IMAGE_SIZE depends on the format set above: four bytes a pixel, so 10 by 10 takes 400. A
  // failed read below leaves this size and buffer in out.
  out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
    *error = std::string("png: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool EncodePngFile(const std::string& path, const Pixels& pixels, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixels.width);
  image.height = static_cast<png_uint_32>(pixels.height);
  image.format = PNG_FORMAT_RGBA;
  // The stride of 0 means tightly packed rows, so rgba must hold width * height * 4 bytes.
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.rgba.data(), 0, nullptr)) {
    *error = std::string("png: ") + image.message;
    return false;
  }
  return true;
}

}  // namespace platform
