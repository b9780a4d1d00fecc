// The SDK's wide string: a sequence of Unicode code points (IFXCHAR). Names go into files as
// UTF-8; no conversion goes through a locale. Header-only, so a caller and the core library
// share its layout.
#pragma once

#include <string>
#include <string_view>

#include "IFXDataTypes.h"
#include "textcodec/utf8.h"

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
      if (v > 0x10FFFF || textcodec::utf8::isSurrogate(v)) return IFX_E_INVALID_RANGE;
    }
    textcodec::utf8::appendEncoded(utf8, text_.data(), text_.size());
    return IFX_OK;
  }

  // Takes the UTF-8 text; IFX_E_INVALID_RANGE (the string unchanged) for bytes that are not
  // well-formed UTF-8 (stray, truncated or overlong sequences, surrogates, values above U+10FFFF).
  IFXRESULT AssignUTF8(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    std::wstring text;
    for (size_t i = 0; i < utf8.size();) {
      if (bytes[i] < 0x80) {
        text += static_cast<IFXCHAR>(bytes[i++]);
        continue;
      }
      // The codec answers a malformed byte as one U+FFFD of length 1; a real U+FFFD takes 3.
      const textcodec::utf8::decodedT decoded = textcodec::utf8::decodeSequence(bytes, utf8.size(), i);
      if (decoded.length == 1) return IFX_E_INVALID_RANGE;
      text += static_cast<IFXCHAR>(decoded.cp);
      i += decoded.length;
    }
    text_ = std::move(text);
    return IFX_OK;
  }

 private:
  std::wstring text_;
};
