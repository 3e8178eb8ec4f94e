/*
 * Builds the four shared faces from two spans of font data: the pointers are null until Finit
 * fills them, and Quit frees the faces in reverse order.
 */
#include "fontctrl/fontctrl.h"

namespace fontctrl {

show::Face* TitleF = nullptr;
show::Face* SubF = nullptr;
show::Face* SubF2 = nullptr;
show::Face* GigaF = nullptr;

void Finit(std::span<const uint8_t> LINESeedJPBig, std::span<const uint8_t> LINESeedJP) {
  show::GetNewFontBin(&TitleF, LINESeedJPBig, 30, 72);
  show::GetNewFontBin(&SubF, LINESeedJP, 15, 72);
  show::GetNewFontBin(&SubF2, LINESeedJP, 12, 72);
  show::GetNewFontBin(&GigaF, LINESeedJPBig, 45, 72);
}

void Quit() {
  show::FreeFontBin(&GigaF);
  show::FreeFontBin(&SubF2);
  show::FreeFontBin(&SubF);
  show::FreeFontBin(&TitleF);
}

}  // namespace fontctrl
