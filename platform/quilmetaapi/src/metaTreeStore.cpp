/*
 * Serves the tree API from one storeC object over the shared node pool: callers hold handles, the
 * methods resolve them to slot numbers, and slot 0 means no node. Siblings form a chain whose next
 * links end in 0 while the first node's prev points to the last, so appending under a parent needs
 * no walk to the end. Edits check for cycles, detach, then attach through the private helpers, in
 * that order, and move the stamps that remembered positions are checked against. Text comes in
 * through metaReadText and goes out through metaWriteTree into a sink. Error messages and cursors
 * are kept per thread.
 */
#include "metaTreeStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "metaFileIo.h"
#include "metaTextFormat.h"
#include "metaVariantSeam.h"

namespace metastore {

namespace {

constexpr unsigned kOk = 0;
// Answered for a null out pointer, a handle that does not resolve or a node of the wrong class. A
// search or step that merely finds nothing answers kOk with a null or zero result.
constexpr unsigned kFail = 1;

// The last read error of the thread. Trivially destructible on purpose: a thread-local with a
// destructor would keep the library from being unloaded.
struct readErrorS {
  // A longer message is cut to its first 255 bytes. Readers go by size, so no terminating zero is
  // stored.
  static constexpr size_t kMax = 255;
  char text[kMax + 1];
  uint32_t size;
  void set(std::string_view message) {
    size = static_cast<uint32_t>(std::min(message.size(), kMax));
    std::memcpy(text, message.data(), size);
  }
  void clear() { size = 0; }
};
thread_local readErrorS tReadError;
// The message of the thread's last failed writeFile.
thread_local readErrorS tWriteError;

// Positional access along a chain (childAt, createChild) remembers, per thread, where it last
// arrived, so that a loop over the positions 0, 1, 2, ... takes one step per position instead of
// a walk from the start each time. A cursor holds while its chain is unchanged: the children of a
// node while the node's child stamp stays, a chain without parent while the change stamp stays.
// A few of them, so that nested loops over an element's children and over each child's children
// keep theirs. Trivially destructible, as the read errors above.
struct chainCursorS {
  uintptr_t start;  // handle of the node the positions count from
  uintptr_t owner;  // handle of the chain's parent, 0 for none
  int64_t stamp;    // the parent's child stamp, or the store's change stamp
  int32_t position;
  uint32_t slot;  // the node at position
};
struct chainCursorsS {
  static constexpr uint32_t kCount = 8;
  chainCursorS entry[kCount];
  // Runs from 0 to 7 and round again, so a ninth chain takes the place of the one that was entered
  // first.
  uint32_t replace;  // the entry a new chain takes next
};
thread_local chainCursorsS tCursors;

// Compares by value across the two number classes, so integer 1 equals double 1.0; an int32_t
// converts to double without loss. Two NaNs count as the same, although == denies it, so that a
// tree holding a NaN equals its own copy.
bool sameNumber(const metaNodeS& a, const metaNodeS& b) {
  double x = a.cls == clsInt ? a.v.i : a.v.d;
  double y = b.cls == clsInt ? b.v.i : b.v.d;
  return x == y || (std::isnan(x) && std::isnan(y));
}

// Collects the writer's flushed pieces in a string. put does not report failure, so a false from
// metaWriteTree with this sink comes from the writer's own checks, such as a text over the limits.
class stringSinkC final : public metaTextSinkC {
 public:
  explicit stringSinkC(std::string& out) : out_(out) {}
  bool put(const char* data, size_t size) override {
    out_.append(data, size);
    return true;
  }

 private:
  std::string& out_;
};

// Out parameters are reset before the node handles are checked, so a caller that ignores a failure
// reads null, 0 or an empty text rather than an old value. appendNodeText is the exception, as it
// adds to what its caller already has.
class storeC final : public IMetaTreeApi {
 public:
  storeC() : pool_(metaNodePoolC::instance()) {}

  unsigned getChangeStamp(int64_t* stamp) override {
    if (!stamp) return kFail;
    *stamp = pool_.stamp();
    return kOk;
  }

  unsigned readFile(const char* path, metaTreePtrT* root) override {
    if (!root) return kFail;
    *root = nullptr;
    tReadError.clear();
    std::string text;
    std::string message;
    // The error was cleared above, so a null path fails with an empty message instead of one left
    // over from an earlier read.
    if (!path) return kFail;
    if (!metaReadFileText(path, metaTextLimits().maxTextBytes, text, message)) {
      tReadError.set(message);
      return kFail;
    }
    return parseString(text, root);
  }

  unsigned parseString(std::string_view text, metaTreePtrT* root) override {
    if (!root) return kFail;
    *root = nullptr;
    std::string message;
    uint32_t slot = metaReadText(text, metaTextLimits(), message);
    // Stored whether or not the parse succeeded, so it replaces the message of an earlier read on
    // this thread.
    tReadError.set(message);
    if (!slot) return kFail;
    *root = pool_.handle(slot);
    return kOk;
  }

  // Gives metaReplaceFile a callback that writes the tree into whatever sink it is handed. A
  // nonzero single leaves out the siblings after node, and a nonzero option asks for the pretty
  // layout. *result turns 1 only after metaReplaceFile has reported success.
  unsigned writeFile(metaTreePtrT node, const char* path, int32_t single, int32_t option,
                     int32_t* result) override {
    if (result) *result = 0;
    tWriteError.clear();
    uint32_t slot = pool_.resolve(node);
    // Fails with an empty write error, since no message is set for a bad node or path.
    if (!slot || !path || !*path) return kFail;
    std::string message;
    const bool written = metaReplaceFile(
        path,
        [&](metaTextSinkC& sink, std::string& writerMessage) {
          return metaWriteTree(slot, single != 0, option != 0, sink, writerMessage);
        },
        message);
    if (!written) {
      tWriteError.set(message);
      return kFail;
    }
    if (result) *result = 1;
    return kOk;
  }

  unsigned writeString(metaTreePtrT node, std::string* text, int32_t single, int32_t option) override {
    if (!text) return kFail;
    text->clear();
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    stringSinkC sink(*text);
    std::string message;
    if (!metaWriteTree(slot, single != 0, option != 0, sink, message)) {
      // The writer flushes as it goes, so a failure midway can leave the start of the tree in
      // text; the caller gets an empty string instead.
      text->clear();
      return kFail;
    }
    return kOk;
  }

  // Adds the node's own token only, without its children.
  unsigned appendNodeText(metaTreePtrT node, std::string* text) override {
    uint32_t slot = pool_.resolve(node);
    if (!slot || !text) return kFail;
    metaAppendToken(slot, *text);
    return kOk;
  }

  // Copies one node with its value and tag but no children; copyNode takes the subtree as well,
  // and copyChain also the siblings that follow.
  unsigned cloneNode(metaTreePtrT node, metaTreePtrT* copy) override {
    if (!copy) return kFail;
    *copy = nullptr;
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    uint32_t c = cloneOne(slot);
    if (!c) return kFail;
    pool_.bump();
    *copy = pool_.handle(c);
    return kOk;
  }

  unsigned newKeyNode(std::string_view text, metaTreePtrT* node) override { return newKey(text, node); }
  unsigned newIntNode(int32_t value, metaTreePtrT* node) override {
    return newValue(node, [value](metaNodeS& n) {
      n.cls = clsInt;
      n.v.i = value;
      return true;
    });
  }
  unsigned newDoubleNode(double value, metaTreePtrT* node) override {
    return newValue(node, [value](metaNodeS& n) {
      n.cls = clsDouble;
      n.v.d = value;
      return true;
    });
  }
  unsigned newStringNode(std::string_view text, metaTreePtrT* node) override {
    return newValue(node, [this, text](metaNodeS& n) {
      n.cls = clsString;
      return pool_.setString(n, text);
    });
  }
  unsigned newEmptyNode(metaTreePtrT* node) override {
    return newValue(node, [](metaNodeS& n) {
      n.cls = clsEmpty;
      return true;
    });
  }

  unsigned releaseNode(metaTreePtrT node) override {
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    // Taken out of its chain before it is freed, otherwise its siblings and parent would go on
    // linking to a freed slot.
    unlinkOne(slot);
    pool_.freeSubtree(slot);
    return kOk;
  }

  unsigned isKey(metaTreePtrT node, int32_t* yes) override { return isClass(node, yes, clsKey, clsKey); }
  unsigned isString(metaTreePtrT node, int32_t* yes) override {
    return isClass(node, yes, clsString, clsString);
  }
  unsigned isNumber(metaTreePtrT node, int32_t* yes) override {
    return isClass(node, yes, clsInt, clsDouble);
  }

  unsigned getKeyText(metaTreePtrT node, std::string* text) override {
    if (!text) return kFail;
    text->clear();
    uint32_t slot = pool_.resolve(node);
    if (!slot || pool_.at(slot).cls != clsKey) return kFail;
    text->assign(pool_.keyText(pool_.at(slot).v.key));
    return kOk;
  }
  unsigned getStringText(metaTreePtrT node, std::string* text) override {
    if (!text) return kFail;
    text->clear();
    uint32_t slot = pool_.resolve(node);
    if (!slot || pool_.at(slot).cls != clsString) return kFail;
    text->assign(metaNodePoolC::stringOf(pool_.at(slot)));
    return kOk;
  }
  unsigned getNumber(metaTreePtrT node, double* value) override {
    if (!value) return kFail;
    *value = 0;
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    const metaNodeS& n = pool_.at(slot);
    if (n.cls == clsInt) {
      *value = n.v.i;
    } else if (n.cls == clsDouble) {
      *value = n.v.d;
    } else {
      return kFail;
    }
    return kOk;
  }
  unsigned getNodeClass(metaTreePtrT node, int32_t* nodeClass) override {
    if (!nodeClass) return kFail;
    *nodeClass = 0;
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    *nodeClass = pool_.at(slot).cls;
    return kOk;
  }

  // Renames a key node or turns an empty node into a key. The new id is fetched before the old
  // payload is dropped, so a failed internKey leaves the node as it was.
  unsigned setKeyText(metaTreePtrT node, std::string_view text) override {
    uint32_t slot = writable(node, clsKey, clsKey);
    if (!slot) return kFail;
    uint32_t id = pool_.internKey(text);
    if (!id) return kFail;
    metaNodeS& n = pool_.at(slot);
    // Renaming leaves the node's own children alone, so their stamp is carried across dropPayload.
    // If it fell back to an earlier value, a cursor taken at that value could seem to hold again.
    uint32_t childStamp = n.cls == clsKey ? n.v.childStamp : 0;
    pool_.dropPayload(slot, n);
    n.cls = clsKey;
    n.v.key = id;
    n.v.childStamp = childStamp;
    // A child's element name is part of what its parent's children answer to a keyed search.
    touchChildren(n.parent);
    pool_.bump();
    return kOk;
  }
  unsigned setInt(metaTreePtrT node, int32_t value) override {
    return setNumber(node, [value](metaNodeS& n) {
      n.cls = clsInt;
      n.v.i = value;
    });
  }
  unsigned setDouble(metaTreePtrT node, double value) override {
    return setNumber(node, [value](metaNodeS& n) {
      n.cls = clsDouble;
      n.v.d = value;
    });
  }
  unsigned setStringText(metaTreePtrT node, std::string_view text) override {
    uint32_t slot = writable(node, clsString, clsString);
    if (!slot) return kFail;
    // The new text is built in a scratch node first: if that fails the node keeps its old string,
    // and text may even point into that old string, which is dropped only afterwards. The scratch
    // node is never freed because its payload passes to n below.
    metaNodeS temp{};
    if (!pool_.setString(temp, text)) return kFail;
    metaNodeS& n = pool_.at(slot);
    pool_.dropPayload(slot, n);
    n.cls = clsString;
    n.inlineLen = temp.inlineLen;
    // Only the inline bit comes from the scratch node; the other flags, among them the one for a
    // tag, stay as they were on n.
    n.flags = static_cast<uint8_t>((n.flags & ~flagInline) | (temp.flags & flagInline));
    n.v = temp.v;
    pool_.bump();
    return kOk;
  }

  unsigned moveChildren(metaTreePtrT target, metaTreePtrT source) override {
    uint32_t t = pool_.resolve(target);
    uint32_t s = pool_.resolve(source);
    // Refuses a target that is the source or lies below it, since the moved children would then
    // become their own ancestors. A source below the target is fine: its children move up to the
    // end of the target's.
    if (!t || !s || pool_.at(t).cls != clsKey || inSubtree(s, t)) return kFail;
    uint32_t first = pool_.at(s).first;
    if (!first) return kOk;
    // The first child's prev is the last child, so the whole chain is known without a walk.
    uint32_t last = pool_.at(first).prev;
    pool_.at(s).first = 0;
    touchChildren(s);
    appendDetachedChain(first, last, t);
    pool_.bump();
    return kOk;
  }

  // Finds the first node, in document order, that the pattern matches. A null start is an empty
  // search and answers kOk with no match, while a start that does not resolve fails.
  unsigned findMatch(metaTreePtrT pattern, metaTreePtrT start, int32_t single, metaTreePtrT* match) override {
    if (!match) return kFail;
    *match = nullptr;
    uint32_t p = pool_.resolve(pattern);
    uint32_t s = pool_.resolve(start);
    if (!p || (start && !s)) return kFail;
    // Pre-order over the chain from start and (single 0) the descendants of its nodes.
    uint32_t topParent = s ? pool_.at(s).parent : 0;
    for (uint32_t x = s; x;) {
      if (matches(p, x, 0)) {
        *match = pool_.handle(x);
        return kOk;
      }
      // With start A(B C) followed by D the order is A, B, C, D: C has no next and its parent is
      // not topParent, so the climb stops at A and goes on to D. Nodes before start are not
      // visited.
      if (!single && pool_.at(x).first) {
        x = pool_.at(x).first;
        continue;
      }
      while (!pool_.at(x).next && pool_.at(x).parent != topParent) x = pool_.at(x).parent;
      x = pool_.at(x).next;
    }
    return kOk;
  }

  unsigned isInside(metaTreePtrT root, metaTreePtrT node, int32_t single, int32_t* inside) override {
    if (!inside) return kFail;
    *inside = 0;
    uint32_t r = pool_.resolve(root);
    uint32_t n = pool_.resolve(node);
    if (!r || !n) return kFail;
    for (uint32_t x = n; x; x = pool_.at(x).parent) {
      if (x == r) {
        *inside = 1;
        break;
      }
      // With single 0 the siblings after root count as roots too, so the ancestor on root's own
      // level is looked up in the chain from root onwards. A node under a sibling before root is
      // not inside.
      if (!single && pool_.at(x).parent == pool_.at(r).parent && chainContains(r, x)) {
        *inside = 1;
        break;
      }
    }
    return kOk;
  }

  unsigned getTag(metaTreePtrT node, intptr_t* tag) override {
    if (!tag) return kFail;
    *tag = 0;
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    *tag = pool_.tag(slot);
    return kOk;
  }
  unsigned setTag(metaTreePtrT node, intptr_t tag) override {
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    pool_.setTag(slot, tag);
    pool_.bump();
    return kOk;
  }

  unsigned copyChain(metaTreePtrT node, metaTreePtrT* copy) override { return copyOf(node, copy, false); }
  unsigned copyNode(metaTreePtrT node, metaTreePtrT* copy) override { return copyOf(node, copy, true); }

  unsigned getParent(metaTreePtrT node, metaTreePtrT* out) override {
    return navigate(node, out, [this](uint32_t s) { return pool_.at(s).parent; });
  }
  // Climbs to the topmost ancestor. In a parentless chain of several nodes that is the member
  // above node, not the chain's first one.
  unsigned getRoot(metaTreePtrT node, metaTreePtrT* out) override {
    return navigate(node, out, [this](uint32_t s) {
      while (pool_.at(s).parent) s = pool_.at(s).parent;
      return s;
    });
  }
  unsigned getNextSibling(metaTreePtrT node, metaTreePtrT* out) override {
    return navigate(node, out, [this](uint32_t s) { return pool_.at(s).next; });
  }
  unsigned getPrevSibling(metaTreePtrT node, metaTreePtrT* out) override {
    // The first node's prev leads round to the last one, so it has to be answered as no node here.
    return navigate(node, out, [this](uint32_t s) { return isFirst(s) ? 0u : pool_.at(s).prev; });
  }
  unsigned getFirstChild(metaTreePtrT node, metaTreePtrT* out) override {
    return navigate(node, out, [this](uint32_t s) { return pool_.at(s).first; });
  }
  unsigned getFirstSibling(metaTreePtrT node, metaTreePtrT* out) override {
    return navigate(node, out, [this](uint32_t s) { return firstOf(s); });
  }
  unsigned getLastSibling(metaTreePtrT node, metaTreePtrT* out) override {
    return navigate(node, out, [this](uint32_t s) { return pool_.at(firstOf(s)).prev; });
  }

  // Compares pairwise along both chains, or just the first pair when single is set. Classes must
  // agree, so integer 1 and double 1.0 differ here although findMatch takes them as equal.
  unsigned compareTrees(metaTreePtrT a, metaTreePtrT b, int32_t single, int32_t* equal) override {
    if (!equal) return kFail;
    *equal = 0;
    uint32_t x = pool_.resolve(a);
    uint32_t y = pool_.resolve(b);
    if ((a && !x) || (b && !y)) return kFail;
    for (;;) {
      if (!x || !y) {
        *equal = x == y;
        return kOk;
      }
      if (!sameSubtree(x, y)) return kOk;
      if (single) {
        *equal = 1;
        return kOk;
      }
      x = pool_.at(x).next;
      y = pool_.at(y).next;
    }
  }

  unsigned unlinkNode(metaTreePtrT node, metaTreePtrT* detached) override {
    if (!detached) return kFail;
    *detached = nullptr;
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    // Takes the children along: only the links to siblings and parent are cut, and the handle
    // stays the same.
    unlinkOne(slot);
    pool_.bump();
    *detached = node;
    return kOk;
  }

  // Counts from node to the end of its chain, not from the chain's first node. A null node is an
  // empty chain of 0, and a count beyond INT32_MAX is capped there.
  unsigned countChain(metaTreePtrT node, int32_t* count) override {
    if (!count) return kFail;
    *count = 0;
    if (!node) return kOk;
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    int64_t n = 0;
    for (uint32_t x = slot; x; x = pool_.at(x).next) ++n;
    *count = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    return kOk;
  }

  unsigned clearChildren(metaTreePtrT node) override {
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    uint32_t c = pool_.at(slot).first;
    if (!c) return kOk;
    pool_.at(slot).first = 0;
    touchChildren(slot);
    while (c) {
      // Read before the child is freed. The child is first made a parentless single node, so that
      // freeing it does not involve the siblings still waiting.
      uint32_t next = pool_.at(c).next;
      pool_.at(c).parent = 0;
      pool_.at(c).next = 0;
      pool_.at(c).prev = c;
      pool_.freeSubtree(c);
      c = next;
    }
    return kOk;
  }

  // Puts value, with its subtree, in front of node's children; the ones already there stay behind
  // it.
  unsigned setContent(metaTreePtrT value, metaTreePtrT node) override {
    uint32_t v = pool_.resolve(value);
    uint32_t n = pool_.resolve(node);
    if (!v || !n || pool_.at(n).cls != clsKey || inSubtree(v, n)) return kFail;
    unlinkOne(v);
    // Read after unlinkOne, because value may itself have been node's first child. If it was the
    // only one, first is now 0 and the append branch applies.
    uint32_t first = pool_.at(n).first;
    if (first) {
      insertBeforeDetached(v, first);
    } else {
      appendDetachedChain(v, v, n);
    }
    pool_.bump();
    return kOk;
  }

  // Moves node together with the siblings that follow it: with node C in A B C D, both C and D go
  // behind previous.
  unsigned linkAfter(metaTreePtrT node, metaTreePtrT previous) override {
    uint32_t s = pool_.resolve(node);
    uint32_t p = pool_.resolve(previous);
    // previous must be neither in the moved chain nor below one of its nodes, or the links would
    // close into a ring.
    if (!s || !p || chainContains(s, p) || chainIsAncestor(s, pool_.at(p).parent)) return kFail;
    uint32_t last = detachChain(s);
    insertAfterDetached(s, last, p);
    pool_.bump();
    return kOk;
  }

  unsigned insertAfter(metaTreePtrT node, metaTreePtrT sibling) override {
    uint32_t s = pool_.resolve(node);
    uint32_t p = pool_.resolve(sibling);
    // inSubtree refuses a sibling that lies below node, as node would end up inside itself.
    if (!s || !p || s == p || inSubtree(s, p)) return kFail;
    unlinkOne(s);
    insertAfterDetached(s, s, p);
    pool_.bump();
    return kOk;
  }

  unsigned insertBefore(metaTreePtrT node, metaTreePtrT sibling) override {
    uint32_t s = pool_.resolve(node);
    uint32_t b = pool_.resolve(sibling);
    if (!s || !b || s == b || inSubtree(s, b)) return kFail;
    unlinkOne(s);
    insertBeforeDetached(s, b);
    pool_.bump();
    return kOk;
  }

  // Moves child and its following siblings to the end of parent's children, as linkAfter does
  // behind a node. To move one node alone, unlink it first.
  unsigned appendChild(metaTreePtrT child, metaTreePtrT parent) override {
    uint32_t c = pool_.resolve(child);
    uint32_t p = pool_.resolve(parent);
    // chainIsAncestor starts at p itself, so a parent that belongs to the moved chain is refused
    // as well.
    if (!c || !p || pool_.at(p).cls != clsKey || chainIsAncestor(c, p)) return kFail;
    uint32_t last = detachChain(c);
    appendDetachedChain(c, last, p);
    pool_.bump();
    return kOk;
  }

  unsigned newElementNode(std::string_view name, metaTreePtrT* node) override { return newKey(name, node); }

  unsigned childAt(metaTreePtrT first, int32_t position, metaTreePtrT* node) override {
    if (!node) return kFail;
    *node = nullptr;
    uint32_t x = pool_.resolve(first);
    if (!x) return kFail;
    // A negative position answers kOk with a null node, as does one past the end of the chain.
    if (position < 0) return kOk;
    *node = pool_.handle(nodeAt(x, position));
    return kOk;
  }

  // Makes a key node and places it before the child now at position. A negative position, or one
  // at or past the number of children, appends: position 5 among three children gives the fourth.
  unsigned createChild(metaTreePtrT parent, std::string_view name, int32_t position,
                       metaTreePtrT* child) override {
    if (!child) return kFail;
    *child = nullptr;
    uint32_t p = pool_.resolve(parent);
    if (!p || pool_.at(p).cls != clsKey) return kFail;
    metaTreePtrT made;
    if (newKey(name, &made) != kOk) return kFail;
    uint32_t c = pool_.resolve(made);
    const uint32_t first = pool_.at(p).first;
    uint32_t at = position < 0 || !first ? 0 : nodeAt(first, position);
    if (at) {
      insertBeforeDetached(c, at);
      // The new child now stands at position: a loop that creates at rising positions goes on
      // from there.
      remember(pool_.at(p).first, position, c);
    } else {
      appendDetachedChain(c, c, p);
    }
    *child = made;
    return kOk;
  }

  unsigned isVariant(metaTreePtrT node, int32_t* yes) override {
    return isClass(node, yes, clsVariant, clsVariant);
  }

  unsigned getVariant(metaTreePtrT node, metaVariantT* variant) override {
    if (!variant) return kFail;
    *variant = nullptr;
    uint32_t slot = pool_.resolve(node);
    if (!slot || pool_.at(slot).cls != clsVariant) return kFail;
    metaVariantT v = pool_.at(slot).v.var;
    *variant = v ? metaVariantSeam().copy(v) : metaVariantSeam().create(metaVariantValueS{});
    return *variant ? kOk : kFail;
  }

  unsigned setVariant(metaTreePtrT node, metaVariantT variant) override {
    uint32_t slot = writable(node, clsVariant, clsVariant);
    if (!slot || !variant) return kFail;
    // Copied before the old payload is dropped, so a failed copy leaves the node unchanged and
    // variant may be the node's own value.
    metaVariantT copy = metaVariantSeam().copy(variant);
    if (!copy) return kFail;
    metaNodeS& n = pool_.at(slot);
    pool_.dropPayload(slot, n);
    n.cls = clsVariant;
    n.v.var = copy;
    pool_.bump();
    return kOk;
  }

  unsigned getReadError(std::string* message) override {
    if (!message) return kFail;
    message->assign(tReadError.text, tReadError.size);
    return kOk;
  }

  unsigned getChildStamp(metaTreePtrT node, int64_t* stamp) override {
    if (!stamp) return kFail;
    *stamp = 0;
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    const metaNodeS& n = pool_.at(slot);
    // The stamp sits in v next to the key, where other classes hold their value, so those answer
    // 0.
    if (n.cls == clsKey) *stamp = n.v.childStamp;
    return kOk;
  }

 private:
  // Shared path for new nodes: takes a slot, makes it a parentless chain of one, and lets init
  // fill in class and value. init has to set the class, as nothing before it does.
  template <class Init>
  unsigned newValue(metaTreePtrT* node, Init init) {
    if (!node) return kFail;
    *node = nullptr;
    uint32_t slot = pool_.allocateOne();
    if (!slot) return kFail;
    metaNodeS& n = pool_.at(slot);
    n.parent = n.first = n.next = 0;
    // A single node is its own last sibling; isFirst and the append code depend on this.
    n.prev = slot;
    n.inlineLen = 0;
    n.flags = 0;
    n.v.d = 0;
    if (!init(n)) {
      // init may have failed before setting a class, or, as with newStringNode, after setting it
      // but without a valid payload. As an empty node the slot can be freed without touching
      // either.
      n.cls = clsEmpty;
      pool_.freeSubtree(slot);
      return kFail;
    }
    pool_.bump();
    *node = pool_.handle(slot);
    return kOk;
  }

  // A number or empty node takes the number that store writes.
  template <class Store>
  unsigned setNumber(metaTreePtrT node, Store store) {
    // No payload is dropped before storing: integer, double and empty nodes own nothing outside
    // the node. An integer may turn into a double and the other way round.
    uint32_t slot = writable(node, clsInt, clsDouble);
    if (!slot) return kFail;
    store(pool_.at(slot));
    pool_.bump();
    return kOk;
  }

  unsigned newKey(std::string_view text, metaTreePtrT* node) {
    return newValue(node, [this, text](metaNodeS& n) {
      uint32_t id = pool_.internKey(text);
      if (!id) return false;
      n.cls = clsKey;
      n.v.key = id;
      return true;
    });
  }

  unsigned isClass(metaTreePtrT node, int32_t* yes, uint8_t a, uint8_t b) {
    if (!yes) return kFail;
    *yes = 0;
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    uint8_t cls = pool_.at(slot).cls;
    *yes = cls == a || cls == b;
    return kOk;
  }

  // A node a setter may write: of the kinds a or b, or empty.
  uint32_t writable(metaTreePtrT node, uint8_t a, uint8_t b) {
    uint32_t slot = pool_.resolve(node);
    if (!slot) return 0;
    uint8_t cls = pool_.at(slot).cls;
    return (cls == a || cls == b || cls == clsEmpty) ? slot : 0;
  }

  // Resolves node, applies step to its slot and answers the handle of the result. A step to slot
  // 0, such as past the last sibling, is still kOk.
  template <class Step>
  unsigned navigate(metaTreePtrT node, metaTreePtrT* out, Step step) {
    if (!out) return kFail;
    *out = nullptr;
    uint32_t slot = pool_.resolve(node);
    if (!slot) return kFail;
    *out = pool_.handle(step(slot));
    return kOk;
  }

  // True when prev leads to the end of the chain: the first node's prev is the last node, whose
  // next is 0, while for a later node prev's next is the node itself. A single node, its own prev,
  // is first too.
  bool isFirst(uint32_t s) const { return pool_.at(pool_.at(s).prev).next == 0; }

  // What a cursor of the chain that start lies in is checked against.
  void chainKey(uint32_t start, uintptr_t& owner, int64_t& stamp) const {
    const uint32_t parent = pool_.at(start).parent;
    owner = parent ? reinterpret_cast<uintptr_t>(pool_.handle(parent)) : 0;
    // Under a parent only changes to that child list spoil a cursor; a parentless chain has no
    // stamp of its own, so a bump anywhere in the pool does.
    stamp = parent ? int64_t{pool_.at(parent).v.childStamp} : pool_.stamp();
  }

  // The node at a position (0 or more) of the chain from start, 0 past its end: from the thread's
  // cursor of that chain when it has one that holds, forwards or backwards, whichever is shorter.
  uint32_t nodeAt(uint32_t start, int32_t position) {
    const uintptr_t handle = reinterpret_cast<uintptr_t>(pool_.handle(start));
    uintptr_t owner = 0;
    int64_t stamp = 0;
    chainKey(start, owner, stamp);
    uint32_t x = start;
    int32_t at = 0;
    for (const chainCursorS& c : tCursors.entry) {
      if (c.start != handle || c.owner != owner || c.stamp != stamp) continue;
      // With the cursor at position 10, asking for 12 takes two steps forward and 8 two steps
      // back. For 3 the way back would be seven steps, so the cursor is ignored and three steps
      // lead there from the start.
      if (position >= c.position) {
        x = c.slot;
        at = c.position;
      } else if (c.position - position < position) {
        x = c.slot;
        for (at = c.position; at > position; --at) x = pool_.at(x).prev;
      }
      break;
    }
    for (; x && at < position; ++at) x = pool_.at(x).next;
    // Past the end x is 0 and the cursor stays where it was, so it never points at no node.
    if (x) remember(start, position, x);
    return x;
  }

  // The thread's cursor of the chain from start now stands at slot, which is at position.
  void remember(uint32_t start, int32_t position, uint32_t slot) {
    const uintptr_t handle = reinterpret_cast<uintptr_t>(pool_.handle(start));
    chainCursorS* use = nullptr;
    for (chainCursorS& c : tCursors.entry) {
      if (c.start == handle) {
        use = &c;
        break;
      }
    }
    if (!use) {
      use = &tCursors.entry[tCursors.replace];
      tCursors.replace = (tCursors.replace + 1) % chainCursorsS::kCount;
    }
    use->start = handle;
    // Reads the stamp as it is now, so after an edit remember must come after the links are
    // changed, as in createChild; otherwise the entry would be stale at once.
    chainKey(start, use->owner, use->stamp);
    use->position = position;
    use->slot = slot;
  }

  // One look-up under a parent. A parentless chain is walked backwards instead, which relies on
  // the last node's next being 0, so this must run before an edit disturbs the chain's end.
  uint32_t firstOf(uint32_t s) const {
    if (pool_.at(s).parent) return pool_.at(pool_.at(s).parent).first;
    while (!isFirst(s)) s = pool_.at(s).prev;
    return s;
  }

  // x lies in the chain that starts at start (start itself included).
  bool chainContains(uint32_t start, uint32_t x) const {
    // Members of one chain share their parent, which settles most foreign nodes without a walk.
    if (pool_.at(start).parent != pool_.at(x).parent) return false;
    for (uint32_t c = start; c; c = pool_.at(c).next) {
      if (c == x) return true;
    }
    return false;
  }

  // node is root or lies below it.
  bool inSubtree(uint32_t root, uint32_t node) const {
    for (uint32_t x = node; x; x = pool_.at(x).parent) {
      if (x == root) return true;
    }
    return false;
  }

  // One of the chain from start is node or an ancestor of it.
  bool chainIsAncestor(uint32_t start, uint32_t node) const {
    // Only one node on the way up from node can share the chain's parent, so the climb stops at
    // that level and tests that one against the chain.
    uint32_t parent = pool_.at(start).parent;
    for (uint32_t x = node; x; x = pool_.at(x).parent) {
      if (pool_.at(x).parent == parent) return chainContains(start, x);
    }
    return false;
  }

  // Every change of a key node's children chain (and of a child's key text) moves its stamp.
  void touchChildren(uint32_t parent) {
    // Parent 0 means a parentless chain, which the pool's change stamp covers. A parent must be a
    // key node, since the stamp shares v with the values of other classes.
    if (parent) ++pool_.at(parent).v.childStamp;
  }

  // Detaches s alone; it becomes a parentless single node.
  void unlinkOne(uint32_t s) {
    metaNodeS& n = pool_.at(s);
    uint32_t parent = n.parent;
    touchChildren(parent);
    uint32_t next = n.next;
    uint32_t prev = n.prev;
    if (isFirst(s)) {
      // The second node becomes the first and takes over the link to the last. If it is also the
      // last, prev is that node itself.
      if (next) pool_.at(next).prev = prev;
      if (parent) pool_.at(parent).first = next;
    } else {
      // Found before the links change: once prev's next is 0, the backward walk in a parentless
      // chain would take the wrong node for the first.
      uint32_t first = firstOf(s);
      pool_.at(prev).next = next;
      if (next) {
        pool_.at(next).prev = prev;
      } else {
        // s was the last: taking C out of A B C leaves B.next 0 and A.prev pointing to B.
        pool_.at(first).prev = prev;
      }
    }
    n.parent = 0;
    n.next = 0;
    n.prev = s;
  }

  // Detaches s and its following siblings; they stay a parentless chain. Answers the last one.
  uint32_t detachChain(uint32_t s) {
    // Both ends are read before the cut. Detaching C from A B C D gives B.next 0, A.prev B and
    // C.prev D, and answers D.
    uint32_t first = firstOf(s);
    uint32_t last = pool_.at(first).prev;
    uint32_t parent = pool_.at(s).parent;
    touchChildren(parent);
    if (s == first) {
      if (parent) pool_.at(parent).first = 0;
    } else {
      uint32_t prev = pool_.at(s).prev;
      pool_.at(prev).next = 0;
      pool_.at(first).prev = prev;
    }
    pool_.at(s).prev = last;
    // Runs to the end of the chain, so the cost grows with the number of siblings moved.
    for (uint32_t x = s; x; x = pool_.at(x).next) pool_.at(x).parent = 0;
    return last;
  }

  void setParents(uint32_t head, uint32_t parent) {
    // Stops at the first next of 0, so the chain must still end at its own last node when this is
    // called.
    for (uint32_t x = head; x; x = pool_.at(x).next) pool_.at(x).parent = parent;
  }

  // Appends the detached chain head..last as the last children of parent.
  void appendDetachedChain(uint32_t head, uint32_t last, uint32_t parent) {
    setParents(head, parent);
    touchChildren(parent);
    uint32_t first = pool_.at(parent).first;
    if (!first) {
      pool_.at(parent).first = head;
      pool_.at(head).prev = last;
      return;
    }
    // The old last child is at hand through first's prev; it links on to head, and first's prev
    // then names the new last.
    uint32_t oldLast = pool_.at(first).prev;
    pool_.at(oldLast).next = head;
    pool_.at(head).prev = oldLast;
    pool_.at(first).prev = last;
  }

  // Puts the detached chain head..last right behind after, under after's parent or in its
  // parentless chain.
  void insertAfterDetached(uint32_t head, uint32_t last, uint32_t after) {
    uint32_t parent = pool_.at(after).parent;
    setParents(head, parent);
    touchChildren(parent);
    uint32_t next = pool_.at(after).next;
    // Needed only when after is the last node, because first's prev must then move to last. It is
    // looked up before after's next changes: with that link no longer 0, isFirst would fail for
    // the first node and the backward walk would not end there.
    uint32_t first = next ? 0 : firstOf(after);
    pool_.at(after).next = head;
    pool_.at(head).prev = after;
    pool_.at(last).next = next;
    if (next) {
      pool_.at(next).prev = last;
    } else {
      pool_.at(first).prev = last;
    }
  }

  // Takes a single detached node, not a chain. In front of a later sibling it amounts to inserting
  // behind that one's prev; only the first place needs links of its own.
  void insertBeforeDetached(uint32_t s, uint32_t before) {
    if (!isFirst(before)) {
      insertAfterDetached(s, s, pool_.at(before).prev);
      return;
    }
    uint32_t parent = pool_.at(before).parent;
    touchChildren(parent);
    pool_.at(s).parent = parent;
    // s takes over the link to the last node before before's prev is turned to s. If before stood
    // alone, its prev was itself, which is right for s as well.
    pool_.at(s).prev = pool_.at(before).prev;
    pool_.at(s).next = before;
    pool_.at(before).prev = s;
    if (parent) pool_.at(parent).first = s;
  }

  bool sameValue(uint32_t a, uint32_t b) const {
    const metaNodeS& x = pool_.at(a);
    const metaNodeS& y = pool_.at(b);
    if (x.cls != y.cls) return false;
    switch (x.cls) {
      case clsKey:
        // Equal key texts share one id in the pool, so comparing ids is enough.
        return x.v.key == y.v.key;
      case clsString:
        return metaNodePoolC::stringOf(x) == metaNodePoolC::stringOf(y);
      case clsInt:
        return x.v.i == y.v.i;
      case clsDouble:
        return sameNumber(x, y);
      case clsVariant:
        // Two variant nodes without a value are equal, and one without never equals one with.
        if (!x.v.var || !y.v.var) return x.v.var == y.v.var;
        return metaVariantSeam().equal(x.v.var, y.v.var);
      default:
        return true;
    }
  }

  // Lock-step pre-order walk of both subtrees.
  bool sameSubtree(uint32_t ra, uint32_t rb) const {
    uint32_t x = ra;
    uint32_t y = rb;
    for (;;) {
      if (!sameValue(x, y)) return false;
      uint32_t fx = pool_.at(x).first;
      uint32_t fy = pool_.at(y).first;
      // One node has children and the other has none. The same test on next below finds child
      // lists of different length, so x and y stay at matching places.
      if ((fx != 0) != (fy != 0)) return false;
      if (fx) {
        x = fx;
        y = fy;
        continue;
      }
      for (;;) {
        // Checked before next, so the siblings of the two roots are left out of the comparison.
        if (x == ra) return true;
        uint32_t nx = pool_.at(x).next;
        uint32_t ny = pool_.at(y).next;
        if ((nx != 0) != (ny != 0)) return false;
        if (nx) {
          x = nx;
          y = ny;
          break;
        }
        x = pool_.at(x).parent;
        y = pool_.at(y).parent;
      }
    }
  }

  // The pattern's value matches the node's (numbers by value), and every child of the pattern
  // matches some child of the node.
  bool matches(uint32_t pattern, uint32_t node, uint32_t depth) const {
    const metaNodeS& p = pool_.at(pattern);
    const metaNodeS& n = pool_.at(node);
    bool pn = p.cls == clsInt || p.cls == clsDouble;
    bool nn = n.cls == clsInt || n.cls == clsDouble;
    if (pn || nn) {
      if (!(pn && nn) || !sameNumber(p, n)) return false;
    } else if (!sameValue(pattern, node)) {
      return false;
    }
    // At the reader's depth limit children are no longer compared, so a pattern that still has
    // some does not match. This also bounds the recursion.
    if (depth >= metaTextLimits().maxDepth) return !p.first;
    for (uint32_t pc = p.first; pc; pc = pool_.at(pc).next) {
      bool found = false;
      // Order does not matter, extra children of the node are ignored, and one child may serve
      // several of the pattern's: a pattern K(1 1) matches K(1).
      for (uint32_t nc = n.first; nc && !found; nc = pool_.at(nc).next) found = matches(pc, nc, depth + 1);
      if (!found) return false;
    }
    return true;
  }

  uint32_t cloneOne(uint32_t s) {
    uint32_t c = pool_.allocateOne();
    if (!c) return 0;
    if (!cloneInto(s, c)) {
      pool_.at(c).cls = clsEmpty;
      pool_.freeSubtree(c);
      return 0;
    }
    return c;
  }

  // Fills slot c as a parentless copy of s without children; false when memory ran out.
  bool cloneInto(uint32_t s, uint32_t c) {
    const metaNodeS& src = pool_.at(s);
    metaNodeS& dst = pool_.at(c);
    dst.parent = dst.first = dst.next = 0;
    dst.prev = c;
    dst.inlineLen = 0;
    dst.flags = 0;
    dst.v.d = 0;
    // Stays empty until the payload is in place, so that a failed copy leaves a slot that can be
    // freed.
    dst.cls = clsEmpty;
    switch (src.cls) {
      case clsKey:
        // The copy shares the key's id, so the key gets one more reference for the node that now
        // uses it.
        pool_.addKeyRefs(src.v.key, 1);
        dst.v.key = src.v.key;
        break;
      case clsString:
        if (!pool_.setString(dst, metaNodePoolC::stringOf(src))) return false;
        break;
      case clsVariant:
        dst.v.var = src.v.var ? metaVariantSeam().copy(src.v.var) : nullptr;
        if (src.v.var && !dst.v.var) return false;
        break;
      default:
        dst.v = src.v;
        break;
    }
    dst.cls = src.cls;
    if (src.flags & flagTag) pool_.setTag(c, pool_.tag(s));
    return true;
  }

  // Copies the subtree at node and, unless single, those of its following siblings, linked as a
  // new parentless chain. Either the whole chain is copied or what was made is freed again.
  unsigned copyOf(metaTreePtrT node, metaTreePtrT* copy, bool single) {
    if (!copy) return kFail;
    *copy = nullptr;
    uint32_t s = pool_.resolve(node);
    if (!s) return kFail;
    uint32_t head = 0;
    uint32_t last = 0;
    for (uint32_t top = s; top; top = single ? 0 : pool_.at(top).next) {
      uint32_t c = copySubtree(top);
      if (!c) {
        if (head) freeChain(head);
        return kFail;
      }
      if (!head) {
        head = c;
      } else {
        pool_.at(last).next = c;
        pool_.at(c).prev = last;
        // Keeps the first copy's prev on the newest one, so the chain is well formed after each
        // step.
        pool_.at(head).prev = c;
      }
      last = c;
    }
    pool_.bump();
    *copy = pool_.handle(head);
    return kOk;
  }

  void freeChain(uint32_t x) {
    while (x) {
      // Read before freeing, and the link is then cut so that the subtree is freed as a node of
      // its own.
      uint32_t next = pool_.at(x).next;
      pool_.at(x).next = 0;
      pool_.freeSubtree(x);
      x = next;
    }
  }

  // Copies a subtree in pre-order, appending each copy as the last child of its parent's copy.
  uint32_t copySubtree(uint32_t root) {
    uint32_t rootCopy = cloneOne(root);
    if (!rootCopy) return 0;
    uint32_t x = root;
    uint32_t cx = rootCopy;
    for (;;) {
      uint32_t child = pool_.at(x).first;
      if (child) {
        uint32_t cc = cloneOne(child);
        // Leaves the outer loop and so reaches the failed label; the inner loop below needs the
        // goto to get there.
        if (!cc) break;
        // Attached at once, so at any failure freeing rootCopy takes with it whatever has been
        // copied so far.
        appendDetachedChain(cc, cc, cx);
        x = child;
        cx = cc;
        continue;
      }
      for (;;) {
        // Tested before next, so the copy does not run on into the root's siblings.
        if (x == root) return rootCopy;
        uint32_t next = pool_.at(x).next;
        if (next) {
          uint32_t cn = cloneOne(next);
          if (!cn) goto failed;
          // cx always stands on the copy of x, so its parent is the copy that the sibling belongs
          // under.
          appendDetachedChain(cn, cn, pool_.at(cx).parent);
          x = next;
          cx = cn;
          break;
        }
        x = pool_.at(x).parent;
        cx = pool_.at(cx).parent;
      }
    }
  failed:
    pool_.freeSubtree(rootCopy);
    return 0;
  }

  metaNodePoolC& pool_;
};

}  // namespace

IMetaTreeApi& metaTreeStore() {
  // Never destroyed and not on the heap: usable until the library is unloaded, nothing left then.
  alignas(storeC) static unsigned char storage[sizeof(storeC)];
  // Initialised once, on the first call, even when several threads make it at the same time, as
  // the language guarantees for local statics. A plain pointer needs no destructor at exit.
  static storeC* store = new (storage) storeC();
  return *store;
}

// Speaks for the calling thread only, so it has to be asked on the thread that called writeFile.
// It is empty when the last call succeeded or failed for a bad node or path.
std::string metaTreeStoreWriteError() { return std::string(tWriteError.text, tWriteError.size); }

metaPoolStatsS metaTreeStoreStats() { return metaNodePoolC::instance().stats(); }

}  // namespace metastore
