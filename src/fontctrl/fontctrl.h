#pragma once
// The shared faces.
#include <cstdint>
#include <span>

#include "show/show.h"

namespace fontctrl {

extern show::Face* TitleF;  // heavy 30
extern show::Face* SubF;    // regular 15
extern show::Face* SubF2;   // regular 12
extern show::Face* GigaF;   // heavy 45

void Finit(std::span<const uint8_t> LINESeedJPBig, std::span<const uint8_t> LINESeedJP);
// Releases the four faces.
void Quit();

}  // namespace fontctrl
