/*
 * Puts character questions and case changes to the string service, whose pointer is used without a
 * null check. Results are seeded with the answer to give when the service leaves them alone: the
 * unit itself, a 0 flag or -1. A character reference works on its own copy and then stores that
 * copy at its index in the string.
 */
#include "QuilCore/loader/mzComChar.h"

#include "QuilCore/loader/mzComServices.h"

namespace {

inline mzIStringService* service() { return getStringServiceInstance(); }

template <unsigned (mzIStringService::*query)(char16_t, uint8_t*)>
bool ask(char16_t unit) {
  // The status is dropped because an untouched flag already means false.
  uint8_t flag = 0;
  (service()->*query)(unit, &flag);
  return flag != 0;
}

}  // namespace

mzComCharC mzComCharC::toLower() const {
  char16_t unit = unit_;
  service()->charToLower(&unit);
  return mzComCharC(unit);
}

mzComCharC mzComCharC::toUpper() const {
  char16_t unit = unit_;
  service()->charToUpper(&unit);
  return mzComCharC(unit);
}

bool mzComCharC::isSpace() const { return ask<&mzIStringService::isSpace>(unit_); }
bool mzComCharC::isLetter() const { return ask<&mzIStringService::isLetter>(unit_); }
bool mzComCharC::isPunct() const { return ask<&mzIStringService::isPunct>(unit_); }
bool mzComCharC::isPrint() const { return ask<&mzIStringService::isPrint>(unit_); }
bool mzComCharC::isUpper() const { return ask<&mzIStringService::isUpper>(unit_); }
bool mzComCharC::isDigit() const { return ask<&mzIStringService::isDigit>(unit_); }

int32_t mzComCharC::digitValue() const {
  int32_t value = -1;
  service()->digitValue(unit_, &value);
  return value;
}

mzComCharRefC::mzComCharRefC(mzComStringHandle string, int32_t index) noexcept
    : string_(string), index_(index) {
  char16_t unit = 0;
  service()->charAt(string, index, &unit);
  value_ = mzComCharC(unit);
}

void mzComCharRefC::store() { service()->setCharAt(string_, index_, value_.unicode()); }

mzComCharRefC& mzComCharRefC::operator=(mzComCharC c) {
  value_ = c;
  store();
  return *this;
}

// Adds to the copy held here, not to the string's present character, so a change made elsewhere
// since is overwritten. The sum wraps at 16 bits: 0xFFFF plus 2 stores 0x0001.
mzComCharRefC& mzComCharRefC::operator+=(char16_t delta) {
  value_ += delta;
  store();
  return *this;
}

mzComCharRefC& mzComCharRefC::operator-=(char16_t delta) {
  value_ -= delta;
  store();
  return *this;
}

mzComCharRefC& mzComCharRefC::toLower() {
  value_ = value_.toLower();
  store();
  return *this;
}

mzComCharRefC& mzComCharRefC::toUpper() {
  value_ = value_.toUpper();
  store();
  return *this;
}
