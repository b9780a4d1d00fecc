// The display items of the catalog: the interface, its base with the common answers, the item of
// an index node, the item of a part table line, the custom item that holds its own children and
// values, and the item list. Values are read under DisplayIndexC keys; an item answers
//   4 its description, 47 its node kind, 48 / 49 its line id and sub-id,
//   (18, 1) its preview path, (18, 2) its icon, (33, 1) its search location (its tree path).
// Display values set with setDisplayValue come first; they are the item's own.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <utility>
#include <vector>

#include "geomcore/DisplayIndexC.h"
#include "geomcore/IndexTreeNodeC.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class IndexTreeDisplayItemListC;

class QUILGEOMCORE_CLASS IndexTreeDisplayItemI : public PRefObject {
 public:
  // childsClasses: the classes below a class system's node (the country list asks for them);
  // every child, as childsAll.
  enum ChildVisiblity { childsVisibleOnly = 0, childsAll = 1, childsClasses = 2 };
  enum LineVisiblity { linesVisibleOnly = 0, linesAll = 1 };
  enum VisibleFlag { flagVisible = 0, flagInvisible = 1 };

  // Slots 1 and 2 (addRef, release) are PRefObject's.
  virtual bool compareTo(const PRefPtr<IndexTreeDisplayItemI>& other) const = 0;
  virtual QVariant getValue(const PRefPtr<DisplayIndexC>& index) const = 0;
  virtual void setValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) = 0;
  virtual void setDisplayValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) = 0;
  virtual void clearDisplayValue(const PRefPtr<DisplayIndexC>& index) = 0;
  virtual QVariant getDisplayValue(const PRefPtr<DisplayIndexC>& index) const = 0;
  virtual PRefPtr<IndexTreeNodeC> getNode() const = 0;
  virtual void setParent(const PRefPtr<IndexTreeDisplayItemI>& parent) = 0;
  virtual PRefPtr<IndexTreeDisplayItemI> getParent() const = 0;
  virtual PRefPtr<IndexTreeDisplayItemI> findChild(const PString& name) const = 0;
  virtual PRefPtr<IndexTreeDisplayItemListC> getChildList(ChildVisiblity visibility) const = 0;
  virtual PRefPtr<IndexTreeDisplayItemListC> getLineList(LineVisiblity visibility, bool create) const = 0;
  virtual void storeValuesInNode(const PRefPtr<IndexTreeNodeC>& node, bool all) const = 0;
  virtual void reset() = 0;
  virtual bool isDir() const = 0;
  virtual bool isPrj() const = 0;
  virtual bool isBackItem() const = 0;
  virtual bool isLine() const = 0;
  virtual bool isVisible() const = 0;
  virtual bool hasChilds() const = 0;
  virtual bool isFavourRoot() const = 0;
  virtual bool isCatalog() const = 0;
  virtual bool isClass() const = 0;
  virtual bool isClassRoot() const = 0;
  virtual bool isGray() const = 0;
  virtual bool isSoftLink() const = 0;
  virtual bool allowRename() const = 0;
  virtual unsigned int getHistoryTime() const = 0;
  virtual int getColorNumber() const = 0;
  virtual int getErpState() const = 0;
  virtual int getLineId() const = 0;
  virtual int getLineIdLow() const = 0;
  virtual PString getName() const = 0;
  virtual PString getRelPath() const = 0;
  virtual PString getResolvedPath() const = 0;
  virtual PString getPrjTyp() const = 0;
  virtual PString getAssTyp() const = 0;
  virtual PString getClassificationName() const = 0;
  virtual PString getCategoryName() const = 0;
  virtual PString getKatalogName() const = 0;
  virtual PString getClassId() const = 0;
  virtual PString getDate() const = 0;
  virtual bool isActionAllowed(IndexTreeNodeC::AllowedAction action) const = 0;
  virtual int countVisible(bool all) const = 0;
  virtual void setVisibleFlag(VisibleFlag flag) = 0;
  virtual QPixmap recolorImageForErp(const QPixmap& image) = 0;

 protected:
  IndexTreeDisplayItemI() = default;
};

// A list of display items (each held with a reference), in the order they were added.
class QUILGEOMCORE_CLASS IndexTreeDisplayItemListC : public PRefObject {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  // Item n; null outside the list.
  PRefPtr<IndexTreeDisplayItemI> getItem(int n) const;
  void addItem(const PRefPtr<IndexTreeDisplayItemI>& item) { items_.push_back(item); }
  // Sorts by the items' values under the key, ascending (numbers as numbers, else as texts);
  // items with equal values keep their order.
  void sort(const PRefPtr<DisplayIndexC>& key);

 private:
  std::vector<PRefPtr<IndexTreeDisplayItemI>> items_;
};

// The common answers: display values kept in the item, no node, no children, no lines.
class QUILGEOMCORE_CLASS IndexTreeDisplayItemBaseC : public IndexTreeDisplayItemI {
 public:
  bool compareTo(const PRefPtr<IndexTreeDisplayItemI>& other) const override;
  // The display value under the index, else the item's own values (ownValue).
  QVariant getValue(const PRefPtr<DisplayIndexC>& index) const override;
  void setValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) override;
  void setDisplayValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) override;
  void clearDisplayValue(const PRefPtr<DisplayIndexC>& index) override;
  QVariant getDisplayValue(const PRefPtr<DisplayIndexC>& index) const override;
  PRefPtr<IndexTreeNodeC> getNode() const override { return PRefPtr<IndexTreeNodeC>(); }
  void setParent(const PRefPtr<IndexTreeDisplayItemI>& parent) override {
    parent_ = parent.isNull() ? nullptr : parent.operator->();
  }
  PRefPtr<IndexTreeDisplayItemI> getParent() const override {
    return PRefPtr<IndexTreeDisplayItemI>(parent_);
  }
  PRefPtr<IndexTreeDisplayItemI> findChild(const PString& name) const override;
  PRefPtr<IndexTreeDisplayItemListC> getChildList(ChildVisiblity visibility) const override;
  PRefPtr<IndexTreeDisplayItemListC> getLineList(LineVisiblity, bool) const override;
  void storeValuesInNode(const PRefPtr<IndexTreeNodeC>&, bool) const override {}
  void reset() override {}
  bool isDir() const override { return false; }
  bool isPrj() const override { return false; }
  bool isBackItem() const override { return false; }
  bool isLine() const override { return false; }
  bool isVisible() const override { return visible_; }
  bool hasChilds() const override;
  bool isFavourRoot() const override { return false; }
  bool isCatalog() const override { return false; }
  bool isClass() const override { return false; }
  bool isClassRoot() const override { return false; }
  bool isGray() const override { return false; }
  bool isSoftLink() const override { return false; }
  bool allowRename() const override { return false; }
  unsigned int getHistoryTime() const override { return 0; }
  int getColorNumber() const override { return 0; }
  // The ERP state and the texts below are the node's (getNode), none without one.
  int getErpState() const override;
  // The values 48 and 49.
  int getLineId() const override;
  int getLineIdLow() const override;
  PString getName() const override;
  PString getRelPath() const override;
  PString getResolvedPath() const override;
  PString getPrjTyp() const override { return PString(); }
  PString getAssTyp() const override { return PString(); }
  PString getClassificationName() const override;
  PString getCategoryName() const override;
  PString getKatalogName() const override;
  PString getClassId() const override;
  PString getDate() const override { return PString(); }
  // The catalog is read-only: no action is allowed (IndexTreeNodeC::AllowedAction).
  bool isActionAllowed(IndexTreeNodeC::AllowedAction) const override { return false; }
  int countVisible(bool all) const override;
  void setVisibleFlag(VisibleFlag flag) override { visible_ = flag == flagVisible; }
  QPixmap recolorImageForErp(const QPixmap& image) override { return image; }

 protected:
  IndexTreeDisplayItemBaseC() = default;
  // The item's own value under a key without a display value; invalid when it has none.
  virtual QVariant ownValue(const DisplayIndexC&) const { return QVariant(); }

 private:
  // The position of the display value under a key; the count when there is none.
  int displayValueOf(const QString& key) const;

  // A few keys per item, searched in order: the three of a search result are kept in the item
  // itself, so that making one allocates nothing more.
  std::vector<std::pair<QString, QVariant>> displayValues_;
  IndexTreeDisplayItemI* parent_ = nullptr;  // not held: a parent holds its children
  bool visible_ = true;
};

// The item of an index node: its values and texts are the node's.
class QUILGEOMCORE_CLASS IndexTreeDisplayItemC : public IndexTreeDisplayItemBaseC {
 public:
  explicit IndexTreeDisplayItemC(IndexTreeNodeC* node) : node_(node) {}
  static PRefPtr<IndexTreeDisplayItemI> createFromNode(IndexTreeNodeC* node);

  PRefPtr<IndexTreeNodeC> getNode() const override { return node_; }
  PRefPtr<IndexTreeDisplayItemListC> getChildList(ChildVisiblity visibility) const override;
  bool isDir() const override { return !node_.isNull() && node_->isDir(); }
  bool isPrj() const override { return !node_.isNull() && node_->isPrj(); }
  bool isVisible() const override {
    return !node_.isNull() && node_->isVisible() && IndexTreeDisplayItemBaseC::isVisible();
  }
  bool isCatalog() const override { return !node_.isNull() && node_->isCatalogRoot(); }

 protected:
  QVariant ownValue(const DisplayIndexC& index) const override;

 private:
  PRefPtr<IndexTreeNodeC> node_;
};

// The item of one line of a project's part table, made on the project's item: its values, display
// values, node, parent and children are the project item's (so the line id 48 and sub-id 49 set
// on it are kept there), the rest the common answers; it is a line, neither folder nor project.
class QUILGEOMCORE_CLASS IndexTreeDisplayItemLineC : public IndexTreeDisplayItemBaseC {
 public:
  explicit IndexTreeDisplayItemLineC(const PRefPtr<IndexTreeDisplayItemI>& partItem) : part_(partItem) {}

  bool compareTo(const PRefPtr<IndexTreeDisplayItemI>& other) const override;
  QVariant getValue(const PRefPtr<DisplayIndexC>& index) const override;
  void setValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) override;
  void setDisplayValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) override;
  void clearDisplayValue(const PRefPtr<DisplayIndexC>& index) override;
  QVariant getDisplayValue(const PRefPtr<DisplayIndexC>& index) const override;
  PRefPtr<IndexTreeNodeC> getNode() const override;
  PRefPtr<IndexTreeDisplayItemI> getParent() const override;
  PRefPtr<IndexTreeDisplayItemI> findChild(const PString& name) const override;
  PRefPtr<IndexTreeDisplayItemListC> getChildList(ChildVisiblity visibility) const override;
  bool isActionAllowed(IndexTreeNodeC::AllowedAction action) const override;
  bool isLine() const override { return true; }

 private:
  PRefPtr<IndexTreeDisplayItemI> part_;
};

// An item that is no index node: it holds its children and values itself. Its texts come from
// getValue, so a derived item that answers values answers the texts too:
//   name 2, classification 64, class id 65, relative path 66, resolved path 67, category 68.
// It is a folder of the tree it makes (the lines of a report's root are walked as its folders).
class QUILGEOMCORE_CLASS IndexTreeDisplayItemCustomC : public IndexTreeDisplayItemBaseC {
 public:
  IndexTreeDisplayItemCustomC() = default;
  // Appends a child and makes this item its parent.
  void addChild(const PRefPtr<IndexTreeDisplayItemI>& child);
  // Every child: the item's own list, so sorting it orders the children; the visible children:
  // a new list.
  PRefPtr<IndexTreeDisplayItemListC> getChildList(ChildVisiblity visibility) const override;
  bool isDir() const override { return true; }
  void setValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) override;
  PString getName() const override;
  PString getRelPath() const override;
  PString getResolvedPath() const override;
  PString getClassificationName() const override;
  PString getCategoryName() const override;
  PString getClassId() const override;

 protected:
  QVariant ownValue(const DisplayIndexC& index) const override;

 private:
  PString text(int key) const;

  PRefPtr<IndexTreeDisplayItemListC> children_{new IndexTreeDisplayItemListC()};
  QHash<QString, QVariant> values_;
};
