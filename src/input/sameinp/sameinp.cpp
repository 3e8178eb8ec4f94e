#include "input/sameinp/sameinp.h"

#include "input/getkey/getkey.h"
#include "input/getmus/getmus.h"

namespace sameinp {

bool SameMouseL = false;

namespace {
int sameMouseSign = 0;
}

void MouseInput() {
  getmus::MouseInput();
  SameMouseL = getkey::JstBool(getmus::MouseL, sameMouseSign);
}

void MouseInvalid() {
  getmus::MouseInvalid();
  SameMouseL = false;
}

}  // namespace sameinp
