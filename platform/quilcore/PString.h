// The core library's text class, a Qt text (UTF-16) with the operations the export plug-ins call.
// A PString is used by one thread at a time.
#pragma once

#include <QList>
#include <QString>

#include "quilcore/quilcoreExport.h"

class QUILCORE_CLASS PString {
 public:
  PString() = default;
  PString(const QString& text) : text_(text) {}
  // UTF-8 text (the local form of file names); null gives an empty text.
  PString(const char* text);
  // Wide text (UTF-32 here); null gives an empty text.
  PString(const wchar_t* text);

  QString toQString() const { return text_; }

  // A copy in upper case (Qt's full Unicode mapping).
  PString toUpperCase() const;
  // The pieces between the occurrences of the separator (case-sensitive), empty pieces kept; the
  // whole text as one piece when it holds none, and for an empty separator.
  QList<PString> split(const PString& separator) const;
  bool contains(const PString& needle, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

  // The text with the installation's variables ("$TEMP", "$(TAVORIN)", "%OSNAME%") replaced by the
  // core's resolver from all its sources; a variable it cannot resolve stays as written.
  static PString ResolveEnvirons(const PString& text);

  friend bool operator==(const PString& a, const PString& b) { return a.text_ == b.text_; }
  friend bool operator==(const PString& a, const char* b) { return a == PString(b); }
  friend bool operator!=(const PString& a, const PString& b) { return !(a == b); }
  friend bool operator!=(const PString& a, const char* b) { return !(a == b); }

 private:
  QString text_;
};
