// The character-set converter factory of the engine (class and interface "mzICharsetFactory")
// and the converters it makes. Slots are counted from 0 over the whole table: 0 to 2 are those
// of mzIUnknown.
//
// Texts in a character set travel as strings whose characters are the bytes of the encoded text
// (each character below 256), as the string service's 8-bit main form holds them. Every
// operation answers an unsigned status, 0 for success.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;

class mzICharsetConverter : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzICharsetConverter"};
    return id;
  }

  // Slot 3: not used by the system; the host answers 1.
  [[nodiscard]] virtual unsigned reservedOperation3() = 0;
  // Slot 4: output gets the input converted from the source to the target character set; on
  // failure (a character above 255, bytes that are not text of the source set, a character the
  // target set cannot hold) output is left as it was.
  [[nodiscard]] virtual unsigned convert(const mzComStringC& input, mzComStringC& output) = 0;

 protected:
  ~mzICharsetConverter() = default;
};

class mzICharsetFactory : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzICharsetFactory"};
    return id;
  }

  // Slots 3 and 4: not used by the system; the host answers 1.
  [[nodiscard]] virtual unsigned reservedOperation3() = 0;
  [[nodiscard]] virtual unsigned reservedOperation4() = 0;
  // Slot 5: a converter from the source to the target character set (names as the host knows
  // them, such as "ISO-8859-1" or "UTF-8") into converter; non-zero with converter empty when
  // either name is unknown.
  [[nodiscard]] virtual unsigned createConverter(const char* source, const char* target,
                                                 mzComPtrC& converter) = 0;

 protected:
  ~mzICharsetFactory() = default;
};
