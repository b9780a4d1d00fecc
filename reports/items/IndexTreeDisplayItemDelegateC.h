// A display item that stands for another, its target: every operation of the interface is the
// target's. Operations that change the item reach the target through getWritableTarget, the
// others through getTarget; both are virtual, so a derived delegate may make its target on first
// use. Without a target a delegate answers neutral values (false, 0, -1 for the line ids, empty
// texts, invalid variants, null items and lists, the image it is given) and ignores changes.
#pragma once

#include <type_traits>

#include "QuilCore/loader/mzComBase.h"
#include "geomcore/IndexTreeDisplayItemI.h"

class IndexTreeDisplayItemDelegateC : public IndexTreeDisplayItemI, public PMemManager {
 public:
  // Without a target.
  IndexTreeDisplayItemDelegateC() = default;
  explicit IndexTreeDisplayItemDelegateC(const PRefPtr<IndexTreeDisplayItemI>& target) : target_(target) {}

  bool compareTo(const PRefPtr<IndexTreeDisplayItemI>& other) const override;
  QVariant getValue(const PRefPtr<DisplayIndexC>& index) const override;
  void setValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) override;
  void setDisplayValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) override;
  void clearDisplayValue(const PRefPtr<DisplayIndexC>& index) override;
  QVariant getDisplayValue(const PRefPtr<DisplayIndexC>& index) const override;
  PRefPtr<IndexTreeNodeC> getNode() const override;
  void setParent(const PRefPtr<IndexTreeDisplayItemI>& parent) override;
  PRefPtr<IndexTreeDisplayItemI> getParent() const override;
  PRefPtr<IndexTreeDisplayItemI> findChild(const PString& name) const override;
  PRefPtr<IndexTreeDisplayItemListC> getChildList(ChildVisiblity visibility) const override;
  PRefPtr<IndexTreeDisplayItemListC> getLineList(LineVisiblity visibility, bool create) const override;
  void storeValuesInNode(const PRefPtr<IndexTreeNodeC>& node, bool all) const override;
  void reset() override;
  bool isDir() const override;
  bool isPrj() const override;
  bool isBackItem() const override;
  bool isLine() const override;
  bool isVisible() const override;
  bool hasChilds() const override;
  bool isFavourRoot() const override;
  bool isCatalog() const override;
  bool isClass() const override;
  bool isClassRoot() const override;
  bool isGray() const override;
  bool isSoftLink() const override;
  bool allowRename() const override;
  unsigned int getHistoryTime() const override;
  int getColorNumber() const override;
  int getErpState() const override;
  int getLineId() const override;
  int getLineIdLow() const override;
  PString getName() const override;
  PString getRelPath() const override;
  PString getResolvedPath() const override;
  PString getPrjTyp() const override;
  PString getAssTyp() const override;
  PString getClassificationName() const override;
  PString getCategoryName() const override;
  PString getKatalogName() const override;
  PString getClassId() const override;
  PString getDate() const override;
  bool isActionAllowed(IndexTreeNodeC::AllowedAction action) const override;
  int countVisible(bool all) const override;
  void setVisibleFlag(VisibleFlag flag) override;
  QPixmap recolorImageForErp(const QPixmap& image) override;

  // The target for reading: a new reference, null without one.
  virtual PRefPtr<IndexTreeDisplayItemI> getTarget() const { return target_; }
  // The target for changing: a new reference, null without one.
  virtual PRefPtr<IndexTreeDisplayItemI> getWritableTarget() { return target_; }

 private:
  // The reading operation on the target, or the neutral answer without one.
  template <class R, class... P, class... A>
  R read(R (IndexTreeDisplayItemI::*operation)(P...) const, std::type_identity_t<R> neutral,
         A&&... args) const;
  // The changing operation on the writable target, or the neutral answer without one.
  template <class R, class... P, class... A>
  R change(R (IndexTreeDisplayItemI::*operation)(P...), std::type_identity_t<R> neutral, A&&... args);
  // The changing operation without answer on the writable target; nothing without one.
  template <class... P, class... A>
  void write(void (IndexTreeDisplayItemI::*operation)(P...), A&&... args);

  PRefPtr<IndexTreeDisplayItemI> target_;
};
