// The core library's text class, a Qt text (UTF-16) with the operations the export plug-ins call.
// A PString is used by one thread at a time.
#pragma once

#include <QHash>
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
  // Appends the text (in place: appending in a loop takes linear time).
  PString& operator+=(const PString& other) {
    text_ += other.text_;
    return *this;
  }

  // A copy in upper case (Qt's full Unicode mapping).
  PString toUpperCase() const;
  // The pieces between the occurrences of the separator (case-sensitive), empty pieces kept; the
  // whole text as one piece when it holds none, and for an empty separator.
  QList<PString> split(const PString& separator) const;
  bool contains(const PString& needle, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

  // The text with the installation's variables ("$TEMP", "$(TAVORIN)", "%OSNAME%") replaced by the
  // core's resolver from all its sources; a variable it cannot resolve stays as written.
  static PString ResolveEnvirons(const PString& text);
  // ResolveEnvirons of this text, as a copy (resolved) or in place (resolve).
  PString resolved() const { return ResolveEnvirons(*this); }
  PString& resolve() { return *this = ResolveEnvirons(*this); }

  // The source text in the user's language: the catalog of the module registered under the
  // context (PTranslateManager::registerModule) for the installation's TAVORIN_LANGUAGE; the
  // source itself when there is none or it lacks the text.
  static PString translate(const PString& source, const PString& context);
  // Plain decimal digits, with "-" in front of a negative number.
  static PString Integer2String(int value);

  // The fields between the separators (a text of one or more characters). A field's text between
  // quote characters may hold separators, and two quote characters there stand for one: the line
  // a;"b;c";"d""e" gives a, b;c and d"e. A quote without its closing one runs to the end. Empty
  // fields are kept; an empty separator gives the whole text as one field. flags: 0 (the only
  // value; others act as 0).
  QList<PString> SeparateString(const PString& separator, const PString& quote, int flags) const;

  friend bool operator==(const PString& a, const PString& b) { return a.text_ == b.text_; }
  friend bool operator==(const PString& a, const char* b) { return a == PString(b); }
  friend bool operator!=(const PString& a, const PString& b) { return !(a == b); }
  friend bool operator!=(const PString& a, const char* b) { return !(a == b); }

 private:
  QString text_;
};

// A text moves as its Qt text does, so that lists hold texts in place instead of one allocation each.
Q_DECLARE_TYPEINFO(PString, Q_MOVABLE_TYPE);

// A list of texts, in order.
using PStringList = QList<PString>;

// The hash of a text, so that texts can be kept in a QSet or QHash.
inline uint qHash(const PString& text, uint seed = 0) { return qHash(text.toQString(), seed); }
