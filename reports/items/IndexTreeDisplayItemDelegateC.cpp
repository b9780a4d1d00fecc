/*
 * Forwards the interface's operations to a target through three member templates, which take the
 * operation as a member pointer and share the test for a missing target. Const operations with an
 * answer go through read and getTarget; the non-const ones go through change or write and
 * getWritableTarget. The target is fetched anew on each call, so a derived class decides in these
 * two virtual methods when it comes into being. Parents, children and nodes pass unwrapped: they
 * are the target's, not the delegate's.
 */
#include "items/IndexTreeDisplayItemDelegateC.h"

#include <utility>

using itemI = IndexTreeDisplayItemI;
using delegateC = IndexTreeDisplayItemDelegateC;

// R and P come from the member pointer alone, since type_identity_t keeps neutral out of
// deduction; a plain 0, -1 or false then converts to R. A is deduced apart from P, so an argument
// need not have the parameter's exact type.
template <class R, class... P, class... A>
R delegateC::read(R (itemI::*operation)(P...) const, std::type_identity_t<R> neutral, A&&... args) const {
  // The local reference keeps the target alive until the operation returns, even if the operation
  // makes its last other holder let go.
  const PRefPtr<itemI> target = getTarget();
  return target ? ((*target).*operation)(std::forward<A>(args)...) : neutral;
}

template <class R, class... P, class... A>
R delegateC::change(R (itemI::*operation)(P...), std::type_identity_t<R> neutral, A&&... args) {
  const PRefPtr<itemI> target = getWritableTarget();
  return target ? ((*target).*operation)(std::forward<A>(args)...) : neutral;
}

// Separate from change because a void operation has no answer, and a neutral parameter of type
// void would not compile.
template <class... P, class... A>
void delegateC::write(void (itemI::*operation)(P...), A&&... args) {
  const PRefPtr<itemI> target = getWritableTarget();
  if (target) ((*target).*operation)(std::forward<A>(args)...);
}

// The other item is handed on as it is: if it is a delegate too, the target is given that
// delegate, not the item behind it.
bool delegateC::compareTo(const PRefPtr<itemI>& other) const { return read(&itemI::compareTo, false, other); }
QVariant delegateC::getValue(const PRefPtr<DisplayIndexC>& index) const {
  return read(&itemI::getValue, QVariant(), index);
}
void delegateC::setValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) {
  write(&itemI::setValue, index, value);
}
void delegateC::setDisplayValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) {
  write(&itemI::setDisplayValue, index, value);
}
void delegateC::clearDisplayValue(const PRefPtr<DisplayIndexC>& index) {
  write(&itemI::clearDisplayValue, index);
}
QVariant delegateC::getDisplayValue(const PRefPtr<DisplayIndexC>& index) const {
  return read(&itemI::getDisplayValue, QVariant(), index);
}
PRefPtr<IndexTreeNodeC> delegateC::getNode() const {
  return read(&itemI::getNode, PRefPtr<IndexTreeNodeC>());
}
void delegateC::setParent(const PRefPtr<itemI>& parent) { write(&itemI::setParent, parent); }
PRefPtr<itemI> delegateC::getParent() const { return read(&itemI::getParent, PRefPtr<itemI>()); }
PRefPtr<itemI> delegateC::findChild(const PString& name) const {
  return read(&itemI::findChild, PRefPtr<itemI>(), name);
}
PRefPtr<IndexTreeDisplayItemListC> delegateC::getChildList(ChildVisiblity visibility) const {
  return read(&itemI::getChildList, PRefPtr<IndexTreeDisplayItemListC>(), visibility);
}
// The operation is const even with create true, so it asks getTarget, not getWritableTarget.
PRefPtr<IndexTreeDisplayItemListC> delegateC::getLineList(LineVisiblity visibility, bool create) const {
  return read(&itemI::getLineList, PRefPtr<IndexTreeDisplayItemListC>(), visibility, create);
}
// Written out by hand: the operation is const and has no answer, so write does not accept its
// pointer and read has no neutral value to give.
void delegateC::storeValuesInNode(const PRefPtr<IndexTreeNodeC>& node, bool all) const {
  const PRefPtr<itemI> target = getTarget();
  if (target) target->storeValuesInNode(node, all);
}
// Only the target is reset; target_ stays, so the delegate goes on standing for the same item.
void delegateC::reset() { write(&itemI::reset); }
bool delegateC::isDir() const { return read(&itemI::isDir, false); }
bool delegateC::isPrj() const { return read(&itemI::isPrj, false); }
bool delegateC::isBackItem() const { return read(&itemI::isBackItem, false); }
bool delegateC::isLine() const { return read(&itemI::isLine, false); }
bool delegateC::isVisible() const { return read(&itemI::isVisible, false); }
bool delegateC::hasChilds() const { return read(&itemI::hasChilds, false); }
bool delegateC::isFavourRoot() const { return read(&itemI::isFavourRoot, false); }
bool delegateC::isCatalog() const { return read(&itemI::isCatalog, false); }
bool delegateC::isClass() const { return read(&itemI::isClass, false); }
bool delegateC::isClassRoot() const { return read(&itemI::isClassRoot, false); }
bool delegateC::isGray() const { return read(&itemI::isGray, false); }
bool delegateC::isSoftLink() const { return read(&itemI::isSoftLink, false); }
bool delegateC::allowRename() const { return read(&itemI::allowRename, false); }
unsigned int delegateC::getHistoryTime() const { return read(&itemI::getHistoryTime, 0u); }
int delegateC::getColorNumber() const { return read(&itemI::getColorNumber, 0); }
int delegateC::getErpState() const { return read(&itemI::getErpState, 0); }
int delegateC::getLineId() const { return read(&itemI::getLineId, -1); }
int delegateC::getLineIdLow() const { return read(&itemI::getLineIdLow, -1); }
PString delegateC::getName() const { return read(&itemI::getName, PString()); }
PString delegateC::getRelPath() const { return read(&itemI::getRelPath, PString()); }
PString delegateC::getResolvedPath() const { return read(&itemI::getResolvedPath, PString()); }
PString delegateC::getPrjTyp() const { return read(&itemI::getPrjTyp, PString()); }
PString delegateC::getAssTyp() const { return read(&itemI::getAssTyp, PString()); }
PString delegateC::getClassificationName() const { return read(&itemI::getClassificationName, PString()); }
PString delegateC::getCategoryName() const { return read(&itemI::getCategoryName, PString()); }
PString delegateC::getKatalogName() const { return read(&itemI::getKatalogName, PString()); }
PString delegateC::getClassId() const { return read(&itemI::getClassId, PString()); }
PString delegateC::getDate() const { return read(&itemI::getDate, PString()); }
bool delegateC::isActionAllowed(IndexTreeNodeC::AllowedAction action) const {
  return read(&itemI::isActionAllowed, false, action);
}
int delegateC::countVisible(bool all) const { return read(&itemI::countVisible, 0, all); }
void delegateC::setVisibleFlag(VisibleFlag flag) { write(&itemI::setVisibleFlag, flag); }
// The interface declares this operation non-const, so it asks for the writable target. The image
// goes in twice, first as the neutral answer, then as the operation's argument.
QPixmap delegateC::recolorImageForErp(const QPixmap& image) {
  return change(&itemI::recolorImageForErp, image, image);
}
