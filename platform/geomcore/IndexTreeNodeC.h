// One node of the catalog index: the "cat" root, a group, a catalog, a category, a folder or a
// project (a part), with the fields its fixture gives (CATALOG.md). Nodes belong to their
// IndexTreeC, which holds a reference to each; a node a caller keeps outlives the index, but
// its parent and children do not.
#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "geomcore/PrjClass.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/PRefObject.h"

class IndexTreeC;
class IndexTreeNodeListC;
class QuilTab;

class QUILGEOMCORE_CLASS IndexTreeNodeC : public PRefObject {
 public:
  // The kinds of node; the display value 47 of a node's item is the kind's number.
  enum KindE {
    kindRoot = 0,
    kindGroup = 1,
    kindCatalog = 2,
    kindCategory = 3,
    kindFolder = 4,
    kindProject = 5,
    kindClass = 6  // a class of a class system's settings, outside the tree
  };

  IndexTreeNodeC(const IndexTreeNodeC&) = delete;
  IndexTreeNodeC& operator=(const IndexTreeNodeC&) = delete;

  KindE getKind() const { return kind_; }
  bool isValid() const { return true; }
  // Every node but a project holds other nodes.
  bool isDir() const { return kind_ != kindProject; }
  bool isPrj() const { return kind_ == kindProject; }
  bool isGroup() const { return kind_ == kindGroup; }
  bool isCategory() const { return kind_ == kindCategory; }
  bool isCatalogRoot() const { return kind_ == kindCatalog; }
  // A project the fixture hides is invisible; every other node is visible.
  bool isVisible() const { return visible_; }

  // The children in fixture order.
  const IndexTreeNodeListC& getChilds() const;
  // The parent; null for the root.
  IndexTreeNodeC* getParent() const { return parent_; }

  // The node's own name, the last step of its tree path.
  const QString& getName() const { return name_; }
  // The classification of the node's catalog; empty above a catalog.
  const QString& getClassification() const { return classification_; }
  // The node's id within its classification: its given class id, else its path below its catalog.
  const QString& getClassId() const { return classId_; }
  // The category name of the node's catalog ("cat" when the fixture gives none); empty above one.
  const QString& getCategoryName() const { return categoryName_; }
  // The class tree name of the node's catalog (its name when the fixture gives none).
  const QString& getClassTreeName() const { return classTreeName_; }
  // The short description in a language ("de", "en", ...); empty when it has none in it.
  QString getShortDesc(const QString& language) const;
  // Every (language, description) pair in fixture order.
  const std::vector<std::pair<QString, QString>>& getDescriptions() const { return descriptions_; }

  // The names from the root to the node, joined by "/": "cat/Normteile/Schrauben".
  const QString& getBaseTreePath() const { return basePath_; }
  // The path below the node's catalog ("" for the catalog itself and above it).
  const QString& getRelTreePath() const { return relPath_; }
  // The node's data folder or file, resolved against the fixture's folder; empty without one.
  const QString& getResolvedDataPath() const { return dataPath_; }
  // The data path as the fixture gives it, relative to the catalog's data (the fixture's folder);
  // empty without one.
  const QString& getRelDataPath() const { return relDataPath_; }
  // The folder of the resolved data path (the path itself for a node that is no project).
  QString getResolvedDirectory() const;
  // The preview image, resolved against the fixture's folder; empty without one.
  const QString& getPreviewPath() const { return previewPath_; }
  // The preview image of a line of the node (line id and sub-id): the fixture gives one preview
  // per node, which stands for its lines too.
  const QString& getPreviewPath(int /*lineId*/, int /*lineIdLow*/) const { return previewPath_; }
  // The path of the project's part table, resolved like the data path; empty without one.
  const QString& getQuilTabPath() const { return quilTab_; }
  // The project's part table, read on first use and kept by the node; null without a path. A
  // table file that is refused gives a table that is not valid (QuilTab::IsValid).
  QuilTab* getQuilTab() const;
  // The node's classification data (PRJCLASS); null without.
  PRefPtr<PrjClass> getPrjClass() const { return prjClass_; }
  // The ERP state number (any node may have one); 0 without one.
  int getErpState() const { return erpState_; }

  // What a user may do with a node or its display item (isActionAllowed); the catalog of the
  // fixture is read-only and allows none of them.
  enum AllowedAction { actionRename = 0, actionDelete = 1, actionCopy = 2 };

 private:
  friend class IndexTreeC;
  friend class catalogReaderC;
  friend class IndexTreeClassSystemSettingsC;
  IndexTreeNodeC();
  ~IndexTreeNodeC() override;

  KindE kind_ = kindRoot;
  bool visible_ = true;
  IndexTreeNodeC* parent_ = nullptr;
  IndexTreeNodeListC* children_;
  QString name_, classification_, classId_, categoryName_, classTreeName_;
  std::vector<std::pair<QString, QString>> descriptions_;
  QString basePath_, relPath_, relDataPath_, dataPath_, previewPath_, quilTab_;
  PRefPtr<PrjClass> prjClass_;
  int erpState_ = 0;
  mutable std::once_flag tableRead_;
  mutable std::unique_ptr<QuilTab> table_;
};
