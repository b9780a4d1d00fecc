// The host's group of catalog tree views: a selection made through it is made on every view of
// the group and journaled.
#pragma once

#include <QList>
#include <QStringList>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/geomcoreGuiExport.h"
#include "quilcore/PRefObject.h"

class FileTreeSelectFolderWidget;

class QUILGEOMCOREGUI_CLASS FileTreeGroup {
 public:
  // A view of the group; not owned, it stays in the group until removed.
  void addTreeView(FileTreeSelectFolderWidget* view);
  void removeTreeView(FileTreeSelectFolderWidget* view);

  // Selects the item's node, by its tree path (33, 1), on every view; a null item selects nothing
  // and is journaled as "".
  void SelectNodeOnAllTreeViews(const PRefPtr<IndexTreeDisplayItemI>& item);

  // The tree paths selected through every group since the last call, in order; empties the journal.
  static QStringList takeSelections();

 private:
  QList<FileTreeSelectFolderWidget*> views_;
};
