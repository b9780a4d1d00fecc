// The SDK's wide string: a sequence of Unicode code points (IFXCHAR). Names go into files as
// UTF-8; no conversion goes through a locale. Header-only, so a caller and the core library
// share its layout.
#pragma once

#include <string>
#include <string_view>

#include "IFXDataTypes.h"

class IFXString {
 public:
  IFXString() = default;
  IFXString(const IFXCHAR* text) : text_(text ? text : L"") {}
  IFXString(std::wstring text) : text_(std::move(text)) {}

  void Assign(const IFXCHAR* text) { text_ = text ? text : L""; }
  const IFXCHAR* Raw() const { return text_.c_str(); }
  U32 Length() const { return static_cast<U32>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  const std::wstring& Text() const { return text_; }
  friend bool operator==(const IFXString&, const IFXString&) = default;

  // The UTF-8 form into utf8; IFX_E_INVALID_RANGE (utf8 cleared) for a character that is no
  // Unicode scalar value (a surrogate or a value above U+10FFFF).
  IFXRESULT ToUTF8(std::string& utf8) const {
    utf8.clear();
    for (const IFXCHAR c : text_) {
      const auto v = static_cast<uint32_t>(c);
      if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        utf8.clear();
        return IFX_E_INVALID_RANGE;
      }
      if (v < 0x80) {
        utf8 += static_cast<char>(v);
      } else if (v < 0x800) {
        utf8 += static_cast<char>(0xC0 | (v >> 6));
        utf8 += static_cast<char>(0x80 | (v & 0x3F));
      } else if (v < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (v >> 12));
        utf8 += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (v & 0x3F));
      } else {
        utf8 += static_cast<char>(0xF0 | (v >> 18));
        utf8 += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (v & 0x3F));
      }
    }
    return IFX_OK;
  }

  // Takes the UTF-8 text; IFX_E_INVALID_RANGE (the string unchanged) for bytes that are not
  // well-formed UTF-8 (stray, truncated or overlong sequences, surrogates, values above U+10FFFF).
  IFXRESULT AssignUTF8(std::string_view utf8) {
    std::wstring text;
    size_t i = 0;
    while (i < utf8.size()) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      unsigned need = 0;
      uint32_t v = c;
      if (c >= 0x80) {
        if ((c & 0xE0) == 0xC0) {
          need = 1;
          v = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
          need = 2;
          v = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
          need = 3;
          v = c & 0x07;
        } else {
          return IFX_E_INVALID_RANGE;
        }
        if (utf8.size() - i <= need) return IFX_E_INVALID_RANGE;
        for (unsigned k = 1; k <= need; ++k) {
          const auto next = static_cast<unsigned char>(utf8[i + k]);
          if ((next & 0xC0) != 0x80) return IFX_E_INVALID_RANGE;
          v = (v << 6) | (next & 0x3F);
        }
        static constexpr uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (v < minimum[need] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return IFX_E_INVALID_RANGE;
      }
      text += static_cast<IFXCHAR>(v);
      i += need + 1;
    }
    text_ = std::move(text);
    return IFX_OK;
  }

 private:
  std::wstring text_;
};
