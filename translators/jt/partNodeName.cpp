/*
 * Builds a part's node name in three steps: cut, prefix, replace.
 */
#include "translators/jt/partNodeName.h"

#include <QRegularExpression>

namespace {
constexpr int kNameLength = 16;
}

QString makePartNodeName(const QString& name) {
  QString cut = name.left(kNameLength);
  // A high surrogate in last place has lost its partner to the cut.
  if (cut.size() == kNameLength && cut.at(kNameLength - 1).isHighSurrogate()) cut.chop(1);
  // The pattern's backslash only escapes the slash.
  static const QRegularExpression forbidden(QStringLiteral("[\\/:?<>|]"));
  QString nodeName = QStringLiteral("_") + cut;
  // "Flange: M8 <left>|x" is cut to "Flange: M8 <left" and becomes "_Flange_ M8 _left".
  return nodeName.replace(forbidden, QStringLiteral("_"));
}

QString makePartNodeName(const FEMeshPartC& part) { return makePartNodeName(part.GetName().toQString()); }
