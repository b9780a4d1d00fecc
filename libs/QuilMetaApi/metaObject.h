// The two roots of the neutral-model view classes. A view holds one node handle of the tree store
// and a flag that says whether it owns the node: an owning view releases its node (with the
// subtree) when it dies or takes another node, even when the node was linked into a tree in the
// meantime; a borrowing view never releases. Views without a node answer null, 0, false or empty
// texts and change nothing.
//
// Terms: an element is a key node whose key text is its name; its children are its content; a
// child element is an attribute. Names compare with regard to case. Searches look at the direct
// children only and take the first match in sibling order.
//
// Views and trees carry no locks: one tree is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaObjEnum.h"

class metaObjectC;
class metaObjectCRCC;

// Node handle and ownership; always a virtual base, so that one view has one node even when it
// combines several metaObjectC parts.
class metaObjectVirtualDataBaseC {
 public:
  // Found state of typed getters: 0 not found, 1 found.
  enum attrStateE : int32_t { attrNotFound = 0, attrFound = 1 };
  // State variable for callers that ignore the state; nobody reads it. One per thread, so that
  // threads reading separate trees do not write one variable; trivially destructible, so a module
  // that holds it can still be unloaded while threads that used it run on.
  static constinit thread_local attrStateE ATTRVALUEREF;

  // No node, not owning.
  metaObjectVirtualDataBaseC() noexcept = default;
  metaObjectVirtualDataBaseC(metaTreePtrT node, bool owns) noexcept
      : flags_(owns ? kOwns : 0u), node_(node) {}
  // No node, then, when other holds one, assign(other); ownership -1 keeps the flag assign set,
  // 0 or 1 sets it.
  metaObjectVirtualDataBaseC(const metaObjectVirtualDataBaseC& other, int32_t ownership);
  // A copy of an owning view owns a copy of the tree; a copy of a borrowing view shares the node.
  metaObjectVirtualDataBaseC(const metaObjectVirtualDataBaseC& other)
      : metaObjectVirtualDataBaseC(other, -1) {}
  virtual ~metaObjectVirtualDataBaseC();

  // Releases an owned node, then: other owning → owns a copy of other's tree; other borrowing →
  // shares other's node and borrows. Nothing happens when other is this view, or holds the very
  // node this view owns (releasing it would leave both on a dead node).
  metaObjectVirtualDataBaseC& assign(const metaObjectVirtualDataBaseC& other);
  metaObjectVirtualDataBaseC& operator=(const metaObjectVirtualDataBaseC& other) { return assign(other); }
  // Only when this view holds no node and other holds one: assign, then ownership as in the
  // constructor.
  void attachFrom(const metaObjectVirtualDataBaseC& other, int32_t ownership);
  // Releases an owned node (unless it is node itself), then takes node and owns.
  void ovrThis(metaTreePtrT node, bool owns);
  // Takes node and owns only when the view holds no node.
  void setNodeIfEmpty(metaTreePtrT node, bool owns);
  bool isValidObj() const { return node_ != nullptr; }
  metaTreePtrT getThis() const { return node_; }
  // The name the 3D classes use for getThis.
  metaTreePtrT getNodeHandle() const { return node_; }
  operator metaTreePtrT() const { return node_; }

  // Class key and navigation.
  bool hasClassKey() const;
  bool isValidClass(const mzComStringC& name) const;
  // The key text; empty when the node is no key node or missing.
  mzComStringC getNodeClassKey() const;
  // 1 when the key text was set, 0 without node.
  int32_t setClassKey(const mzComStringC& name) const;
  metaTreePtrT getParent() const;
  // The nearest ancestor from the parent on that is an element of that name; an empty name gives
  // the parent.
  metaTreePtrT findParentOfClass(const mzComStringC& name) const;
  // An enumerator on the first child (without node: an empty one).
  metaObjEnumC getAttrEnum() const;
  int32_t getAttrCount() const;
  int32_t countAttrs(const mzComStringC& name) const;
  // The store's comparison of both subtrees.
  bool isEqualTree(const metaObjectVirtualDataBaseC& other) const;

  // Child elements. content is a node or chain to put under the element: itself (copy 0) or a
  // copy made with the copy passes (copy not 0).
  metaTreePtrT findAttr(const mzComStringC& name) const;
  // The nr-th (0-based) child element of that name.
  metaTreePtrT findAttrNr(int32_t nr, const mzComStringC& name) const;
  metaTreePtrT getAttrAt(int32_t position) const;
  // The name the 3D classes use for getAttrAt.
  metaTreePtrT getChildAt(int32_t position) const { return getAttrAt(position); }
  bool hasAttr(const mzComStringC& name) const;
  // findAttr, or a new empty element appended as the last child.
  metaTreePtrT getSafeAttr(const mzComStringC& name) const;
  // A new element appended as the last child, with content under it.
  metaTreePtrT addAttr(const mzComStringC& name, metaTreePtrT content = nullptr, int32_t copy = 0) const;
  // node (with its following siblings) or a copy of them appended; answers the first appended.
  metaTreePtrT appendAttr(metaTreePtrT node, int32_t copy = 0) const;
  // node alone, or a copy of it alone, before `before`, else after `after`, else at the end.
  metaTreePtrT insertAttr(metaTreePtrT before, metaTreePtrT after, metaTreePtrT node, int32_t copy = 0) const;
  // The element (created at the end when missing) with its old content released and content put
  // under it. setAttrAt creates nothing and answers null for a missing position.
  metaTreePtrT setAttr(const mzComStringC& name, metaTreePtrT content = nullptr, int32_t copy = 0) const;
  metaTreePtrT setAttrNr(int32_t nr, const mzComStringC& name, metaTreePtrT content = nullptr,
                         int32_t copy = 0) const;
  metaTreePtrT setAttrAt(int32_t position, metaTreePtrT content = nullptr, int32_t copy = 0) const;
  // All children released, then source's children moved here (copy 0) or copied.
  void replaceAttrs(metaTreePtrT source, int32_t copy = 0) const;
  // The child at from moved before the child that was at to (-1: to the end); answers it, or
  // null when either position has no child.
  metaTreePtrT moveAttr(int32_t from, int32_t to) const;
  bool delAttr(const mzComStringC& name) const;
  bool delAttrNr(int32_t nr, const mzComStringC& name) const;
  bool delAttrAt(int32_t position) const;
  // Detaches every child element of that name through unlink (1), which runs the operation
  // pass, and releases it; answers their number.
  int32_t removeAttrsOfClass(const mzComStringC& name) const;
  // The name the 3D classes use for removeAttrsOfClass.
  int32_t deleteAttrsOfClass(const mzComStringC& name) const { return removeAttrsOfClass(name); }
  // The CRC element "MOCRC" of the node, created when missing (metaObjectCRC.h).
  metaObjectCRCC getCrc() const;
  void clearAttrs() const;

  // A parentless copy nobody owns: the node alone (single not 0) or with its following siblings,
  // with the copy passes (custom not 0) or the plain store copy.
  metaTreePtrT dup(int32_t single, int32_t custom) const;
  // Runs the operation pass, detaches the node and sets the owns flag; 0 without node.
  int32_t unlink(bool owns);
  // A view on a new element; on a tree read from a text or a file (load passes when loadPasses
  // is not 0), empty when the text does not read.
  static metaObjectC create(const mzComStringC& name, bool owns);
  static metaObjectC createFromString(const mzComStringC& text, bool owns, int32_t loadPasses);
  static metaObjectC createFromFile(const mzComStringC& path, bool owns, int32_t loadPasses);
  // Writes the node (single 1) or its chain; option 1 one element per line, 0 one line. A stored
  // copy is written when the save preparation makes one. saveToFile answers the store's result;
  // saveToString 1 when the text was written (text empty and 0 otherwise).
  int32_t saveToFile(const mzComStringC& path, int32_t single, int32_t option) const;
  int32_t saveToString(mzComStringC& text, int32_t single, int32_t option) const;
  mzComStringC toText(int32_t single = 1, int32_t option = 0) const;
  // The name the session layer uses for toText.
  mzComStringC toString(int32_t single, int32_t option) const { return toText(single, option); }
  // The top node of the tree that holds the node; null without node.
  metaTreePtrT getRoot() const;

 private:
  static constexpr uint32_t kOwns = 1;
  bool owns() const { return (flags_ & kOwns) != 0; }
  void setOwns(bool owns) { flags_ = owns ? (flags_ | kOwns) : (flags_ & ~kOwns); }
  // Releases an owned node; the view holds none afterwards.
  void drop();
  // A new element of that name (UTF-8) appended as the last child; null when the store refuses.
  metaTreePtrT appendElement(std::string_view name) const;
  // The child that addAttr, setAttr and friends put content under.
  void putContent(metaTreePtrT element, metaTreePtrT content, int32_t copy) const;
  metaTreePtrT setContentOf(metaTreePtrT element, metaTreePtrT content, int32_t copy) const;

  uint32_t flags_ = 0;
  metaTreePtrT node_ = nullptr;
};

// The base of every view class. Its constructors leave a node that another part of the same
// object already set.
class metaObjectC : public virtual metaObjectVirtualDataBaseC {
 public:
  metaObjectC() noexcept = default;
  metaObjectC(metaTreePtrT node, bool owns) : metaObjectVirtualDataBaseC(node, owns) {
    setNodeIfEmpty(node, owns);
  }
  metaObjectC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjectVirtualDataBaseC(other, ownership) {
    attachFrom(other, ownership);
  }
  metaObjectC(const metaObjectC& other) : metaObjectC(other, -1) {}
  metaObjectC& operator=(const metaObjectC& other) {
    assign(other);
    return *this;
  }
  ~metaObjectC() override = default;

  // Appends object's node (with its following siblings, as appendAttr) as the last child of this
  // node and answers it: the node itself (copy 0), which is then part of this tree, so object
  // must not own it; or a copy made with the copy passes (copy not 0).
  metaTreePtrT insertChildObject(const metaObjectVirtualDataBaseC& object, int32_t copy = 0) const {
    return appendAttr(object.getThis(), copy);
  }
};
