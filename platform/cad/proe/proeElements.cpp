// Element trees, their values and paths, selections, and the sample utilities that build and
// search trees. Every handle is checked against the live ones, so a freed or foreign handle is
// refused (-2) instead of being followed.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "cad/proe/proeStandin.h"

// A value's content together with its link to an owner. The handle given out as ProValue is the
// address of this object, so content is replaced in place and the object itself stays where it is
// while the handle lives.
struct proValueS {
  proe::valueS content;
  // The element whose own value this is; null for a value of the caller's or the session's.
  proElementS* element = nullptr;
};

// A node of an element tree. The pointers to the value, children and parent do not own anything:
// the objects belong to the maps in handlesS, so dropping a node means erasing its map entries and
// not just its links.
struct proElementS {
  ProElemId id = 0;
  // Null for an element without a value, which ProElementValueGet reports as not found and not as
  // a bad handle.
  proValueS* value = nullptr;
  std::vector<proElementS*> children;
  // Null for the root of a tree. When set, this element must also stand in the parent's children,
  // since detach relies on finding it there.
  proElementS* parent = nullptr;
};

struct proElempathS {
  std::vector<ProElempathItem> items;
};

struct proSelectionS {
  proe::selectionS content;
};

namespace proe {

namespace {

using proe::standinC;

// The live handles of the session, owned here.
struct handlesS {
  // In each of these maps the key is the address of the object that the entry owns. Looking up a
  // handle therefore compares addresses without reading through the handle, and erasing an entry
  // destroys the object.
  std::map<proElementS*, std::unique_ptr<proElementS>> elements;
  std::map<proValueS*, std::unique_ptr<proValueS>> values;
  std::map<proElempathS*, std::unique_ptr<proElempathS>> paths;
  std::map<proSelectionS*, std::unique_ptr<proSelectionS>> selections;
};

// Built on the first call and then shared by the whole process, so all the functions here see the
// same set of live handles.
handlesS& handles() {
  static handlesS all;
  return all;
}

// Gives the handle back if it is a key of the map, and null for a null or unknown one. Callers
// must test the result before they use it, because this is the step that keeps a dead pointer from
// being followed.
template <class T>
T* liveIn(const std::map<T*, std::unique_ptr<T>>& live, T* handle) {
  return handle && live.count(handle) ? handle : nullptr;
}

proElementS* element(ProElement handle) { return liveIn(handles().elements, handle); }
proValueS* value(ProValue handle) { return liveIn(handles().values, handle); }
proElempathS* path(ProElempath handle) { return liveIn(handles().paths, handle); }

// Registers a new value and returns its handle. With an owner, the value is erased in freeTree
// along with the element; with a null owner it is not tied to any tree.
proValueS* addValue(const valueS& content, proElementS* owner) {
  auto made = std::make_unique<proValueS>();
  made->content = content;
  made->element = owner;
  // The address is taken before the move into the map, which leaves made empty.
  proValueS* raw = made.get();
  handles().values.emplace(raw, std::move(made));
  return raw;
}

// Registers a new element with no parent, value or children. Until it is linked below another
// element it is a tree of its own and is counted by liveElementTrees.
proElementS* addElement(ProElemId id) {
  auto made = std::make_unique<proElementS>();
  made->id = id;
  proElementS* raw = made.get();
  handles().elements.emplace(raw, std::move(made));
  return raw;
}

// Frees the element and its subtree (not detached from a parent: the caller does that).
void freeTree(proElementS* root) {
  // Goes depth first, so the children are gone before their parent. Root's own entry has to be
  // erased last, because the loop and the value lookup still read from it.
  for (proElementS* child : root->children) freeTree(child);
  if (root->value) handles().values.erase(root->value);
  handles().elements.erase(root);
}

// Unlinks both directions, the parent's list and the child's parent pointer, and leaves the
// subtree below child intact. A root is left as it is.
void detach(proElementS* child) {
  if (!child->parent) return;
  auto& siblings = child->parent->children;
  // The result of find is used unchecked. This holds as long as whoever sets parent also adds the
  // child to that parent's list.
  siblings.erase(std::find(siblings.begin(), siblings.end(), child));
  child->parent = nullptr;
}

// Overwrites an existing value in place, so a ProValue handle got earlier from this element stays
// live and shows the new content. A new value is made just for an element that has none.
void setValue(proElementS* target, const valueS& content) {
  if (target->value) {
    target->value->content = content;
  } else {
    target->value = addValue(content, target);
  }
}

// The element at the path below root (the path's first item is a child of root); null when
// there is none.
proElementS* at(proElementS* root, const std::vector<ProElempathItem>& items) {
  // With no items the loop is skipped and root itself is the answer. Items 3, 12 lead to the child
  // of root with id 3, then to that element's child with id 12.
  proElementS* current = root;
  for (const ProElempathItem& item : items) {
    // Steps are matched by element id, so an item of another type ends the search as if the
    // element did not exist.
    if (item.type != PRO_ELEM_PATH_ITEM_TYPE_ID) return nullptr;
    proElementS* found = nullptr;
    for (proElementS* child : current->children)
      if (child->id == item.elem_id) {
        // The first match wins. Of two siblings with the same id, the later one cannot be reached
        // by a path.
        found = child;
        break;
      }
    if (!found) return nullptr;
    current = found;
  }
  return current;
}

// Writes the tree in preorder, each element before its children and one level less than theirs.
// This is the order that treeOf needs to rebuild the tree.
void collectRows(const proElementS* root, int level, std::vector<rowS>& rows) {
  rowS row;
  row.level = level;
  row.id = root->id;
  // An element without a value keeps the row's default value.
  if (root->value) row.value = root->value->content;
  rows.push_back(std::move(row));
  for (const proElementS* child : root->children) collectRows(child, level + 1, rows);
}

// The journal form of a path: ids 3 and 12 give "3.12", and an empty path gives "ROOT".
std::string pathText(const std::vector<ProElempathItem>& items) {
  std::string text;
  for (const ProElempathItem& item : items) text += (text.empty() ? "" : ".") + std::to_string(item.elem_id);
  return text.empty() ? "ROOT" : text;
}

}  // namespace

// Describes a handle for the journal without trusting it: "NULL" for null, "FREED" for one that is
// not live, and otherwise the id, as in "ELEMENT(7)".
std::string elementText(ProElement handle) {
  const proElementS* found = element(handle);
  return handle ? (found ? "ELEMENT(" + std::to_string(found->id) + ")" : "FREED") : "NULL";
}

namespace {

// The value types that contentOf lets in. PRO_VALUE_UNUSED is among them and stands for no value,
// which lets a table row describe an element without one. A type added here also needs a case in
// contentOf and dataOf, or its data is dropped silently.
bool validValueType(ProValueDataType type) {
  switch (type) {
    case PRO_VALUE_UNUSED:
    case PRO_VALUE_TYPE_INT:
    case PRO_VALUE_TYPE_DOUBLE:
    case PRO_VALUE_TYPE_POINTER:
    case PRO_VALUE_TYPE_WSTRING:
    case PRO_VALUE_TYPE_SELECTION:
    case PRO_VALUE_TYPE_MATRIX:
    case PRO_VALUE_TYPE_COLLECTION:
      return true;
    default:
      return false;
  }
}

// The content of value data handed in; false for a type the stand-in does not take or a
// selection that is none.
bool contentOf(const ProValueData& data, valueS& out) {
  // The output is cleared first, so nothing of an earlier value stays behind in the fields that
  // the new type does not use. After a false return it may be partly filled and should not be
  // used.
  out = {};
  if (!validValueType(data.type)) return false;
  out.type = data.type;
  switch (data.type) {
    case PRO_VALUE_TYPE_INT:
      out.i = data.v.i;
      break;
    case PRO_VALUE_TYPE_DOUBLE:
      out.d = data.v.d;
      break;
    case PRO_VALUE_TYPE_POINTER:
    case PRO_VALUE_TYPE_COLLECTION:
      // Just the address is kept, with no model name beside it, so pointerOf will later give this
      // same address back.
      out.p = data.v.p;
      break;
    case PRO_VALUE_TYPE_WSTRING:
      out.w = wideArgument(data.v.w);
      break;
    case PRO_VALUE_TYPE_SELECTION: {
      const selectionS* picked = selectionOf(data.v.r);
      if (!picked) return false;
      // The selection is copied, not referred to. The caller may free its handle afterwards
      // without changing the value.
      out.r = *picked;
      break;
    }
    case PRO_VALUE_TYPE_MATRIX:
      // The matrix arrives as a pointer to its rows, so it can be null and is checked before the
      // 16 numbers are copied.
      if (!data.v.m) return false;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = data.v.m[r][c];
      break;
    default:
      break;
  }
  return true;
}

// Value data of a value: texts point into the value; a selection is a new handle.
ProValueData dataOf(proValueS& held) {
  ProValueData data{};
  data.type = held.content.type;
  switch (held.content.type) {
    case PRO_VALUE_TYPE_INT:
      data.v.i = held.content.i;
      break;
    case PRO_VALUE_TYPE_DOUBLE:
      data.v.d = held.content.d;
      break;
    case PRO_VALUE_TYPE_POINTER:
      // Resolved through pointerOf and not copied straight, because a value that names a model may
      // hold an address that is no longer live.
      data.v.p = pointerOf(held.content);
      break;
    case PRO_VALUE_TYPE_COLLECTION:
      data.v.p = held.content.p;
      break;
    case PRO_VALUE_TYPE_WSTRING:
      // The text is not copied. The pointer holds until the value's content is replaced or the
      // value is freed; the same goes for the matrix below.
      data.v.w = held.content.w.data();
      break;
    case PRO_VALUE_TYPE_SELECTION:
      // Each read registers another selection, which counts in liveSelections until the caller
      // frees it.
      data.v.r = newSelection(held.content.r);
      break;
    case PRO_VALUE_TYPE_MATRIX:
      data.v.m = held.content.m;
      break;
    default:
      break;
  }
  return data;
}

// The common end of the typed setters: they build the content, and this checks the element, stores
// a copy and reports under the name of the calling function.
ProError setElementValue(const char* function, ProElement handle, const valueS& content) {
  return standinC::get().call(function, elementText(handle), [&](std::string&) -> ProError {
    proElementS* found = element(handle);
    if (!found) return PRO_TK_BAD_INPUTS;
    setValue(found, content);
    return PRO_TK_NO_ERROR;
  });
}

// Adds rows below base (whose level is baseLevel): each row goes below the last row of the
// level above it. False for a level that is not one below an open row.
bool addRows(proElementS* base, int baseLevel, const ProUtilElemtreeRow* rows, int count, std::string& why) {
  // The chain of elements from base down to the last one added, so open[d] is the parent for a row
  // of depth d + 1. Levels 1, 2, 2, 1 with baseLevel 0 give A below base, B and C below A, and D
  // below base.
  std::vector<proElementS*> open{base};
  for (int i = 0; i < count; ++i) {
    const ProUtilElemtreeRow& row = rows[i];
    const int depth = row.level - baseLevel;
    valueS content;
    // A row may go at most one level deeper than the row before it. After a row of depth 1 the
    // chain holds two elements, so depth 2 is accepted and depth 3 refused. The data is converted
    // before the element is made, so a refused row leaves no element of its own behind.
    if (depth < 1 || depth > static_cast<int>(open.size()) || !contentOf(row.data, content)) {
      why = "row " + std::to_string(i);
      // Rows added before the refused one stay below base. The caller has to discard them, which
      // ProUtilElemtreeCreate does by passing a scratch root.
      return false;
    }
    // Cuts the chain back to the parent of this row, closing the deeper elements and the earlier
    // siblings.
    open.resize(static_cast<size_t>(depth));
    proElementS* made = addElement(row.elem_id);
    if (content.type != PRO_VALUE_UNUSED) setValue(made, content);
    made->parent = open.back();
    open.back()->children.push_back(made);
    open.push_back(made);
  }
  return true;
}

}  // namespace

// Destroys all elements, values, paths and selections at once. Handles still held by callers then
// fail the liveness check.
void resetHandles() { handles() = {}; }

int32_t liveSelections() { return static_cast<int32_t>(handles().selections.size()); }

// Counts the elements without a parent. An element that was just allocated, or removed from its
// tree and handed to the caller, counts as a tree too.
int32_t liveElementTrees() {
  int32_t roots = 0;
  for (const auto& [raw, kept] : handles().elements)
    if (!raw->parent) ++roots;
  return roots;
}

// Builds live elements from rows in preorder and returns the root, or null for no rows. The tree
// belongs to the caller, who must free it as valueAtPath does.
ProElement treeOf(const std::vector<rowS>& rows) {
  if (rows.empty()) return nullptr;
  std::vector<proElementS*> open;
  proElementS* root = nullptr;
  for (const rowS& row : rows) {
    proElementS* made = addElement(row.id);
    if (row.value.type != PRO_VALUE_UNUSED) setValue(made, row.value);
    // The level is clamped and not refused as in addRows. With two open elements, a row of level 5
    // is treated as level 2 and goes below the last one; a negative level counts as 0.
    open.resize(static_cast<size_t>(std::max(0, std::min<int>(row.level, static_cast<int>(open.size())))));
    // An empty chain means a row of the top level. The first such row becomes the root. After a
    // second one the chain stays empty, so the rows that follow it are dropped as well.
    if (open.empty()) {
      if (root) {
        // Rows are kept well formed; a second root is not possible.
        freeTree(made);
        continue;
      }
      root = made;
    } else {
      made->parent = open.back();
      open.back()->children.push_back(made);
    }
    open.push_back(made);
  }
  return root;
}

// The reverse of treeOf. The handle may be an element inside a larger tree; its subtree is then
// written with that element at level 0. For a dead handle the caller's rows are left as they were.
bool rowsOf(ProElement tree, std::vector<rowS>& rows) {
  const proElementS* root = element(tree);
  if (!root) return false;
  rows.clear();
  collectRows(root, 0, rows);
  return true;
}

// The result points into the live handle. It must be copied before the selection is freed, and its
// content changes if the selection is set again.
const selectionS* selectionOf(ProSelection selection) {
  const proSelectionS* found = liveIn(handles().selections, selection);
  return found ? &found->content : nullptr;
}

// Registers a copy of the content under a new handle. It stays live until it is freed by one of
// the selection or reference functions, or until resetHandles.
ProSelection newSelection(const selectionS& content) {
  auto made = std::make_unique<proSelectionS>();
  made->content = content;
  proSelectionS* raw = made.get();
  handles().selections.emplace(raw, std::move(made));
  return raw;
}

ProValue newValue(const valueS& content) { return addValue(content, nullptr); }

// Looks a value up in stored rows by building a temporary tree, walking it and freeing it again. A
// null path asks for the root's own value, while a path handle that is not live is refused before
// any tree is built.
ProError valueAtPath(const std::vector<rowS>& rows, ProElempath path, valueS& out) {
  const proElempathS* steps = path ? proe::path(path) : nullptr;
  if (path && !steps) return PRO_TK_BAD_INPUTS;
  proElementS* root = element(treeOf(rows));
  if (!root) return PRO_TK_E_NOT_FOUND;
  const proElementS* found = steps ? at(root, steps->items) : root;
  const bool held = found && found->value;
  // Copied out before freeTree, which destroys the value that found points to. The flag is kept
  // for the same reason: found must not be read after that.
  if (held) out = found->value->content;
  freeTree(root);
  return held ? PRO_TK_NO_ERROR : PRO_TK_E_NOT_FOUND;
}

// Finds the model of the selected item: by its address while that is live, otherwise by the
// recorded name and type. The result is null if neither leads to a model, so callers have to
// expect that.
proMdlS* ownerOf(const selectionS& selection) {
  standinC& standin = standinC::get();
  if (proMdlS* live = standin.live(selection.item.owner)) return live;
  return selection.ownerName.empty() ? nullptr : standin.find(selection.ownerName, selection.ownerType);
}

// The same lookup for the model at the top of the component path. By name it is searched as an
// assembly, since no type is recorded for it.
proMdlS* pathOwnerOf(const selectionS& selection) {
  standinC& standin = standinC::get();
  if (proMdlS* live = standin.live(selection.path.owner)) return live;
  return selection.pathOwnerName.empty() ? nullptr : standin.find(selection.pathOwnerName, PRO_MDL_ASSEMBLY);
}

// A value without a model name gives its address back unchecked. With a name, the address is used
// while it is a live model, and otherwise the model is looked up by name and type.
void* pointerOf(const valueS& value) {
  if (value.model.empty() || standinC::get().live(static_cast<ProMdl>(value.p))) return value.p;
  return standinC::get().find(value.model, value.modelType);
}

selectionS selectionFor(const ProModelitem& item, const ProAsmcomppath* path) {
  selectionS made;
  made.item = item;
  // The name and type are recorded while the owner is live, because they cannot be read from its
  // address later. They are what ownerOf falls back on.
  if (const proMdlS* owner = standinC::get().live(item.owner)) {
    made.ownerName = owner->name;
    made.ownerType = owner->type;
  }
  if (path) {
    made.hasPath = true;
    made.path = *path;
    if (const proMdlS* top = standinC::get().live(path->owner)) made.pathOwnerName = top->name;
  }
  return made;
}

}  // namespace proe

using proe::standinC;

ProError ProElementAlloc(ProElemId id, ProElement* p_element) {
  return standinC::get().call("ProElementAlloc", std::to_string(id), [&](std::string&) -> ProError {
    if (!p_element) return PRO_TK_BAD_INPUTS;
    *p_element = proe::addElement(id);
    return PRO_TK_NO_ERROR;
  });
}

// Frees the element with its whole subtree and the values in it, and sets the caller's handle to
// null. Other handles into that subtree are dead afterwards.
ProError ProElementFree(ProElement* p_element) {
  return standinC::get().call("ProElementFree", p_element ? proe::elementText(*p_element) : "NULL",
                              [&](std::string&) -> ProError {
                                proElementS* found = p_element ? proe::element(*p_element) : nullptr;
                                if (!found) return PRO_TK_BAD_INPUTS;
                                // Must come before freeTree, which leaves the parent's list alone;
                                // otherwise the parent would keep a pointer to a destroyed child.
                                proe::detach(found);
                                proe::freeTree(found);
                                *p_element = nullptr;
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProElementIdGet(ProElement element, ProElemId* p_id) {
  return standinC::get().call("ProElementIdGet", proe::elementText(element), [&](std::string&) -> ProError {
    const proElementS* found = proe::element(element);
    if (!found || !p_id) return PRO_TK_BAD_INPUTS;
    *p_id = found->id;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProElementIntegerSet(ProElement element, int value) {
  proe::valueS content;
  content.type = PRO_VALUE_TYPE_INT;
  content.i = value;
  return proe::setElementValue("ProElementIntegerSet", element, content);
}

ProError ProElementDoubleSet(ProElement element, double value) {
  proe::valueS content;
  content.type = PRO_VALUE_TYPE_DOUBLE;
  content.d = value;
  return proe::setElementValue("ProElementDoubleSet", element, content);
}

// Stores the address of the collection, not a copy of what it holds.
ProError ProElementCollectionSet(ProElement element, ProCollection collection) {
  proe::valueS content;
  content.type = PRO_VALUE_TYPE_COLLECTION;
  content.p = collection;
  // A null collection is refused through call as well, so the failure is reported in the same way
  // as the others.
  if (!collection)
    return standinC::get().call("ProElementCollectionSet", "NULL",
                                [](std::string&) -> ProError { return PRO_TK_BAD_INPUTS; });
  return proe::setElementValue("ProElementCollectionSet", element, content);
}

ProError ProElementReferenceSet(ProElement element, ProReference reference) {
  standinC& standin = standinC::get();
  // Held from the lookup until the content has been copied, because referenced points into a live
  // handle and not to a copy.
  std::lock_guard guard(standin.lock());
  const proe::selectionS* referenced = proe::selectionOf(reference);
  if (!referenced)
    return standin.call("ProElementReferenceSet", proe::elementText(element),
                        [](std::string&) -> ProError { return PRO_TK_BAD_INPUTS; });
  proe::valueS content;
  content.type = PRO_VALUE_TYPE_SELECTION;
  content.r = *referenced;
  return proe::setElementValue("ProElementReferenceSet", element, content);
}

// Hands out the element's own value, not a copy. The handle follows later changes to the element's
// value and dies with the element; writing to it with ProValueDataSet changes the element.
ProError ProElementValueGet(ProElement element, ProValue* p_value) {
  return standinC::get().call("ProElementValueGet", proe::elementText(element),
                              [&](std::string&) -> ProError {
                                proElementS* found = proe::element(element);
                                if (!found || !p_value) return PRO_TK_BAD_INPUTS;
                                if (!found->value) return PRO_TK_E_NOT_FOUND;
                                *p_value = found->value;
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProElementValueSet(ProElement element, ProValue value) {
  return standinC::get().call("ProElementValueSet", proe::elementText(element),
                              [&](std::string&) -> ProError {
                                proElementS* found = proe::element(element);
                                proValueS* given = proe::value(value);
                                if (!found || !given) return PRO_TK_BAD_INPUTS;
                                // The element's own value handle may be passed back, and there is
                                // then nothing to do. Any other value is copied, so the caller's
                                // value and the element stay independent.
                                if (found->value != given)
                                  proe::setValue(found, proe::valueS(given->content));
                                return PRO_TK_NO_ERROR;
                              });
}

// The new value has default content and no owning element. It is filled with ProValueDataSet and
// can then be copied into an element by ProElementValueSet.
ProError ProValueAlloc(ProValue* p_value) {
  return standinC::get().call("ProValueAlloc", "", [&](std::string&) -> ProError {
    if (!p_value) return PRO_TK_BAD_INPUTS;
    *p_value = proe::newValue({});
    return PRO_TK_NO_ERROR;
  });
}

ProError ProValueDataGet(ProValue value, ProValueData* p_data) {
  return standinC::get().call("ProValueDataGet", value ? "VALUE" : "NULL",
                              [&](std::string& outputs) -> ProError {
                                proValueS* found = proe::value(value);
                                if (!found || !p_data) return PRO_TK_BAD_INPUTS;
                                *p_data = proe::dataOf(*found);
                                outputs = "-> " + std::to_string(p_data->type);
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProValueDataSet(ProValue value, const ProValueData* data) {
  return standinC::get().call("ProValueDataSet", data ? std::to_string(data->type) : std::string("NULL"),
                              [&](std::string&) -> ProError {
                                proValueS* found = proe::value(value);
                                proe::valueS content;
                                // The data is converted into a local first, so refused data leaves
                                // the value as it was.
                                if (!found || !data || !proe::contentOf(*data, content))
                                  return PRO_TK_BAD_INPUTS;
                                // Replaces the text or matrix that an earlier ProValueDataGet may
                                // have pointed to, so those pointers must not be used after this.
                                found->content = std::move(content);
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProElempathAlloc(ProElempath* p_path) {
  return standinC::get().call("ProElempathAlloc", "", [&](std::string&) -> ProError {
    if (!p_path) return PRO_TK_BAD_INPUTS;
    auto made = std::make_unique<proElempathS>();
    *p_path = made.get();
    proe::handles().paths.emplace(made.get(), std::move(made));
    return PRO_TK_NO_ERROR;
  });
}

// Replaces all the steps of a path. A count of 0 is accepted and gives the empty path, which means
// the tree itself.
ProError ProElempathDataSet(ProElempath path, const ProElempathItem* items, int count) {
  std::vector<ProElempathItem> given;
  // Copied ahead of the call because the journal text is made from the same items. With a negative
  // count or null items the copy stays empty, and the checks below refuse the call.
  if (items && count > 0) given.assign(items, items + count);
  return standinC::get().call("ProElempathDataSet", proe::pathText(given), [&](std::string&) -> ProError {
    proElempathS* found = proe::path(path);
    if (!found || count < 0 || (count && !items)) return PRO_TK_BAD_INPUTS;
    // All items are checked before any is stored, so a refused call keeps the path's old steps.
    for (const ProElempathItem& item : given)
      if (item.type != PRO_ELEM_PATH_ITEM_TYPE_ID) return PRO_TK_BAD_INPUTS;
    found->items = std::move(given);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProElempathFree(ProElempath* p_path) {
  return standinC::get().call("ProElempathFree", p_path && *p_path ? "PATH" : "NULL",
                              [&](std::string&) -> ProError {
                                proElempathS* found = p_path ? proe::path(*p_path) : nullptr;
                                if (!found) return PRO_TK_BAD_INPUTS;
                                proe::handles().paths.erase(found);
                                *p_path = nullptr;
                                return PRO_TK_NO_ERROR;
                              });
}

namespace {

// The element at the path (null: the tree itself) below a live tree; -2 for a handle that is
// none, -4 when the tree has no such element.
ProError elementAt(ProElement tree, ProElempath path, proElementS*& out) {
  out = nullptr;
  proElementS* root = proe::element(tree);
  const proElempathS* steps = path ? proe::path(path) : nullptr;
  // A path that was given but is not live is an error; it must not be mistaken for a null path,
  // which means the tree itself.
  if (!root || (path && !steps)) return PRO_TK_BAD_INPUTS;
  out = steps ? proe::at(root, steps->items) : root;
  return out ? PRO_TK_NO_ERROR : PRO_TK_E_NOT_FOUND;
}

// The journal text of both arguments, such as "ELEMENT(1), 3.12". The path part tells a null path,
// a dead one and an empty one apart as NULL, FREED and ROOT.
std::string treePathText(ProElement tree, ProElempath path) {
  const proElempathS* steps = proe::path(path);
  return proe::elementText(tree) + ", " + (path ? (steps ? proe::pathText(steps->items) : "FREED") : "NULL");
}

}  // namespace

// Links child as the last child of the element at path. It is not copied: the caller's handle
// stays live but now belongs to the tree, and freeing the tree frees it too.
ProError ProElemtreeElementAdd(ProElement tree, ProElempath path, ProElement child) {
  return standinC::get().call("ProElemtreeElementAdd",
                              treePathText(tree, path) + ", " + proe::elementText(child),
                              [&](std::string&) -> ProError {
                                proElementS* parent = nullptr;
                                proElementS* added = proe::element(child);
                                if (!added) return PRO_TK_BAD_INPUTS;
                                if (const ProError status = elementAt(tree, path, parent)) return status;
                                // Only a root is added, and never into its own tree.
                                if (added->parent) return PRO_TK_BAD_INPUTS;
                                // Walks from the target element up to its root. Meeting the added
                                // element on the way means the link would close a ring, and
                                // freeTree and collectRows would then never end.
                                for (proElementS* up = parent; up; up = up->parent)
                                  if (up == added) return PRO_TK_BAD_INPUTS;
                                added->parent = parent;
                                parent->children.push_back(added);
                                return PRO_TK_NO_ERROR;
                              });
}

// Gives the element inside the tree, not a copy, so changes made through the handle change the
// tree. On failure the caller's variable is not written.
ProError ProElemtreeElementGet(ProElement tree, ProElempath path, ProElement* p_element) {
  return standinC::get().call("ProElemtreeElementGet", treePathText(tree, path),
                              [&](std::string&) -> ProError {
                                if (!p_element) return PRO_TK_BAD_INPUTS;
                                proElementS* found = nullptr;
                                if (const ProError status = elementAt(tree, path, found)) return status;
                                *p_element = found;
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProElemtreeElementRemove(ProElement tree, ProElempath path, ProElement* p_removed) {
  return standinC::get().call("ProElemtreeElementRemove", treePathText(tree, path),
                              [&](std::string&) -> ProError {
                                // A null path would mean the tree itself, which has to be freed
                                // with ProElementFree instead.
                                if (!path) return PRO_TK_BAD_INPUTS;
                                proElementS* found = nullptr;
                                if (const ProError status = elementAt(tree, path, found)) return status;
                                proe::detach(found);
                                // With p_removed the subtree lives on as a tree of its own, which
                                // the caller must free or add elsewhere. Without it the subtree is
                                // freed here.
                                if (p_removed) {
                                  *p_removed = found;
                                } else {
                                  proe::freeTree(found);
                                }
                                return PRO_TK_NO_ERROR;
                              });
}

// Selections.

namespace proe {

// The journal text of a selection: the item's type and id, then the recorded name of its model.
// That name is used and not the model itself, so the text can be made even when the model is gone.
std::string selectionText(ProSelection selection) {
  const proe::selectionS* found = proe::selectionOf(selection);
  if (!selection) return "NULL";
  if (!found) return "FREED";
  std::string text = "SELECTION(" + std::to_string(found->item.type) + " " + std::to_string(found->item.id) +
                     " " + standinC::get().text(found->ownerName) + ")";
  return text;
}

}  // namespace proe

namespace {

using proe::selectionText;

// Runs body with the selection behind a live handle and refuses other handles before body is
// entered. The functions built on this therefore check just their own arguments. The reference
// passed to body must not be kept after it returns.
ProError withSelection(const char* function, ProSelection selection,
                       const std::function<ProError(proSelectionS&, std::string&)>& body) {
  return standinC::get().call(function, selectionText(selection), [&](std::string& outputs) -> ProError {
    proSelectionS* found = proe::liveIn(proe::handles().selections, selection);
    if (!found) return PRO_TK_BAD_INPUTS;
    return body(*found, outputs);
  });
}

}  // namespace

ProError ProSelectionAlloc(const ProAsmcomppath* path, const ProModelitem* item, ProSelection* p_selection) {
  standinC& standin = standinC::get();
  return standin.call("ProSelectionAlloc", std::string(path ? "PATH, " : "NULL, ") + standin.item(item),
                      [&](std::string&) -> ProError {
                        // The item's model, and the top model of a path if there is one, must be
                        // live, and the path's length must lie between 0 and PRO_MAX_ASSEM_LEVEL.
                        // Whether the item exists in its model is not checked here but in
                        // ProSelectionVerify.
                        if (!item || !p_selection || !standin.live(item->owner) ||
                            (path && (path->table_num < 0 || path->table_num > PRO_MAX_ASSEM_LEVEL ||
                                      !standin.live(path->owner))))
                          return PRO_TK_BAD_INPUTS;
                        *p_selection = proe::newSelection(proe::selectionFor(*item, path));
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProSelectionFree(ProSelection* p_selection) {
  return standinC::get().call("ProSelectionFree", p_selection ? selectionText(*p_selection) : "NULL",
                              [&](std::string&) -> ProError {
                                if (!p_selection || !proe::selectionOf(*p_selection))
                                  return PRO_TK_BAD_INPUTS;
                                proe::handles().selections.erase(*p_selection);
                                *p_selection = nullptr;
                                return PRO_TK_NO_ERROR;
                              });
}

// The copy takes the item, path, point and uv along and is independent: setting or freeing either
// one does not touch the other.
ProError ProSelectionCopy(ProSelection selection, ProSelection* p_copy) {
  return withSelection("ProSelectionCopy", selection, [&](proSelectionS& found, std::string&) -> ProError {
    if (!p_copy) return PRO_TK_BAD_INPUTS;
    *p_copy = proe::newSelection(found.content);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSelectionSet(ProSelection selection, const ProAsmcomppath* path, const ProModelitem* item) {
  return withSelection("ProSelectionSet", selection, [&](proSelectionS& found, std::string&) -> ProError {
    if (!item || !standinC::get().live(item->owner) || (path && !standinC::get().live(path->owner)))
      return PRO_TK_BAD_INPUTS;
    // The whole content is replaced, so a point, uv or depth held before goes back to its default
    // and does not carry over to the new item.
    found.content = proe::selectionFor(*item, path);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSelectionModelitemGet(ProSelection selection, ProModelitem* p_item) {
  return withSelection("ProSelectionModelitemGet", selection,
                       [&](proSelectionS& found, std::string&) -> ProError {
                         if (!p_item) return PRO_TK_BAD_INPUTS;
                         *p_item = found.content.item;
                         // The stored owner address may be stale, so the item goes out with the
                         // owner as it resolves now. That is null when the model is neither live
                         // nor found by name, and the call still succeeds.
                         p_item->owner = proe::ownerOf(found.content);
                         return PRO_TK_NO_ERROR;
                       });
}

ProError ProSelectionAsmcomppathGet(ProSelection selection, ProAsmcomppath* p_path) {
  return withSelection("ProSelectionAsmcomppathGet", selection,
                       [&](proSelectionS& found, std::string&) -> ProError {
                         if (!p_path) return PRO_TK_BAD_INPUTS;
                         if (found.content.hasPath) {
                           *p_path = found.content.path;
                           // A path read from a model file names its top by name until then.
                           p_path->owner = proe::pathOwnerOf(found.content);
                         } else {
                           // No path: the item's own model with no components.
                           *p_path = {};
                           p_path->owner = proe::ownerOf(found.content);
                           p_path->comp_id_table[0] = -1;
                         }
                         return PRO_TK_NO_ERROR;
                       });
}

// Tells a dead handle (PRO_TK_BAD_INPUTS) from a live selection whose target is gone
// (PRO_TK_NOT_VALID). Of a path, just the top model is checked, not the components along it.
ProError ProSelectionVerify(ProSelection selection) {
  return withSelection("ProSelectionVerify", selection, [&](proSelectionS& found, std::string&) -> ProError {
    ProModelitem item = found.content.item;
    // The check works on a copy with the resolved owner, so the stored selection is not changed by
    // being verified.
    item.owner = proe::ownerOf(found.content);
    if (!item.owner || !proe::itemExists(item)) return PRO_TK_NOT_VALID;
    if (found.content.hasPath && !proe::pathOwnerOf(found.content)) return PRO_TK_NOT_VALID;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSelectionDepthGet(ProSelection selection, double* p_depth) {
  return withSelection("ProSelectionDepthGet", selection,
                       [&](proSelectionS& found, std::string&) -> ProError {
                         if (!p_depth) return PRO_TK_BAD_INPUTS;
                         *p_depth = found.content.depth;
                         return PRO_TK_NO_ERROR;
                       });
}

ProError ProSelectionPoint3dSet(const ProPoint3d point, ProSelection selection) {
  return withSelection("ProSelectionPoint3dSet", selection,
                       [&](proSelectionS& found, std::string&) -> ProError {
                         if (!point) return PRO_TK_BAD_INPUTS;
                         std::copy(point, point + 3, found.content.point);
                         // Marks the point as set. Without the flag ProSelectionPoint3dGet could
                         // not tell a point at the origin from none at all.
                         found.content.hasPoint = true;
                         return PRO_TK_NO_ERROR;
                       });
}

ProError ProSelectionPoint3dGet(ProSelection selection, ProPoint3d point) {
  return withSelection("ProSelectionPoint3dGet", selection,
                       [&](proSelectionS& found, std::string&) -> ProError {
                         if (!point) return PRO_TK_BAD_INPUTS;
                         // No point was set, and the caller's array is left unwritten. The uv pair
                         // below follows the same rule with its own flag.
                         if (!found.content.hasPoint) return PRO_TK_E_NOT_FOUND;
                         std::copy(found.content.point, found.content.point + 3, point);
                         return PRO_TK_NO_ERROR;
                       });
}

ProError ProSelectionUvParamSet(ProSelection selection, const double uv[2]) {
  return withSelection("ProSelectionUvParamSet", selection,
                       [&](proSelectionS& found, std::string&) -> ProError {
                         if (!uv) return PRO_TK_BAD_INPUTS;
                         found.content.uv[0] = uv[0];
                         found.content.uv[1] = uv[1];
                         found.content.hasUv = true;
                         return PRO_TK_NO_ERROR;
                       });
}

ProError ProSelectionUvParamGet(ProSelection selection, double uv[2]) {
  return withSelection("ProSelectionUvParamGet", selection,
                       [&](proSelectionS& found, std::string&) -> ProError {
                         if (!uv) return PRO_TK_BAD_INPUTS;
                         if (!found.content.hasUv) return PRO_TK_E_NOT_FOUND;
                         uv[0] = found.content.uv[0];
                         uv[1] = found.content.uv[1];
                         return PRO_TK_NO_ERROR;
                       });
}

// A reference is a selection handle in the same map, made from a copy. The caller frees it
// separately from the selection, and it counts in liveSelections.
ProError ProSelectionToReference(ProSelection selection, ProReference* p_reference) {
  return withSelection("ProSelectionToReference", selection,
                       [&](proSelectionS& found, std::string&) -> ProError {
                         if (!p_reference) return PRO_TK_BAD_INPUTS;
                         *p_reference = proe::newSelection(found.content);
                         return PRO_TK_NO_ERROR;
                       });
}

// Takes the handle by value, unlike ProSelectionFree, so the caller's variable keeps the dead
// address and must not be used again.
ProError ProReferenceFree(ProReference reference) {
  return standinC::get().call("ProReferenceFree", selectionText(reference), [&](std::string&) -> ProError {
    if (!proe::selectionOf(reference)) return PRO_TK_BAD_INPUTS;
    proe::handles().selections.erase(reference);
    return PRO_TK_NO_ERROR;
  });
}

// Frees the selections in the array and then the array itself, whose status is returned. Entries
// that are null, already freed or repeated do no harm, since erasing an unknown key does nothing.
ProError ProSelectionarrayFree(ProSelection* selections) {
  return standinC::get().call("ProSelectionarrayFree", selections ? "ARRAY" : "NULL",
                              [&](std::string&) -> ProError {
                                if (!selections) return PRO_TK_BAD_INPUTS;
                                int size = 0;
                                ProArray array = selections;
                                // The array's own size (ProArraySizeGet without a journal line).
                                size = proe::arraySize(array);
                                for (int i = 0; i < size; ++i)
                                  proe::handles().selections.erase(selections[i]);
                                // Must come after the loop, which still reads the handles from the
                                // array's storage.
                                return proe::arrayFree(array);
                              });
}

// The sample utilities that build and search trees.

ProError ProUtilElemtreeCreate(const ProUtilElemtreeRow* rows, int count, ProElement base,
                               ProElement* p_tree) {
  return standinC::get().call("ProUtilElemtreeCreate", std::to_string(count) + ", " + proe::elementText(base),
                              [&](std::string& outputs) -> ProError {
                                if (!p_tree || count < 0 || (count && !rows)) return PRO_TK_BAD_INPUTS;
                                proElementS* root = nullptr;
                                int baseLevel = 0;
                                int first = 0;
                                if (base) {
                                  root = proe::element(base);
                                  if (!root) return PRO_TK_BAD_INPUTS;
                                } else {
                                  // Without a base the first row has to supply the root, so an
                                  // empty table or one that starts deeper is refused.
                                  if (!count || rows[0].level != 0) return PRO_TK_BAD_INPUTS;
                                  proe::valueS content;
                                  // Converted before the root is made, so a refusal here has no
                                  // element to clean up.
                                  if (!proe::contentOf(rows[0].data, content)) return PRO_TK_BAD_INPUTS;
                                  root = proe::addElement(rows[0].elem_id);
                                  if (content.type != PRO_VALUE_UNUSED) proe::setValue(root, content);
                                  first = 1;
                                }
                                // The rows are added to a scratch root first, so a refused table leaves base
                                // unchanged.
                                proElementS* scratch = proe::addElement(root->id);
                                std::string why;
                                if (!proe::addRows(scratch, baseLevel, rows + first, count - first, why)) {
                                  proe::freeTree(scratch);
                                  // The root is freed just when it was made in this call; a base
                                  // belongs to the caller and stays.
                                  if (!base) proe::freeTree(root);
                                  outputs = "-> " + why;
                                  return PRO_TK_BAD_INPUTS;
                                }
                                for (proElementS* child : scratch->children) {
                                  // Both directions are relinked, the parent pointer here and the
                                  // list entry next, since detach needs the two to agree. New
                                  // children go after those that base already had.
                                  child->parent = root;
                                  root->children.push_back(child);
                                }
                                // The children now belong to root. Without this step freeTree
                                // would destroy them together with the scratch element.
                                scratch->children.clear();
                                proe::freeTree(scratch);
                                *p_tree = root;
                                return PRO_TK_NO_ERROR;
                              });
}

// The same search as ProElemtreeElementGet, but from a plain array of items, so no path handle is
// needed. A count of 0 gives the tree itself.
ProError ProUtilElemtreeElementGet(ProElement tree, const ProElempathItem* items, int count,
                                   ProElement* p_element) {
  std::vector<ProElempathItem> steps;
  if (items && count > 0) steps.assign(items, items + count);
  return standinC::get().call("ProUtilElemtreeElementGet",
                              proe::elementText(tree) + ", " + proe::pathText(steps),
                              [&](std::string&) -> ProError {
                                proElementS* root = proe::element(tree);
                                if (!root || !p_element || count < 0 || (count && !items))
                                  return PRO_TK_BAD_INPUTS;
                                // The item types are not checked beforehand, so an item that is
                                // not an id ends as not found, whereas ProElempathDataSet refuses
                                // it as bad input.
                                proElementS* found = proe::at(root, steps);
                                if (!found) return PRO_TK_E_NOT_FOUND;
                                *p_element = found;
                                return PRO_TK_NO_ERROR;
                              });
}
