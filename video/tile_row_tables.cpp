#include "video/tile_row_tables.h"

namespace tandra {

PatternSurfaces::PatternSurfaces() : PatternDC(PatternWidth, PatternHeight), MaskDC(PatternWidth, PatternHeight) {}

void BuildPatternBitmaps(PatternSurfaces& surfaces) {
  // A surface of another size (only possible if someone replaced it) is made the right size.
  for (Surface* surface : {&surfaces.PatternDC, &surfaces.MaskDC}) {
    if (surface->Width != PatternWidth || surface->Height != PatternHeight) *surface = Surface(PatternWidth, PatternHeight);
  }
  // Written straight into pixel memory: a million calls of a per-pixel setter would cost far
  // more than the start-up budget.
  for (int hi = 0; hi < PatternHeight; ++hi) {
    uint32_t* pattern = surfaces.PatternDC.Row(hi);
    uint32_t* mask = surfaces.MaskDC.Row(hi);
    for (int lo = 0; lo < 256; ++lo) {
      for (int k = 0; k < 8; ++k) {
        pattern[8 * lo + k] = PatternPixel(lo, hi, k);
        mask[8 * lo + k] = MaskPixel(lo, hi, k);
      }
    }
  }
}

}  // namespace tandra
