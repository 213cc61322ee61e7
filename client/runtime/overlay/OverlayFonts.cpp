#include "client/runtime/overlay/OverlayFonts.h"

namespace qor::client {

OverlayFonts& CurrentOverlayFonts() {
  static OverlayFonts fonts;
  return fonts;
}

const ImWchar* OverlayGlyphRanges() {
  static const ImWchar ranges[] = {0x0020, 0x024F, 0x0400, 0x052F, 0x2000, 0x206F, 0x20AC, 0x20AC, 0x2116, 0x2116, 0};
  return ranges;
}

}  // namespace qor::client
