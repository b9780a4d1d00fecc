// The per-user report store: "reports.cfg" through the core's configuration class and one folder
// per report below its class folder.
#include <QDir>
#include <QFileInfo>

#include <limits>

#include "manager/ReportManagerCPrivate.h"
#include "manager/reportFolders.h"
#include "quilcore/PConfig.h"
#include "quilcore/PPathName.h"

namespace {

const PString settingsBlock("ReportManagerSettings");
const PString lastIndexKey("LastIndex");
const PString nameKey("Name");
const PString pathKey("Path");
const PString indexPathKey("IndexPath");

QString joined(const QString& folder, const QString& name) {
  return PPathName::MergeDirAndFile(folder, name).toQString();
}

// An entry of that name, also a symbolic link that leads nowhere.
bool hasEntry(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// The three numbered lists of a class block; position i of the three is one report.
struct listsS {
  PStringList names;
  PStringList paths;
  PStringList indexPaths;

  bool agree() const { return names.size() == paths.size() && paths.size() == indexPaths.size(); }
  void removeAt(int at) {
    for (PStringList* list : {&names, &paths, &indexPaths})
      if (at < list->size()) list->removeAt(at);
  }
};

listsS readLists(const PConfig& config, const PString& classId) {
  listsS lists;
  config.GetNumberedKeyValues(nameKey, classId, lists.names, -1);
  config.GetNumberedKeyValues(pathKey, classId, lists.paths, -1);
  config.GetNumberedKeyValues(indexPathKey, classId, lists.indexPaths, -1);
  return lists;
}

// Appends the value to the numbered list of the class block, which holds the list's values: the
// next number is set alone. A number right beyond it (left by an edit of the file, past a gap)
// would join the list, so then the whole list is written, which drops every other number.
void appendToList(PConfig& config, const PString& key, const PString& classId, PStringList& list,
                  const PString& value) {
  list.append(value);
  const auto numbered = [&key](int number) {
    return PString(key.toQString() + '.' + QString::number(number));
  };
  // No value read from the file holds a line break.
  const PString missing("\n");
  if (config.getItemValue(numbered(list.size() + 1), classId, missing) != missing)
    config.SetNumberedKeyValues(key, classId, list, -1);
  else
    config.setItemValue(numbered(list.size()), classId, value);
}

void writeLists(PConfig& config, const PString& classId, const listsS& lists) {
  config.SetNumberedKeyValues(nameKey, classId, lists.names, -1);
  config.SetNumberedKeyValues(pathKey, classId, lists.paths, -1);
  config.SetNumberedKeyValues(indexPathKey, classId, lists.indexPaths, -1);
}

}  // namespace

QString ReportManagerCPrivate::safeFolderName(const QString& name) {
  QString safe;
  for (const uint c : name.toUcs4()) {
    const bool kept = QChar::isLetterOrNumber(c) || c == ' ' || c == '_' || c == '-' || c == '(' || c == ')';
    if (kept)
      safe += QString::fromUcs4(&c, 1);
    else
      safe += QLatin1Char('_');
  }
  while (safe.endsWith(QLatin1Char(' '))) safe.chop(1);
  return safe;
}

bool ReportManagerCPrivate::isReportFolder(const QString& classFolder, const QString& path) {
  if (!isPlainFileName(path)) return false;
  const QString entry = joined(classFolder, path);
  if (!hasEntry(entry)) return true;
  // A link may lead anywhere: what it resolves to must lie inside the class folder.
  const QString resolved = QFileInfo(entry).canonicalFilePath();
  const QString folder = QFileInfo(classFolder).canonicalFilePath();
  return !resolved.isEmpty() && !folder.isEmpty() && resolved.startsWith(folder + '/');
}

bool ReportManagerCPrivate::addReport(const PString& classId, ReportDescriptor& descriptor) {
  const QString base = owner()->getBasePath().toQString();
  const QString classFolder = joined(base, classId.toQString());
  if (!hasEntry(base)) (void)QDir().mkdir(base);
  if (!hasEntry(classFolder)) (void)QDir().mkdir(classFolder);
  if (!QFileInfo(classFolder).isDir()) return false;

  // The configuration path, without resolving the user folder once more.
  PConfig config(PPathName::MergeDirAndFile(base, "reports.cfg"), true);
  listsS lists = readLists(config, classId);
  bool known = false;
  qlonglong number = config.getItemValue(lastIndexKey, settingsBlock, "").toQString().toLongLong(&known);
  // A number the file gives that cannot be counted on from (negative, or the largest there is)
  // starts the count anew; folders that exist are skipped below.
  if (!known || number < 0 || number == std::numeric_limits<qlonglong>::max()) number = 0;

  // The first free running number; numbers whose folder exists are skipped.
  const QString safe = safeFolderName(descriptor.name.toQString());
  QString folder;
  do {
    folder = QString::number(++number) + QLatin1Char('_') + safe;
  } while (hasEntry(joined(classFolder, folder)));
  if (!QDir(classFolder).mkdir(folder)) return false;

  appendToList(config, nameKey, classId, lists.names, descriptor.name);
  appendToList(config, pathKey, classId, lists.paths, folder);
  appendToList(config, indexPathKey, classId, lists.indexPaths, descriptor.indexPath);
  config.setItemValue(lastIndexKey, settingsBlock, QString::number(number));
  if (!config.WriteConfigFile()) {
    // Not recorded: the new, empty folder goes again.
    (void)QDir(classFolder).rmdir(folder);
    return false;
  }
  descriptor.path = folder;
  return true;
}

bool ReportManagerCPrivate::deleteReport(const PString& classId, const PString& path) {
  const PString configPath = owner()->getConfigPath();
  if (!QFileInfo::exists(configPath.toQString())) return false;
  PConfig config(configPath, true);
  listsS lists = readLists(config, classId);
  const int at = lists.paths.indexOf(path);
  // Only a folder the store lists is deleted, never one named by any other path.
  if (at < 0) return true;
  lists.removeAt(at);
  // The whole block is written anew, so that no numbered key of the last position stays.
  config.RemoveBlock(classId);
  writeLists(config, classId, lists);
  // The entry stays when the file cannot be written, and so does its folder.
  if (!config.WriteConfigFile()) return false;
  const QString folder = owner()->getGlobalPath(classId, path).toQString();
  if (!folder.isEmpty()) (void)removeDirectory(QDir(folder));
  return true;
}

QList<ReportDescriptor> ReportManagerCPrivate::reports(const PString& classId) const {
  const PString configPath = owner()->getConfigPath();
  if (!QFileInfo::exists(configPath.toQString())) return {};
  const listsS lists = readLists(PConfig(configPath, true), classId);
  if (!lists.agree()) return {};
  QList<ReportDescriptor> found;
  for (int i = 0; i < lists.paths.size(); ++i) {
    ReportDescriptor descriptor(classId);
    descriptor.path = lists.paths.at(i);
    descriptor.name = lists.names.at(i);
    descriptor.indexPath = lists.indexPaths.at(i);
    found.append(descriptor);
  }
  return found;
}

QList<ReportDescriptor> ReportManagerCPrivate::reports(const PString& classId, keyE key,
                                                       const PString& value) const {
  QList<ReportDescriptor> found = reports(classId);
  const auto field = [key](const ReportDescriptor& d) -> const PString& {
    return key == keyE::name ? d.name : key == keyE::path ? d.path : d.indexPath;
  };
  found.erase(std::remove_if(found.begin(), found.end(),
                             [&](const ReportDescriptor& d) { return field(d) != value; }),
              found.end());
  return found;
}

ReportDescriptor::ReportDescriptor(const PString& reportClass) : reportClass(reportClass) {}

QDateTime ReportDescriptor::getCreationDate() const {
  ReportManagerC manager;
  const QString folder = manager.getGlobalPath(reportClass, path).toQString();
  if (folder.isEmpty()) return {};
  const QFileInfo page(joined(folder, QStringLiteral("index.html")));
  if (!page.isFile()) return {};
  // File systems that keep no birth time give the time the file's entry last changed.
  return page.birthTime().isValid() ? page.birthTime() : page.metadataChangeTime();
}
