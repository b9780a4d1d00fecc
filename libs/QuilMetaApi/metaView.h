// The skeleton of the neutral-model view classes. metaViewT<Self, Bases...> derives from Bases, each
// a view over the one shared node (its handle and ownership flag live once, in the virtual base),
// and gives Self the three constructors of every view and, when Self has a class key, the key and
// the class tests. A keyed class declares its element name as a constant:
//
//   class m3dPlaneC : public metaViewT<m3dPlaneC, m3dFeatGenC> {
//    public:
//     static constexpr const char* classKey = "PLANE";
//     using metaViewT::metaViewT;
//     ...
//
// A class without a key of its own has the key of the base it inherits one from; a class without
// any has no getClassKey and no class tests (a call does not compile). The class tests answer
// bool; a family whose tests answer 1 or 0 says so once in its root with
// `using classTestT = int32_t;` (the 3D views).
//
// A view whose bases both override functions of a virtual base they share (m3dSketchC, the two
// body views with two feature branches) cannot be built on metaViewT, whose combined class would
// have no unique final overrider; it writes its constructors itself.
//
// metaDynCast and metaCast give a borrowing view of a keyed class on a node: metaDynCast an empty
// view when the node is missing or of another class, metaCast only for a node that must be of the
// class (asserted). metaChildView gives the view of a keyed child element.
//
// Keys are ASCII; the tests compare the store's key text with them and make no string.
#pragma once

#include <cassert>
#include <concepts>
#include <cstdint>
#include <string_view>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"

// Whether node is a key node whose text is key exactly (case-sensitive); false for null.
bool metaIsElement(metaTreePtrT node, std::string_view key);

// A view class with a class key.
template <class View>
concept metaKeyedViewC = requires {
  { View::classKey } -> std::convertible_to<const char*>;
};

namespace metaview {

template <class View>
struct classTestOf {
  using type = bool;
};
template <class View>
requires requires { typename View::classTestT; }
struct classTestOf<View> {
  using type = typename View::classTestT;
};

}  // namespace metaview

template <class Self, class... Bases>
class metaViewT : public Bases... {
 public:
  // No node, not owning.
  metaViewT() = default;
  // Takes node; owns it when owns is set. A node already set by another part of the object stays.
  metaViewT(metaTreePtrT node, bool owns) : Bases(node, owns)... { this->setNodeIfEmpty(node, owns); }
  // Views other's node as an assignment would (a copy of the tree when other owns it); ownership -1
  // keeps the flag that gives, 0 or 1 sets it.
  metaViewT(const metaObjectVirtualDataBaseC& other, int32_t ownership) : Bases(other, ownership)... {
    this->attachFrom(other, ownership);
  }

  // The class key as a new string.
  static mzComStringC getClassKey() { return mzComStringC(Self::classKey); }
  // Whether the node, or the view's node, is an element of the class.
  static auto isValidClass(metaTreePtrT node) {
    return static_cast<typename metaview::classTestOf<Self>::type>(metaIsElement(node, Self::classKey));
  }
  static auto isValidClass(const metaObjectVirtualDataBaseC& view) { return isValidClass(view.getThis()); }
  auto isValidClass() const { return isValidClass(this->getThis()); }
  // The test by name of every view.
  using metaObjectVirtualDataBaseC::isValidClass;
};

// A borrowing view of owner's first child element named with View's class key, appended (empty)
// when missing; an empty View when owner holds no node.
template <class View>
View metaChildView(const metaObjectVirtualDataBaseC& owner) {
  return View(owner.getSafeAttr(View::getClassKey()), false);
}

// A borrowing view of node as View when node is an element of View's class, else an empty View.
template <metaKeyedViewC View>
View metaDynCast(metaTreePtrT node) {
  return metaIsElement(node, View::classKey) ? View(node, false) : View();
}
template <metaKeyedViewC View>
View metaDynCast(const metaObjectVirtualDataBaseC& view) {
  return metaDynCast<View>(view.getThis());
}

// A borrowing view of node as View, for a node that is an element of View's class.
template <metaKeyedViewC View>
View metaCast(metaTreePtrT node) {
  assert(metaIsElement(node, View::classKey) && "metaCast: the node is no element of the view's class");
  return View(node, false);
}
template <metaKeyedViewC View>
View metaCast(const metaObjectVirtualDataBaseC& view) {
  return metaCast<View>(view.getThis());
}
