// The core library's colour: red, green, blue and alpha as four floats. The class fixes no
// scale: the channels hold what the caller gives (the catalog's colour expressions give 0 to
// 255, and -1 marks a missing channel). Only getRGBAint reads them as 0 to 255.
#pragma once

#include <cstdint>

#include "quilcore/quilcoreExport.h"

class QUILCORE_CLASS PColorF {
 public:
  // All four channels 0.
  PColorF() = default;
  PColorF(float red, float green, float blue, float alpha) : r_(red), g_(green), b_(blue), a_(alpha) {}

  void GetRGBA(float& red, float& green, float& blue, float& alpha) const;
  void SetRGBA(float red, float green, float blue, float alpha);
  // From a packed value in the form getRGBAint gives: each channel 0 to 255.
  void SetRGBA(uint32_t rgba);

  // The packed 32-bit colour: alpha in bits 24-31, red in 16-23, green in 8-15, blue in 0-7; each
  // channel rounded to the nearest integer (halves away from zero) and clamped to 0-255, NaN as 0.
  // SetRGBA(uint32_t) of the result gives a colour whose getRGBAint is the same value.
  uint32_t getRGBAint() const;

  // Channel by channel, as floats compare (so a NaN channel makes colours differ).
  friend bool operator==(const PColorF& a, const PColorF& b) {
    return a.r_ == b.r_ && a.g_ == b.g_ && a.b_ == b.b_ && a.a_ == b.a_;
  }
  friend bool operator!=(const PColorF& a, const PColorF& b) { return !(a == b); }

 private:
  float r_ = 0.0f;
  float g_ = 0.0f;
  float b_ = 0.0f;
  float a_ = 0.0f;
};
