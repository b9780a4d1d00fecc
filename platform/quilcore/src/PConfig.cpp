/*
 * Loads a configuration file into lines held in memory, looks up and edits entries in blocks of
 * those lines, and writes them back on request. The config text helpers work on the lines; the
 * methods here convert strings for them. Edits stay in memory until WriteConfigFile is called.
 * PConfigCache hands callers of one path the same object until the file's time or size changes, so
 * they see each other's edits.
 */
#include "quilcore/PConfig.h"

#include <QFile>
#include <QFileInfo>

#include "configtext/configText.h"
#include "quilcore/PPathName.h"

// Surrounding blanks and case do not matter: " TRUE " and "0.5" are true, while "0", "yes" and an
// empty text are false.
bool PConfigValue::GetBool() const {
  const QString text = text_.toQString().trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  bool ok = false;
  const double number = text.toDouble(&ok);
  return ok && number != 0.0;
}

// Numbers are read in the C locale, so "1.5" gives 1.5 but "1,5" gives 0.0. The caller cannot tell
// such a failure from a stored zero.
double PConfigValue::GetDouble() const {
  bool ok = false;
  const double number = text_.toQString().trimmed().toDouble(&ok);
  return ok ? number : 0.0;
}

namespace {

// One line of the file: line breaks become blanks.
std::string oneLine(const PString& text) {
  // Without this, a line break inside a key or value would split the entry in two when the file is
  // written. "a\r\nb" becomes "a", two blanks, "b".
  std::string line = text.toQString().toStdString();
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

PString textOf(const std::string& text) { return PString(QString::fromStdString(text)); }

}  // namespace

PConfigVal::PConfigVal(PConfig& config, const PString& key, const PString& block, const PString& defaultValue)
    : config_(config), key_(key), block_(block), default_(defaultValue) {}

PString PConfigVal::GetValue() const { return config_.getItemValue(key_, block_, default_); }

void PConfigVal::SetValue(const PString& value) { config_.setItemValue(key_, block_, value); }

PConfig::PConfig(const PString& path, bool read) : path_(path) {
  // An unread, missing or unreadable file all leave the same empty configuration, with no sign to
  // the caller.
  if (!read) return;
  QFile file(path.toQString());
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  // readAll also returns what it got before an error, so a partly read file is dropped here.
  if (file.error() != QFileDevice::NoError) return;
  lines_ = configLines(bytes.toStdString());
}

PConfig::~PConfig() = default;

PConfigValue PConfig::operator()(const PString& key, const PString& block,
                                 const PString& defaultValue) const {
  std::string value;
  if (!configFindEntry(lines_, block.toQString().toStdString(), key.toQString().toStdString(), value))
    return PConfigValue(defaultValue);
  return PConfigValue(PString(QString::fromStdString(value)));
}

PString PConfig::getItemValue(const PString& key, const PString& block, const PString& defaultValue) const {
  std::string value;
  if (!configFindEntry(lines_, oneLine(block), oneLine(key), value)) return defaultValue;
  return textOf(value);
}

PConfigVal PConfig::Item(const PString& key, const PString& block, const PString& defaultValue) {
  return PConfigVal(*this, key, block, defaultValue);
}

void PConfig::setItemValue(const PString& key, const PString& block, const PString& value) {
  configSetEntry(lines_, oneLine(block), oneLine(key), oneLine(value));
}

int PConfig::GetNumberedKeyValues(const PString& key, const PString& block, PStringList& values,
                                  int count) const {
  values.clear();
  // A negative count means no limit in practice: each entry takes a line, so there cannot be more
  // entries than lines.
  const size_t most = count < 0 ? lines_.size() : static_cast<size_t>(count);
  for (const std::string_view value : configNumberedValues(lines_, oneLine(block), oneLine(key), most))
    values.append(PString(QString::fromUtf8(value.data(), static_cast<int>(value.size()))));
  return values.size();
}

void PConfig::SetNumberedKeyValues(const PString& key, const PString& block, const PStringList& values,
                                   int count) {
  const std::string section = oneLine(block);
  // Every number the block holds for the key goes, also beyond a gap.
  const std::string prefix = configLowered(oneLine(key)) + ".";
  // The name must be the lowered prefix, in any case, followed by digits alone. For the key "File"
  // this removes "File.1" and "FILE.12" but keeps "File.", "File.1a" and "Files.1".
  configRemoveEntries(lines_, section, [&prefix](const std::string& name) {
    if (name.size() <= prefix.size()) return false;
    for (size_t k = 0; k < name.size(); ++k) {
      const char c = name[k];
      if (k >= prefix.size() ? c < '0' || c > '9' : (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != prefix[k])
        return false;
    }
    return true;
  });
  // A negative count stores the whole list. With three values and a count of 2, the entries ".1"
  // and ".2" are written; a count of 0 only removes the old ones.
  const int n = count < 0 ? values.size() : std::min(count, static_cast<int>(values.size()));
  const std::string name = oneLine(key) + ".";
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) entries.emplace_back(name + std::to_string(i + 1), oneLine(values.at(i)));
  // Every line the new list could set went above, unless the key starts with a blank, which the
  // entries' keys lose.
  if (!name.empty() && name[0] != ' ' && name[0] != '\t')
    configAppendEntries(lines_, section, entries);
  else
    configSetEntries(lines_, section, entries);
}

bool PConfig::RemoveBlock(const PString& block) { return configRemoveSection(lines_, oneLine(block)); }

bool PConfig::HasBlock(const PString& block) const { return configHasSection(lines_, oneLine(block)); }

bool PConfig::WriteConfigFile() {
  const std::string path = path_.toQString().toStdString();
  if (path.empty()) return false;
  size_t size = 0;
  // One more per line for its line feed: "[A]" and "x=1" need 4 + 4 = 8 bytes.
  for (const std::string& line : lines_) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines_) text.append(line).append(1, '\n');
  return configWriteFile(path, text, nullptr, 0666);
}

PConfigCache& PConfigCache::getGlobalCache() {
  static PConfigCache cache;
  return cache;
}

PRefPtr<PConfig> PConfigCache::getConfig(const PString& path) {
  const QString name = path.toQString();
  const QFileInfo info(name);
  // Time and size are taken before the file is read. If it changes in between, the entry keeps the
  // older stamp and the next call reads the file again.
  const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
  const qint64 size = info.exists() ? info.size() : -1;
  // Held during the load as well, so that two threads asking for one path do not both read it.
  QMutexLocker guard(&mutex_);
  entryS& entry = entries_[name];
  if (entry.config.isNull() || entry.modified != modified || entry.size != size) {
    // Callers that hold the earlier object keep it, along with edits they have not written; only
    // later calls get the new one.
    entry.config = PRefPtr<PConfig>(new PConfig(path, true));
    entry.modified = modified;
    entry.size = size;
  }
  return entry.config;
}

PRefPtr<PConfig> PConfigService::getConfig(int type, const PString& name) {
  // Any type but 0 gives an empty handle, which the caller must check for.
  if (type != 0) return PRefPtr<PConfig>();
  const PString path = PPathName::MergeDirAndFile(PString("$TAVORIN_USER").resolved(),
                                                  PString(name.toQString() + QStringLiteral(".cfg")));
  return PConfigCache::getGlobalCache().getConfig(path);
}
