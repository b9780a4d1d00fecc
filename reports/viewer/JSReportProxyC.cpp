/*
 * Turns the calls of report pages into actions of the catalog host, by two routes. The folder and
 * catalog slots look up a node in the catalog index and select it within the running process,
 * while the part and comparison slots drive the host through dispatch objects. A classification
 * and class id are first turned into a node or a data path, and the action is dropped when that
 * fails. The bridge itself keeps only the tree group; the compared parts are held by the host
 * between calls.
 */
#include "viewer/JSReportProxyC.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "geomcore/FileTreeGroup.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/IndexTreeNodeC.h"
#include "geomcore/MidentClass.h"
#include "items/catalogNodes.h"
#include "quilcore/PPathName.h"
#include "quilgui/PApplication.h"

namespace {

// The tree views are the catalog host's own: elsewhere the folder and catalog slots do nothing.
bool insideCatalogHost() { return QCoreApplication::applicationName() == QLatin1String("Zentrova"); }

// The host's part comparison: the running application's, else a new application's.
mzIDispatchC partComparison() {
  // Taking the running application first lets separate calls reach the same comparison, so that
  // parts added by one slot can be shown or cleared by another.
  mzIDispatchC application = mzIDispatchC::getActiveObject("zentrova.application", 0);
  if (!application.isValid()) application = mzIDispatchC::createObject("zentrova.application");
  return application.getProperty(mzComStringC("ViewPartCompare")).toDispatch();
}

// The decimal text of an identifier setting.
PString decimal(int value) { return PString(QString("%1").arg(value, 0, 10, QLatin1Char(' '))); }

// The schemes a page may hand to the desktop: the web and mail; never local files or programs.
bool openableLink(const QUrl& url) {
  const QString scheme = url.scheme();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                           scheme == QLatin1String("mailto"));
}

}  // namespace

JSReportProxyC::JSReportProxyC(QObject* parent) : QObject(parent) {}

PString JSReportProxyC::makeLineSettings(int lineId, int lineSubId) {
  QString settings;
  if (lineId > 0) settings += "{LINEID=" + PString::Integer2String(lineId).toQString() + "},";
  if (lineSubId > 0) settings += "{LINESUBID=" + PString::Integer2String(lineSubId).toQString() + "},";
  return PString(settings);
}

PString JSReportProxyC::resolvePartPath(const QString& classification, const QString& classId) {
  const IndexTreeNodeListC nodes = IndexTreeC::instance()->findNodesByClassId(classification, classId);
  if (nodes.isEmpty()) return PPathName::MergeDirAndFile(classification, classId, false);
  return PPathName(nodes.first()->getResolvedDataPath()).native();
}

// Accepts the null of a failed lookup, in which case the host's command is not run either.
void JSReportProxyC::showInCatalogTree(IndexTreeNodeC* node) {
  if (!node) return;
  QuilApp()->executeCommand("ViewIndextree");
  if (treeGroup_)
    treeGroup_->SelectNodeOnAllTreeViews(PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemC(node)));
}

void JSReportProxyC::openDirectory(const QString& classification, const QString& classId) {
  if (!insideCatalogHost()) return;
  showInCatalogTree(catalogNodeOf(classification, classId));
}

void JSReportProxyC::openCatalog(const QString& catalog) {
  if (!insideCatalogHost()) return;
  showInCatalogTree(IndexTreeC::instance()->findNode(catalog, IndexTreeC::searchByClassTreeName));
}

void JSReportProxyC::openPart(const QString& classification, const QString& classId, int lineId,
                              int lineSubId) {
  mzIDispatchC proxy = mzIDispatchC::createObject("quilcomproxy.quilcomproxy");
  if (!proxy.isValid()) return;
  // The proxy is asked for the application first; a new one is created only when it has none to
  // give.
  mzIDispatchC application = proxy.getObject(mzComStringC("zentrova.application"));
  if (!application.isValid()) application = mzIDispatchC::createObject("zentrova.application");
  IndexTreeNodeC* node = catalogNodeOf(classification, classId);
  // Opening needs a catalog node: unlike resolvePartPath, there is no fallback to a folder and
  // file name.
  if (!node) return;
  MidentClass ident;
  ident.SetPrjPath(PPathName(node->getResolvedDataPath()).native());
  // Only -1 means no line here; an id of 0 is written, whereas makeLineSettings drops it.
  if (lineId != -1) ident.SetSetting("LINEID", decimal(lineId));
  if (lineSubId != -1) ident.SetSetting("LINESUBID", decimal(lineSubId));
  (void)application.invokeWithArgs(
      mzComStringC("OpenProjectFileByMident"),
      mzComArguments(mzComStringFromQString(ident.MakeIdent('{', '}').toQString())));
}

void JSReportProxyC::comparePart(const QString& pClassification, const QString& pClassId, int pLineId,
                                 int pLineSubId, const QString& classification, const QString& classId,
                                 int lineId, int lineSubId) {
  mzIDispatchC comparison = partComparison();
  // Both paths are resolved before anything is loaded, so a part without a path leaves the host's
  // comparison as it was.
  const PString first = resolvePartPath(pClassification, pClassId);
  if (first.toQString().isEmpty()) return;
  const PString second = resolvePartPath(classification, classId);
  if (second.toQString().isEmpty()) return;
  mzComVariantArrayC arguments;
  arguments.append(mzComStringFromQString(first.toQString()));
  arguments.append(mzComStringFromQString(makeLineSettings(pLineId, pLineSubId).toQString()));
  (void)comparison.invokeWithArgs(mzComStringC("LoadFirstPart"), arguments);
  // The array is reused; without clearing it the second call would pass four arguments instead of
  // two.
  arguments.clear();
  arguments.append(mzComStringFromQString(second.toQString()));
  arguments.append(mzComStringFromQString(makeLineSettings(lineId, lineSubId).toQString()));
  (void)comparison.invokeWithArgs(mzComStringC("LoadSecondPart"), arguments);
  (void)comparison.invoke(mzComStringC("ShowComparePage"));
}

void JSReportProxyC::addComparePart(const QString& classification, const QString& classId, int lineId,
                                    int lineSubId) {
  // The ids go to the host as numbers and unfiltered, 0 and -1 included, not as the settings text
  // that comparePart builds.
  mzIDispatchC comparison = partComparison();
  const PString path = resolvePartPath(classification, classId);
  if (path.toQString().isEmpty()) return;
  (void)comparison.invokeWithArgs(
      mzComStringC("AddComparePart"),
      mzComArguments(mzComStringFromQString(path.toQString()), lineId, lineSubId));
}

// Showing is separate from adding, so a page can add several parts and then show them together.
void JSReportProxyC::showPartCompare() { (void)partComparison().invoke(mzComStringC("ShowComparePage")); }

void JSReportProxyC::clearCompareParts() { (void)partComparison().invoke(mzComStringC("Clear")); }

void JSReportProxyC::openExternalLink(const QString& link) {
  const QUrl url(link);
  if (openableLink(url)) QDesktopServices::openUrl(url);
}
