// The script bridge of the report pages: the viewer adds it to the script window object of every
// frame as "zentrova", and the pages' links and buttons call its slots by name to show a part's
// folder or a catalog in the host's catalog tree, open a part, fill and show the host's part
// comparison, and open web and mail links. Runs on the GUI thread; every call is synchronous.
//
// Host objects are fetched anew on every call and released at its end. A missing host object
// never raises: the dispatch client answers empty and leaves "Empty Object" in the calling
// thread's last error, so the call simply has no effect.
#pragma once

#include <QObject>
#include <QString>

#include "quilcore/PString.h"

class FileTreeGroup;
class IndexTreeNodeC;

class JSReportProxyC : public QObject {
  Q_OBJECT
 public:
  // The parent (the viewer's web view) owns the bridge.
  explicit JSReportProxyC(QObject* parent);

  // The viewer's tree group (not owned; it outlives the bridge), or null when the viewer has
  // none: then the folder and catalog slots run the host's command and select nothing.
  void setFileTreeGroup(FileTreeGroup* group) { treeGroup_ = group; }

  // The line settings of the comparison: "{LINEID=n}," for a line id above 0, then
  // "{LINESUBID=n}," for a sub-line id above 0; empty otherwise.
  static PString makeLineSettings(int lineId, int lineSubId);
  // The data path of the first catalog node of the classification and class id; without one the
  // folder (classification) and file name (class id) of a file result merged. Empty when neither
  // gives a path.
  static PString resolvePartPath(const QString& classification, const QString& classId);

  // The slots' order and parameter names are those the pages call; none answers a value.
 public slots:
  // Shows the part's node in the host's catalog tree (only inside the catalog host).
  void openDirectory(const QString& classification, const QString& classId);
  // Shows the catalog of a class tree name in the host's catalog tree (only inside the host).
  void openCatalog(const QString& catalog);
  // Opens the part in the host; a line id or sub-line id of -1 is left out of its identifier.
  void openPart(const QString& classification, const QString& classId, int lineId, int lineSubId);
  // Loads both parts into the host's part comparison and shows it.
  void comparePart(const QString& pClassification, const QString& pClassId, int pLineId, int pLineSubId,
                   const QString& classification, const QString& classId, int lineId, int lineSubId);
  // Adds the part to the host's part comparison without showing it.
  void addComparePart(const QString& classification, const QString& classId, int lineId, int lineSubId);
  void showPartCompare();
  void clearCompareParts();
  // Hands a web or mail link ("http", "https", "mailto") to the desktop; any other scheme (local
  // files and programs, scripts) is ignored.
  void openExternalLink(const QString& link);

 private:
  // Inside the catalog host: runs its command that shows the catalog tree, then selects the node
  // on every view of the tree group when there is one.
  void showInCatalogTree(IndexTreeNodeC* node);

  FileTreeGroup* treeGroup_ = nullptr;
};
