#include "quilcore/PString.h"

#include <cwchar>
#include <string>

#include "resolverService.h"

PString::PString(const char* text) : text_(text ? QString::fromUtf8(text) : QString()) {}

PString::PString(const wchar_t* text)
    : text_(text ? QString::fromWCharArray(text, static_cast<int>(std::wcslen(text))) : QString()) {}

PString PString::toUpperCase() const { return PString(text_.toUpper()); }

QList<PString> PString::split(const PString& separator) const {
  QList<PString> pieces;
  if (separator.text_.isEmpty()) {
    pieces.append(*this);
    return pieces;
  }
  for (const QString& piece : text_.split(separator.text_, Qt::KeepEmptyParts, Qt::CaseSensitive))
    pieces.append(PString(piece));
  return pieces;
}

bool PString::contains(const PString& needle, Qt::CaseSensitivity cs) const {
  return text_.contains(needle.text_, cs);
}

PString PString::ResolveEnvirons(const PString& text) {
  return PString(QString::fromStdWString(quilcoreResolveAll(text.text_.toStdWString())));
}
