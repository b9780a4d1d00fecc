// The tree store: the neutral-model trees live in the outside library QuilMetaApi and are reached
// through one IMetaTreeApi object, handed out by its export getIMetaTreeApi. Nodes are opaque
// handles; the text format of files and texts is described in platform/quilmetaapi/FORMAT.md.
//
// Every operation answers a status: 0 success, 1 failure (a null, released or never issued handle,
// an argument out of range, a refused link, a read or write error). Results come through out
// parameters, which are set to 0 (null, empty text) first, so on failure they hold 0.
//
// Threads: a tree (a node, its subtree and its chain) is used by one thread at a time; different
// trees may be used by different threads at once. Texts are UTF-8 byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Handle of one node of the store; null means none. A handle that was released or never issued
// is refused by every operation, never dereferenced.
using metaTreePtrT = struct metaTreeNodeTag*;

// Handle of a variant of the core library's variant service.
using metaVariantT = void*;

// Values of getNodeClass.
enum metaNodeClassE : int32_t {
  metaNodeKey = 0,      // key node: an element name or a name token; only key nodes have children
  metaNodeString = 1,   // string value
  metaNodeInteger = 2,  // number written as a 32-bit integer
  metaNodeDouble = 3,   // number written as a double
  metaNodeEmpty = 4,    // empty node
  metaNodeVariant = 5,  // variant value
};

class IMetaTreeApi {
 public:
  // Integer that changes whenever any tree of the store changes.
  [[nodiscard]] virtual unsigned getChangeStamp(int64_t* stamp) = 0;

  // Reads a file or a text; root = the first node of the top-level chain, which the caller
  // releases (each top-level node with releaseNode). Bad text gives a null root and a message
  // with line and column (getReadError).
  [[nodiscard]] virtual unsigned readFile(const char* path, metaTreePtrT* root) = 0;
  [[nodiscard]] virtual unsigned parseString(std::string_view text, metaTreePtrT* root) = 0;
  // single 1: the node alone; 0: with its following siblings. option 1: one element per line
  // (files), 0: one line (texts). result 1 when the file was written whole; a failed write
  // leaves an existing file untouched.
  [[nodiscard]] virtual unsigned writeFile(metaTreePtrT node, const char* path, int32_t single,
                                           int32_t option, int32_t* result) = 0;
  [[nodiscard]] virtual unsigned writeString(metaTreePtrT node, std::string* text, int32_t single,
                                             int32_t option) = 0;
  // Appends the text of the node alone (its token in the text format) to text.
  [[nodiscard]] virtual unsigned appendNodeText(metaTreePtrT node, std::string* text) = 0;

  // A copy of the node without children, parentless; it carries the tag.
  [[nodiscard]] virtual unsigned cloneNode(metaTreePtrT node, metaTreePtrT* copy) = 0;
  // New parentless nodes, owned by the caller until linked into a tree.
  [[nodiscard]] virtual unsigned newKeyNode(std::string_view text, metaTreePtrT* node) = 0;
  [[nodiscard]] virtual unsigned newIntNode(int32_t value, metaTreePtrT* node) = 0;
  [[nodiscard]] virtual unsigned newDoubleNode(double value, metaTreePtrT* node) = 0;
  [[nodiscard]] virtual unsigned newStringNode(std::string_view text, metaTreePtrT* node) = 0;
  [[nodiscard]] virtual unsigned newEmptyNode(metaTreePtrT* node) = 0;

  // Unlinks the node and frees it with its subtree; its handle and theirs become invalid.
  [[nodiscard]] virtual unsigned releaseNode(metaTreePtrT node) = 0;

  [[nodiscard]] virtual unsigned isKey(metaTreePtrT node, int32_t* yes) = 0;
  [[nodiscard]] virtual unsigned isString(metaTreePtrT node, int32_t* yes) = 0;
  // Integer and double nodes are numbers.
  [[nodiscard]] virtual unsigned isNumber(metaTreePtrT node, int32_t* yes) = 0;
  // Failure when the node is not of that kind.
  [[nodiscard]] virtual unsigned getKeyText(metaTreePtrT node, std::string* text) = 0;
  [[nodiscard]] virtual unsigned getStringText(metaTreePtrT node, std::string* text) = 0;
  [[nodiscard]] virtual unsigned getNumber(metaTreePtrT node, double* value) = 0;
  // One of metaNodeClassE.
  [[nodiscard]] virtual unsigned getNodeClass(metaTreePtrT node, int32_t* nodeClass) = 0;
  // Setters write a node of their kind (setInt and setDouble any number, which takes the
  // written kind) or an empty node, which takes the kind; other nodes are refused unchanged.
  [[nodiscard]] virtual unsigned setKeyText(metaTreePtrT node, std::string_view text) = 0;
  [[nodiscard]] virtual unsigned setInt(metaTreePtrT node, int32_t value) = 0;
  [[nodiscard]] virtual unsigned setDouble(metaTreePtrT node, double value) = 0;
  [[nodiscard]] virtual unsigned setStringText(metaTreePtrT node, std::string_view text) = 0;

  // Appends source's children, in order, to target's children. Refused when target lies in
  // source's subtree or is no key node.
  [[nodiscard]] virtual unsigned moveChildren(metaTreePtrT target, metaTreePtrT source) = 0;

  // First node of the chain from start that matches the pattern node (FORMAT.md, "Matching").
  // single 1: the chain only; 0: the chain and its descendants in pre-order.
  [[nodiscard]] virtual unsigned findMatch(metaTreePtrT pattern, metaTreePtrT start, int32_t single,
                                           metaTreePtrT* match) = 0;
  // node is root or lies below it; single 0 also accepts root's following siblings and their
  // subtrees.
  [[nodiscard]] virtual unsigned isInside(metaTreePtrT root, metaTreePtrT node, int32_t single,
                                          int32_t* inside) = 0;

  // Integer tag of a node, 0 = none; copies carry the tags.
  [[nodiscard]] virtual unsigned getTag(metaTreePtrT node, intptr_t* tag) = 0;
  [[nodiscard]] virtual unsigned setTag(metaTreePtrT node, intptr_t tag) = 0;

  // Deep copies, parentless, owned by the caller: the node and its following siblings, or the
  // node alone, each with its subtree.
  [[nodiscard]] virtual unsigned copyChain(metaTreePtrT node, metaTreePtrT* copy) = 0;
  [[nodiscard]] virtual unsigned copyNode(metaTreePtrT node, metaTreePtrT* copy) = 0;

  // Navigation; null where there is none. getRoot: the topmost ancestor (the node itself when it
  // has no parent). getFirstSibling, getLastSibling: the ends of the node's chain.
  [[nodiscard]] virtual unsigned getParent(metaTreePtrT node, metaTreePtrT* parent) = 0;
  [[nodiscard]] virtual unsigned getRoot(metaTreePtrT node, metaTreePtrT* root) = 0;
  [[nodiscard]] virtual unsigned getNextSibling(metaTreePtrT node, metaTreePtrT* next) = 0;
  [[nodiscard]] virtual unsigned getPrevSibling(metaTreePtrT node, metaTreePtrT* prev) = 0;
  [[nodiscard]] virtual unsigned getFirstChild(metaTreePtrT node, metaTreePtrT* child) = 0;
  [[nodiscard]] virtual unsigned getFirstSibling(metaTreePtrT node, metaTreePtrT* first) = 0;
  [[nodiscard]] virtual unsigned getLastSibling(metaTreePtrT node, metaTreePtrT* last) = 0;

  // equal 1 when both trees are equal (FORMAT.md, "Equality"); two nulls are equal. single 1:
  // a and b with their subtrees; 0: also their following siblings, pairwise.
  [[nodiscard]] virtual unsigned compareTrees(metaTreePtrT a, metaTreePtrT b, int32_t single,
                                              int32_t* equal) = 0;

  // Detaches the node alone from its parent and chain; detached = node.
  [[nodiscard]] virtual unsigned unlinkNode(metaTreePtrT node, metaTreePtrT* detached) = 0;
  // Nodes of the chain from node to its end; 0 for null.
  [[nodiscard]] virtual unsigned countChain(metaTreePtrT node, int32_t* count) = 0;

  // Releases all children of the node.
  [[nodiscard]] virtual unsigned clearChildren(metaTreePtrT node) = 0;
  // value (alone, detached from where it was) becomes node's first child.
  [[nodiscard]] virtual unsigned setContent(metaTreePtrT value, metaTreePtrT node) = 0;

  // Links node and its following siblings into previous's chain directly after previous.
  [[nodiscard]] virtual unsigned linkAfter(metaTreePtrT node, metaTreePtrT previous) = 0;
  // node alone (detached from where it was) directly after or before sibling.
  [[nodiscard]] virtual unsigned insertAfter(metaTreePtrT node, metaTreePtrT sibling) = 0;
  [[nodiscard]] virtual unsigned insertBefore(metaTreePtrT node, metaTreePtrT sibling) = 0;
  // child and its following siblings (detached from where they were) become parent's last
  // children. Links that would make a node its own ancestor are refused.
  [[nodiscard]] virtual unsigned appendChild(metaTreePtrT child, metaTreePtrT parent) = 0;

  // A new key node without children.
  [[nodiscard]] virtual unsigned newElementNode(std::string_view name, metaTreePtrT* node) = 0;
  // Node at a 0-based position of the chain from first; null past the end.
  [[nodiscard]] virtual unsigned childAt(metaTreePtrT first, int32_t position, metaTreePtrT* node) = 0;
  // New element inserted among parent's children at position; -1 or past the end: at the end.
  [[nodiscard]] virtual unsigned createChild(metaTreePtrT parent, std::string_view name, int32_t position,
                                             metaTreePtrT* child) = 0;

  [[nodiscard]] virtual unsigned isVariant(metaTreePtrT node, int32_t* yes) = 0;
  // A new variant handle holding a copy of the node's variant; the caller releases it.
  [[nodiscard]] virtual unsigned getVariant(metaTreePtrT node, metaVariantT* variant) = 0;
  // The node (a variant or empty node) keeps a copy of the variant.
  [[nodiscard]] virtual unsigned setVariant(metaTreePtrT node, metaVariantT variant) = 0;

  // The message of the calling thread's last failed readFile or parseString ("line L, column C:
  // what"); empty after a successful one.
  [[nodiscard]] virtual unsigned getReadError(std::string* message) = 0;

  // Integer that changes whenever the node's chain of children changes (a child linked,
  // unlinked, moved or released) or the key text of one of its children changes; changes deeper
  // in the subtree leave it. 0 for a node that is no key node. Caches of a node's children
  // compare it, together with the node's handle, to stay valid while other parts of the tree
  // change.
  [[nodiscard]] virtual unsigned getChildStamp(metaTreePtrT node, int64_t* stamp) = 0;

 protected:
  ~IMetaTreeApi() = default;
};

// The export of QuilMetaApi: fills api with the store (never released); 0 on success.
extern "C" {
typedef unsigned getIMetaTreeApiFn(IMetaTreeApi** api);
}
