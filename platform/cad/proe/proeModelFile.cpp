// Model files: <folder>/<name>.<ext>.<version>, one element PROEMODEL holding the fields every
// model has, then those of its kind (TOOLKIT.md, "Model files").
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "cad/automation/autoValue.h"
#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

namespace fs = std::filesystem;

// The one element name shared by the writer, by the reader's root check and by the error texts, so
// files written here pass the check when they are read back.
constexpr const char* modelKey = "PROEMODEL";

// The fields of one kind of model after the common ones: read from the chain from first (null
// when the file has none; false with a message), written as the model element's last children.
// A later layer gives its kind its own elements here.
struct kindHooksS {
  // first is where the common readers stopped, not the element's first child. The hook must
  // therefore account for each field still in the chain.
  bool (*read)(IMetaTreeApi& store, metaTreePtrT first, proMdlS& model, std::string& error);
  bool (*write)(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model);
};

// For kinds without fields of their own, any field the common readers left over is an error.
// Nothing in the file is dropped silently, which matters because the next save would lose it.
bool readNothingMore(IMetaTreeApi& store, metaTreePtrT first, proMdlS&, std::string& error) {
  if (!first) return true;
  std::string key;
  (void)store.appendNodeText(first, &key);
  error = std::string(modelKey) + ": unknown element " + key;
  return false;
}

// Answers true because having nothing to add is a success; false would make modelElement throw
// away the whole element.
bool writeNothingMore(IMetaTreeApi&, metaTreePtrT, const proMdlS&) { return true; }

// The tables are function statics, so the returned reference stays valid after the call. The
// reader and the writer both choose through here, which keeps the two directions of one kind
// paired.
const kindHooksS& hooksOf(ProMdlType type) {
  // Parts and assemblies keep their features, drawings their sheets and detail items; sections
  // have no fields of their own.
  static const kindHooksS solids{readSolidFields, writeSolidFields};
  static const kindHooksS drawings{readDrawingFields, writeDrawingFields};
  static const kindHooksS none{readNothingMore, writeNothingMore};
  if (type == PRO_MDL_DRAWING) return drawings;
  return type == PRO_MDL_PART || type == PRO_MDL_ASSEMBLY ? solids : none;
}

// Reads the fields in one pass with field as the cursor: each step takes what it knows and the
// next goes on from there, so the order of the calls is the order in the file. model.type must be
// set beforehand, since the skeleton check and the choice of hooks depend on it. On false the
// model may be partly filled.
bool readModel(IMetaTreeApi& store, metaTreePtrT root, proMdlS& model, std::string& error) {
  if (nextOf(store, root)) return (error = "more than one element"), false;
  if (keyOf(store, root) != modelKey) return (error = std::string("the element is not ") + modelKey), false;
  metaTreePtrT field = firstOf(store, root);
  // UNITS("system")
  if (!field || keyOf(store, field) != "UNITS")
    return (error = std::string(modelKey) + ": UNITS is missing"), false;
  const metaTreePtrT value = firstOf(store, field);
  int32_t isString = 0;
  std::string units;
  // Exactly one child is accepted, and it must be a string node; a number or a second value is
  // refused.
  if (!value || nextOf(store, value) || store.isString(value, &isString) != 0 || !isString ||
      store.getStringText(value, &units) != 0)
    return (error = "UNITS holds one text"), false;
  // Checked before it is stored, so model.units never takes a name that knownUnitSystem rejects.
  if (!knownUnitSystem(wide(units))) return (error = "UNITS: unknown unit system " + units), false;
  model.units = wide(units);
  field = nextOf(store, field);
  // SKELETON, for a skeleton part.
  model.skeleton = false;
  if (field && keyOf(store, field) == "SKELETON") {
    // SKELETON is a bare flag whose presence is the value, so any content in it is an error.
    if (firstOf(store, field)) return (error = "SKELETON holds nothing"), false;
    if (model.type != PRO_MDL_PART) return (error = "SKELETON: only a part is a skeleton"), false;
    model.skeleton = true;
    field = nextOf(store, field);
  }
  if (!readModelData(store, field, model.data, error)) return false;
  if (!readAppearance(store, field, model, error)) return false;
  if (!readParameters(store, field, model, error)) return false;
  if (!readFamtable(store, field, model, error)) return false;
  // Must come last: the hook receives what remains and has no way to hand unread fields on.
  return hooksOf(model.type).read(store, field, model, error);
}

}  // namespace

// This and the two functions below wrap a short-lived tree reader. The string it asks for is
// discarded, so callers judge by the returned value and word their own messages.
std::string keyOf(IMetaTreeApi& store, metaTreePtrT node) {
  std::string unused;
  return cadauto::autoTreeReaderS{store, unused}.key(node);
}
metaTreePtrT firstOf(IMetaTreeApi& store, metaTreePtrT node) {
  std::string unused;
  return cadauto::autoTreeReaderS{store, unused}.first(node);
}
metaTreePtrT nextOf(IMetaTreeApi& store, metaTreePtrT node) {
  std::string unused;
  return cadauto::autoTreeReaderS{store, unused}.next(node);
}

// With folder "/work", name "bolt", extension "prt" and version 3 this gives "/work/bolt.prt.3". A
// folder already ending in a slash gets no second one, and an empty folder gives a relative path.
std::string modelFilePath(const std::string& folder, std::u16string_view name, ProMdlType type, int version) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + utf8(name) + "." + utf8(extensionOf(type)) + "." + std::to_string(version);
}

// Returns the versions in ascending order, so the last is the newest. A folder that cannot be
// opened gives an empty list, the same as a folder without such files.
std::vector<int> fileVersions(const std::string& folder, std::u16string_view name, ProMdlType type) {
  std::vector<int> versions;
  const std::string stem = utf8(name) + "." + utf8(extensionOf(type)) + ".";
  std::error_code failed;
  // The error_code forms keep the iterator from throwing; an error while advancing ends the loop
  // with the versions found so far.
  for (fs::directory_iterator entry(folder.empty() ? "." : folder, failed), end; !failed && entry != end;
       entry.increment(failed)) {
    const std::string file = entry->path().filename().string();
    // The size test guarantees at least one character after the stem, which digits[0] below relies
    // on.
    if (file.size() <= stem.size() || file.compare(0, stem.size(), stem) != 0) continue;
    const std::string digits = file.substr(stem.size());
    // For the stem "bolt.prt." the ending 12 counts, while 012, 0 and 1a do not. Nine digits at
    // most keep the number within a 32-bit int.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0')
      continue;
    std::error_code notRegular;
    if (!entry->is_regular_file(notRegular)) continue;
    versions.push_back(std::atoi(digits.c_str()));
  }
  // Directory order is unspecified, and the sort is by number, so 2 comes before 10.
  std::sort(versions.begin(), versions.end());
  return versions;
}

// The caller sets model.type first. The node chain is released whether or not the content was
// good, so the model must keep no nodes from it.
bool readModelFile(IMetaTreeApi& store, const std::string& path, proMdlS& model, std::string& error) {
  metaTreePtrT root = nullptr;
  if (!cadauto::readTreeFile(store, path, root, error)) {
    if (error.empty()) error = "the file holds nothing";
    return false;
  }
  const bool good = readModel(store, root, model, error);
  cadauto::releaseChain(store, root);
  return good;
}

namespace {

// The model element of the model; null when it cannot be built (the caller releases it).
metaTreePtrT modelElement(IMetaTreeApi& store, const proMdlS& model) {
  metaTreePtrT element = nullptr, field = nullptr, value = nullptr;
  bool built = store.newElementNode(modelKey, &element) == 0 &&
               store.createChild(element, "UNITS", -1, &field) == 0 &&
               store.newStringNode(utf8(model.units), &value) == 0 && store.appendChild(value, field) == 0;
  if (built && model.skeleton) built = store.createChild(element, "SKELETON", -1, &field) == 0;
  if (built) built = writeModelData(store, element, model.data);
  if (built) built = writeAppearance(store, element, model);
  if (built) built = writeParameters(store, element, model);
  if (built) built = writeFamtable(store, element, model);
  if (built) built = hooksOf(model.type).write(store, element, model);
  // Releasing the root disposes of a half-built element, so callers only ever get a complete one
  // or null.
  if (!built && element) (void)store.releaseNode(element);
  return built ? element : nullptr;
}

}  // namespace

// Success needs both a zero status and written equal to 1. The element is released on either
// outcome.
bool writeModelFile(IMetaTreeApi& store, const std::string& path, const proMdlS& model, std::string& error) {
  const metaTreePtrT element = modelElement(store, model);
  int32_t written = 0;
  const bool built = element && store.writeFile(element, path.c_str(), 1, 1, &written) == 0 && written == 1;
  if (element) (void)store.releaseNode(element);
  if (!built) error = "cannot be written";
  return built;
}

// Gives the same element as text instead of a file. An empty result means that it could not be
// built or written.
std::string modelText(IMetaTreeApi& store, const proMdlS& model) {
  const metaTreePtrT element = modelElement(store, model);
  std::string text;
  if (element && store.writeString(element, &text, 1, 0) != 0) text.clear();
  if (element) (void)store.releaseNode(element);
  return text;
}

}  // namespace proe
