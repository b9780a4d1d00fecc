#include "quilcore/PPathName.h"

#include <unistd.h>

namespace {

// The position of the last separator, -1 when there is none.
int lastSeparator(const QString& path) { return path.lastIndexOf(QLatin1Char('/')); }

}  // namespace

PPathName::PPathName(const PString& path) {
  QString text = path.toQString();
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  path_ = PString(text);
}

PPathName PPathName::GetPath() const {
  const QString text = path_.toQString();
  const int at = lastSeparator(text);
  if (at < 0) return PPathName();
  return PPathName(PString(at == 0 ? QStringLiteral("/") : text.left(at)));
}

PPathName PPathName::GetName() const {
  const QString text = path_.toQString();
  return PPathName(PString(text.mid(lastSeparator(text) + 1)));
}

void PPathName::ReplaceExtension(const PString& extension) {
  QString text = path_.toQString();
  const int nameStart = lastSeparator(text) + 1;
  const int dot = text.lastIndexOf(QLatin1Char('.'));
  if (dot > nameStart) text.truncate(dot);
  if (!extension.toQString().isEmpty()) text += QLatin1Char('.') + extension.toQString();
  path_ = PString(text);
}

bool PPathName::unlink() const {
  const QByteArray name = path_.toQString().toUtf8();
  return !name.isEmpty() && ::unlink(name.constData()) == 0;
}
