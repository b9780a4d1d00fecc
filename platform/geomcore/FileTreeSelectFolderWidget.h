// The catalog tree of the options dialogs: the catalog index shown in a QTreeView, its entries
// chosen one or many at a time. The widget lives as a child of the view it is made on.
#pragma once

#include <QList>
#include <QObject>
#include <QRegExp>
#include <QStringList>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/geomcoreGuiExport.h"
#include "quilcore/PRefObject.h"

class IndexTreeC;
class IndexTreeNodeC;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

class QUILGEOMCOREGUI_CLASS FileTreeSelectFolderWidget : public QObject {
 public:
  explicit FileTreeSelectFolderWidget(QTreeView* view);
  ~FileTreeSelectFolderWidget() override;

  // Many entries at a time (extended selection) or one.
  void setMultiSelection(bool on);
  // Icons in the colour of the entry's kind, or in grey.
  void colorizeIcons(bool on);
  // Lists the children of an entry only when the text of its display value under key matches
  // the pattern (the top entries always): "CATEGORY|GROUP|CLASS" on key 47 lists the groups and
  // catalogs and what groups and categories hold, no folders or projects. The value under key 47,
  // the kind's number, is matched as the kind's name in capitals (ROOT, GROUP, CATALOG, CATEGORY,
  // FOLDER, PROJECT, CLASS). The last argument is taken for the callers' sake and not looked at.
  // Applies to the next setIndexTree.
  void setFilterRegExp(int key, const QString& pattern, Qt::CaseSensitivity sensitivity,
                       QRegExp::PatternSyntax syntax, bool flag);
  // On (the default): an entry that may hold others shows an expander before its children are
  // looked at; off: only one with a listed child shows one.
  void fastChildDetection(bool on);
  // On: the index's root ("cat") is the one top entry, its children below it, as in a host's tree
  // that offers the search over all catalogs; off (the default): the root's children are the top
  // entries. Applies to the next setIndexTree.
  void showRoot(bool on);
  // Shows the index's top entries (the children of its root); null empties the tree. The
  // children of an entry are listed when it is first expanded.
  void setIndexTree(IndexTreeC* tree);

  // The chosen entries in the order of the tree: an item of each entry's node, whose value
  // (33, 1) is its tree path.
  QList<PRefPtr<IndexTreeDisplayItemI>> getSelection() const;
  // Chooses the entries of the paths (base tree paths, "cat/Normteile/Schrauben", or paths below
  // their catalog, "Schrauben", the first such entry) in place of the chosen ones, expanding
  // what leads to them; a path of no listed entry is passed over.
  void setSelection(const QStringList& paths);

 private:
  QStandardItem* entryOf(IndexTreeNodeC* node) const;
  void append(QStandardItem* parent, IndexTreeNodeC* node);
  void listChildren(QStandardItem* item);
  bool listsChildren(const IndexTreeNodeC* node) const;

  QTreeView* view_;
  QStandardItemModel* model_;
  IndexTreeC* tree_ = nullptr;
  bool colorize_ = false;
  bool fast_ = true;
  bool showRoot_ = false;
  int filterKey_ = -1;
  QRegExp filter_;
};
