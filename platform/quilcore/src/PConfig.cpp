#include "quilcore/PConfig.h"

#include <QFile>

#include "configtext/configText.h"

bool PConfigValue::GetBool() const {
  const QString text = text_.toQString().trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  bool ok = false;
  const double number = text.toDouble(&ok);
  return ok && number != 0.0;
}

double PConfigValue::GetDouble() const {
  bool ok = false;
  const double number = text_.toQString().trimmed().toDouble(&ok);
  return ok ? number : 0.0;
}

PConfig::PConfig(const PString& path, bool read) {
  if (!read) return;
  QFile file(path.toQString());
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return;
  lines_ = configLines(bytes.toStdString());
}

PConfigValue PConfig::operator()(const PString& key, const PString& block,
                                 const PString& defaultValue) const {
  std::string value;
  if (!configFindEntry(lines_, block.toQString().toStdString(), key.toQString().toStdString(), value))
    return PConfigValue(defaultValue);
  return PConfigValue(PString(QString::fromStdString(value)));
}
