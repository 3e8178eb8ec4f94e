/*
 * Compiles the glow shader into one shared slot and draws images through it. A draw takes its
 * placement from StdShowOptKage, its width from KageOptGrad, and then goes through ShowImgKage,
 * which does nothing while the shader is null.
 */
#include "show/showkage/showkage.h"

#include <string_view>

#include "platform/files/assets.h"
#include "platform/base/fatal.h"

namespace showkage {

Shader* Grad = nullptr;

namespace {
constexpr std::string_view kGradAsset = "kage/grad.glsl";
}  // namespace

void LoadKage(Shader** slot, std::string* source) {
  if (source->empty()) return;
  std::string error;
  Shader* shader = platform::CompileShader(*source, &error);
  if (shader == nullptr) platform::Fatal(error);
  platform::FreeShader(*slot);  // the slot owns its shader: a recompile replaces it
  *slot = shader;
  // Emptying the source makes a second call with the same string return at once.
  source->clear();
  source->shrink_to_fit();
}

void LoadAllKage() {
  std::span<const uint8_t> bytes = platform::Asset(kGradAsset);
  if (bytes.empty()) platform::Fatal(std::string(kGradAsset) + ": not in the asset set");
  std::string source(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  LoadKage(&Grad, &source);
}

void Quit() {
  platform::FreeShader(Grad);
  Grad = nullptr;
}

KageOptions StdShowOptKage(Image* Pic, double size, double x, double y, double rad, double /*alpha*/,
                           bool setUnder, double sizeX, double sizeY) {
  double w = platform::ImageWidth(Pic), h = platform::ImageHeight(Pic);
  KageOptions op;
  op.geo.Scale(size * sizeX, size * sizeY);
  // Centring comes before the rotation so that the image turns about its anchor. A 100 x 50 image
  // at size 2 shifts by (-100, -50), and setUnder lifts it 50 more, putting the bottom edge on the
  // anchor.
  op.geo.Translate(-w * sizeX * size / 2, -h * sizeY * size / 2);
  if (setUnder) op.geo.Translate(0, -h * sizeY * size / 2);
  op.geo.Rotate(rad);
  op.geo.Translate(x, y);
  return op;
}

KageOptions& KageOptGrad(KageOptions& op, Image* Pic, float width) {
  // Clearing first lets one `op` be reused without piling up Width entries.
  op.uniforms.clear();
  op.uniforms.emplace_back("Width", width);
  op.images[0] = Pic;
  return op;
}

void ShowImgKage(Image* screen, const KageOptions& op, Shader* shader, Image* Pic) {
  if (shader == nullptr || Pic == nullptr) return;
  std::vector<std::pair<const char*, float>> uniforms;
  uniforms.reserve(op.uniforms.size());
  // The name pointers borrow from `op`, so the loop must bind by reference; a copied pair would
  // leave them dangling.
  for (const auto& [name, value] : op.uniforms) uniforms.emplace_back(name.c_str(), value);
  platform::DrawShaderRect(screen, shader, op.geo, uniforms, Pic);
}

}  // namespace showkage
