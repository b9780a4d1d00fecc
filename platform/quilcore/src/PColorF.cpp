/*
 * Converts a colour between four float channels on a 0 to 255 scale and one packed 32-bit number
 * with alpha in the top byte, then red, green and blue. Floats are stored as given; only packing
 * rounds and limits them.
 */
#include "quilcore/PColorF.h"

#include <cmath>

namespace {

// Halves round away from zero: 127.5 gives 128.
uint32_t channelByte(float value) {
  if (!(value > 0.0f)) return 0;  // NaN too
  if (value >= 255.0f) return 255;
  return static_cast<uint32_t>(std::lround(value));
}

}  // namespace

void PColorF::GetRGBA(float& red, float& green, float& blue, float& alpha) const {
  red = r_;
  green = g_;
  blue = b_;
  alpha = a_;
}

void PColorF::SetRGBA(float red, float green, float blue, float alpha) {
  r_ = red;
  g_ = green;
  b_ = blue;
  a_ = alpha;
}

void PColorF::SetRGBA(uint32_t rgba) {
  a_ = static_cast<float>((rgba >> 24) & 0xFFu);
  r_ = static_cast<float>((rgba >> 16) & 0xFFu);
  g_ = static_cast<float>((rgba >> 8) & 0xFFu);
  b_ = static_cast<float>(rgba & 0xFFu);
}

uint32_t PColorF::getRGBAint() const {
  return channelByte(a_) << 24 | channelByte(r_) << 16 | channelByte(g_) << 8 | channelByte(b_);
}
