/*
 * Reads nodes of the tree store through one interface, fetched on first use and shared by all
 * callers. treeChainC releases a chain of siblings when it is destroyed, while treeWalkerC lists
 * children and reads keys, texts and integers. Calls that return nonzero count as failed; the
 * walker mostly hands them to refuse, and its code relies on refuse not returning.
 */
#include "treeApi.h"

#include <algorithm>
#include <cstdlib>

// The tree store's export.
extern "C" getIMetaTreeApiFn getIMetaTreeApi;

IMetaTreeApi& geomcoreTreeApi() {
  // A local static is initialised once even when several threads arrive together; the others wait
  // for the result.
  static IMetaTreeApi* const api = [] {
    IMetaTreeApi* store = nullptr;
    if (getIMetaTreeApi(&store) != 0 || !store) std::abort();  // it answers for any non-null argument
    return store;
  }();
  return *api;
}

treeChainC::~treeChainC() {
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT node = first_;
  while (node) {
    metaTreePtrT next = nullptr;
    // The next sibling has to be fetched before the node is released, since the node is not to be
    // used afterwards.
    if (api.getNextSibling(node, &next) != 0 || api.releaseNode(node) != 0) return;
    node = next;
  }
}

std::vector<metaTreePtrT> treeWalkerC::chain(metaTreePtrT first) {
  std::vector<metaTreePtrT> nodes;
  for (metaTreePtrT node = first; node;) {
    nodes.push_back(node);
    // node is both the argument and the result; the walk ends when the store sets it to null. A
    // null first node gives an empty list.
    if (api_.getNextSibling(node, &node) != 0) refuse("the tree store refused a walk");
  }
  return nodes;
}

std::vector<metaTreePtrT> treeWalkerC::children(metaTreePtrT node) {
  metaTreePtrT first = nullptr;
  if (api_.getFirstChild(node, &first) != 0) refuse("the tree store refused a walk");
  return chain(first);
}

// An empty result stands for a node that is no key as well as for a failed call, so callers need
// to test only for that.
std::string treeWalkerC::keyOf(metaTreePtrT node) {
  int32_t yes = 0;
  std::string text;
  if (api_.isKey(node, &yes) != 0 || !yes || api_.getKeyText(node, &text) != 0) return std::string();
  return text;
}

// Used to word refusals, so a failed call here yields a general phrase instead of a refusal of its
// own.
std::string treeWalkerC::describe(metaTreePtrT node) {
  const std::string key = keyOf(node);
  if (!key.empty()) return key;
  std::string token;
  if (api_.appendNodeText(node, &token) != 0) return "a node";
  return "the value " + (token.size() > 40 ? token.substr(0, 40) + "..." : token);
}

int32_t treeWalkerC::nodeClass(metaTreePtrT node) {
  int32_t value = -1;
  if (api_.getNodeClass(node, &value) != 0) refuse("the tree store refused a walk");
  return value;
}

std::string treeWalkerC::text(metaTreePtrT element, const std::string& where) {
  const std::vector<metaTreePtrT> values = children(element);
  std::string result;
  // The count is tested first, so values[0] is read only when it exists.
  if (values.size() != 1 || nodeClass(values[0]) != metaNodeString ||
      api_.getStringText(values[0], &result) != 0)
    refuse(where + ": " + keyOf(element) + " holds no single text");
  return result;
}

// The range is checked on the double, before the cast, because converting a value that does not
// fit an int is undefined; low and high must therefore lie within int. A number out of range gets
// the same message as a missing one.
int treeWalkerC::integer(metaTreePtrT element, const std::string& where, double low, double high) {
  const std::vector<metaTreePtrT> values = children(element);
  double number = 0;
  if (values.size() != 1 || nodeClass(values[0]) != metaNodeInteger ||
      api_.getNumber(values[0], &number) != 0 || number < low || number > high)
    refuse(where + ": " + keyOf(element) + " holds no single integer");
  return static_cast<int>(number);
}

std::vector<metaTreePtrT> treeWalkerC::keyedChildren(metaTreePtrT element,
                                                     const std::vector<std::string_view>& keys,
                                                     const std::string& where, const std::string& unknown) {
  // One slot per key, in the order of keys. With keys a and b and only b given, the result is null
  // and then b's node; a missing key is not refused here, so callers must test for null.
  std::vector<metaTreePtrT> given(keys.size(), nullptr);
  for (metaTreePtrT child : children(element)) {
    const std::string key = keyOf(child);
    const auto found = std::find(keys.begin(), keys.end(), key);
    // Must come before the slot is taken: for an unknown key, found is the end and would index
    // past given.
    if (key.empty() || found == keys.end()) refuse(where + ": " + describe(child) + " " + unknown);
    metaTreePtrT& slot = given[static_cast<size_t>(found - keys.begin())];
    if (slot) refuse(where + ": " + key + " is given twice");
    slot = child;
  }
  return given;
}
