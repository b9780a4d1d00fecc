/*
 * Builds an ident text from a path and named settings, such as {PRJPATH=x},{A=1} with braces as
 * delimiters.
 */
#include "geomcore/MidentClass.h"

#include <QStringList>

// A repeated name replaces the value and keeps its place in the ident.
void MidentClass::SetSetting(const PString& name, const PString& value) {
  for (auto& [key, text] : settings_)
    if (key == name.toQString()) {
      text = value.toQString();
      return;
    }
  settings_.emplace_back(name.toQString(), value.toQString());
}

PString MidentClass::MakeIdent(QChar open, QChar close) const {
  auto braced = [&](const QString& name, const QString& value) {
    QString escaped;
    for (const QChar c : value) {
      // With } as the closing character, a}b becomes a\}b.
      if (c == close || c == '\\') escaped += '\\';
      escaped += c;
    }
    return open + name + '=' + escaped + close;
  };
  QStringList parts{braced(QStringLiteral("PRJPATH"), path_)};
  for (const auto& [name, value] : settings_) parts << braced(name, value);
  return PString(parts.join(','));
}
