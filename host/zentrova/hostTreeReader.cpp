/*
 * Reads trees through the store's status calls and turns a wrong shape into a message. The string
 * and integer readers check an element by its children and their node class, and report through
 * fail, which keeps the earliest message. The two chain functions have the store parse a text or
 * file, pass the first top-level node to a callback and release the chain whether the callback
 * succeeded or not. No node of the chain may be used after that.
 */
#include "hostTreeReader.h"

bool hostTreeReaderC::fail(const std::string& where, const std::string& what) {
  // After fail("a", "x"), a later fail("b", "y") leaves "a: x" in place. The constant false lets a
  // reader report and return in one statement.
  if (error.empty()) error = where + ": " + what;
  return false;
}

std::string hostTreeReaderC::keyOf(metaTreePtrT node) const {
  std::string key;
  int32_t yes = 0;
  if (store_.isKey(node, &yes) == 0 && yes) (void)store_.getKeyText(node, &key);
  return key;
}

std::vector<metaTreePtrT> hostTreeReaderC::children(metaTreePtrT node) const {
  std::vector<metaTreePtrT> out;
  metaTreePtrT child = nullptr;
  if (store_.getFirstChild(node, &child) != 0) return out;
  while (child) {
    out.push_back(child);
    metaTreePtrT next = nullptr;
    // A failing step ends the walk, and the caller gets the children collected so far.
    if (store_.getNextSibling(child, &next) != 0) break;
    child = next;
  }
  return out;
}

int32_t hostTreeReaderC::nodeClass(metaTreePtrT node) const {
  int32_t cls = -1;
  (void)store_.getNodeClass(node, &cls);
  return cls;
}

bool hostTreeReaderC::text(metaTreePtrT element, const std::string& where, std::string& out) {
  const std::vector<metaTreePtrT> items = children(element);
  // The count is tested first, since an element without children has no items[0] to ask about.
  if (items.size() != 1 || nodeClass(items[0]) != metaNodeString) {
    return fail(where, keyOf(element) + " needs one string");
  }
  return store_.getStringText(items[0], &out) == 0 || fail(where, "unreadable string");
}

bool hostTreeReaderC::integer(metaTreePtrT element, const std::string& where, int64_t low, int64_t high,
                              int64_t& out) {
  const std::vector<metaTreePtrT> items = children(element);
  if (items.size() != 1) return fail(where, keyOf(element) + " needs one integer");
  return integerItem(element, items[0], where, low, high, out);
}

// The element only supplies the key for the messages, so a caller with several children can check
// them one by one.
bool hostTreeReaderC::integerItem(metaTreePtrT element, metaTreePtrT item, const std::string& where,
                                  int64_t low, int64_t high, int64_t& out) {
  // The store answers numbers as double, which holds whole numbers exactly up to 2 to the power
  // 53.
  double value = 0;
  if (nodeClass(item) != metaNodeInteger || store_.getNumber(item, &value) != 0) {
    return fail(where, keyOf(element) + " needs one integer");
  }
  out = static_cast<int64_t>(value);
  // Both ends are allowed: for 0 to 10, 10 passes and 11 is reported. The refused number is
  // already in out by then, so out counts only when the result is true.
  if (out < low || out > high) {
    return fail(where, keyOf(element) + " " + std::to_string(out) + " is out of the range " +
                           std::to_string(low) + " to " + std::to_string(high));
  }
  return true;
}

namespace {

// The chain a parse or read gave (status, its first node) handed to read, then released whole
// (the reader keeps copies of what it needs). A status other than 0 gives the store's read
// error (with its line and column) without calling read.
bool hostReadChain(IMetaTreeApi& store, unsigned status, metaTreePtrT first, std::string& error,
                   const std::function<bool(metaTreePtrT first, std::string& error)>& read) {
  if (status != 0) {
    std::string message;
    (void)store.getReadError(&message);
    error = message.empty() ? "cannot be read" : message;
    return false;
  }
  // The answer is kept until the chain is released, so a reader that fails does not leave nodes
  // behind.
  const bool ok = read(first, error);
  while (first) {
    // The sibling must be fetched before the node is released, because the released node can no
    // longer be asked for it.
    metaTreePtrT next = nullptr;
    if (store.getNextSibling(first, &next) != 0) next = nullptr;
    (void)store.releaseNode(first);
    first = next;
  }
  return ok;
}

}  // namespace

bool hostParseChain(IMetaTreeApi& store, std::string_view text, std::string& error,
                    const std::function<bool(metaTreePtrT first, std::string& error)>& read) {
  metaTreePtrT root = nullptr;
  const unsigned status = store.parseString(text, &root);
  return hostReadChain(store, status, root, error, read);
}

bool hostLoadChain(IMetaTreeApi& store, const std::string& path, std::string& error,
                   const std::function<bool(metaTreePtrT first, std::string& error)>& read) {
  metaTreePtrT root = nullptr;
  const unsigned status = store.readFile(path.c_str(), &root);
  if (hostReadChain(store, status, root, error, read)) return true;
  // The path goes before the callback's errors as well as the store's: "cannot be read" for the
  // path a.txt becomes "a.txt: cannot be read".
  error = path + ": " + error;
  return false;
}
