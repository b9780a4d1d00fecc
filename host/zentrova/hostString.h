// Internal: texts of the host. hostStringC owns one handle of the core's string service
// (quilcore/mzIStringService.h), held as the only field, which is the record of the string every
// interface takes (mzComStringC): the host hands its strings to interfaces as that record, and
// reads and answers the strings they hand over in place (of). 8-bit text is in the main form
// (Latin-1, one byte per character) unless the name says the local form (UTF-8), as for the
// system's strings. Without a string service (before the host has bound its core library) a string
// holds no handle and is empty. A string is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "quilcore/mzIStringService.h"

class mzComStringC;

class hostStringC {
 public:
  hostStringC();
  // 8-bit text in the main form; null gives an empty string.
  explicit hostStringC(const char* text, int32_t length = -1);
  static hostStringC fromLocal8Bit(const char* text, int32_t length = -1);
  static hostStringC fromUtf16(const char16_t* text, int32_t count = -1);
  hostStringC(const hostStringC& other);
  hostStringC(hostStringC&& other) noexcept;
  // The target keeps its handle and takes the content.
  hostStringC& operator=(const hostStringC& other);
  hostStringC& operator=(hostStringC&& other) noexcept {
    return *this = static_cast<const hostStringC&>(other);
  }
  ~hostStringC();

  std::string toStdString() const;
  std::string toLocal8Bit() const;
  std::u16string toUtf16() const;

  // The string as the record interfaces take.
  const mzComStringC& record() const { return *reinterpret_cast<const mzComStringC*>(this); }
  mzComStringC& record() { return *reinterpret_cast<mzComStringC*>(this); }
  // A string an interface hands over, read or answered in place (its owner releases it).
  static const hostStringC& of(const mzComStringC& text) {
    return *reinterpret_cast<const hostStringC*>(&text);
  }
  static hostStringC& of(mzComStringC& text) { return *reinterpret_cast<hostStringC*>(&text); }

 private:
  struct adoptS {};
  hostStringC(adoptS, unsigned status, mzComStringHandle handle);

  mzComStringHandle handle_ = nullptr;
};

static_assert(sizeof(hostStringC) == sizeof(mzComStringHandle), "the handle is the only field");
