// User-defined features: UDF files of the session's working directory, the data of a placement
// (references by prompt, variable dimensions), and the placement as one group (TOOLKIT.md,
// "User-defined features").
#include <filesystem>
#include <iostream>
#include <set>

#include "cad/automation/autoValue.h"
#include "cad/proe/proeStandin.h"

// The handles the caller holds; checked against the live ones before they are followed.
struct proUdfreferenceS {
  // The key that ties a reference to a REFERENCE of the UDF file: the placement compares it
  // exactly with the file's prompts. ProUdfreferenceAlloc lets in neither an empty one nor one
  // that fills a ProLine.
  std::u16string prompt;
  proe::selectionS selection;
};
// Serves two kinds of handle: one from ProUdfvardimAlloc, whose value is the caller's, and one
// from ProUdfdataVardimsGet, whose value is the default of the file.
struct proUdfvardimS {
  std::u16string name;
  double value = 0;
  // The prompt of a variable dimension of the UDF file; empty for one the caller allocated.
  std::u16string prompt;
};
// References and variable dimensions are held as copies and go with the object; the raw pointers
// of the definition need their own delete in ProUdfdataFree.
struct proUdfdataS {
  std::u16string name;
  std::u16string instance;
  std::vector<proUdfreferenceS> references;
  std::vector<proUdfvardimS> vardims;
  // The variable dimensions of the file handed out by ProUdfdataVardimsGet; the data owns them.
  std::vector<proUdfvardimS*> definition;
};

namespace proe {

namespace {

// A UDF file: PROEUDF( REFERENCE("prompt")... VARDIM("name" default ["prompt"])... FEATURE(type
// "name" ["prompt"])... ).
struct udfFeatureS {
  // Copied unchanged to the placed feature and to its feature type row; the reader only requires a
  // whole number.
  int type = 0;
  std::u16string name;
  // The prompt of the reference the feature stands on; empty: none.
  std::u16string placedOn;
};
struct udfVardimS {
  std::u16string name;
  double fallback = 0;
  // The user's prompt for the dimension; the name when the file gives none.
  std::u16string prompt;
};
struct udfFileS {
  // In file order and without duplicates; the placed record lists its references in this order,
  // whatever order the caller added them in.
  std::vector<std::u16string> prompts;
  std::vector<udfVardimS> vardims;
  std::vector<udfFeatureS> features;
};

// False for a null node, for one that is not a string and for a failed read, so a missing child
// can be passed straight in. The output is written only on success.
bool readText(IMetaTreeApi& store, metaTreePtrT node, std::u16string& out) {
  int32_t yes = 0;
  std::string value;
  if (!node || store.isString(node, &yes) != 0 || !yes || store.getStringText(node, &value) != 0)
    return false;
  out = wide(value);
  return true;
}

// As with readText, a null node is a plain false, so a missing number and one of the wrong kind
// end in the same message of the caller.
bool readNumber(IMetaTreeApi& store, metaTreePtrT node, double& out) {
  int32_t yes = 0;
  return node && store.isNumber(node, &yes) == 0 && yes && store.getNumber(node, &out) == 0;
}

// A text that names something: 1 to 31 characters.
bool isName(std::u16string_view text, size_t capacity) { return !text.empty() && text.size() < capacity; }

// Fills the output while it walks the elements, so after a failure it may hold part of the file
// and must not be used. The order in the file counts: a FEATURE can only name a prompt whose
// REFERENCE stands before it.
bool readUdf(IMetaTreeApi& store, metaTreePtrT root, udfFileS& out, std::string& error) {
  const auto fail = [&](const std::string& what) { return (error = what), false; };
  if (nextOf(store, root)) return fail("more than one element");
  if (keyOf(store, root) != "PROEUDF") return fail("the element is not PROEUDF");
  for (metaTreePtrT field = firstOf(store, root); field; field = nextOf(store, field)) {
    const std::string key = keyOf(store, field);
    const metaTreePtrT value = firstOf(store, field);
    if (key == "REFERENCE") {
      std::u16string prompt;
      // The checks run left to right: nextOf comes last, once readText has shown that the value
      // exists. Prompts are bounded by ProLine and names by ProName, each with one element left
      // for the terminator.
      if (!readText(store, value, prompt) || !isName(prompt, std::size(ProLine{})) || nextOf(store, value))
        return fail("REFERENCE holds one prompt");
      // The placement finds references by prompt alone, so two equal prompts could not be told
      // apart.
      for (const std::u16string& known : out.prompts)
        if (known == prompt) return fail("REFERENCE: the prompt " + utf8(prompt) + " is declared twice");
      out.prompts.push_back(prompt);
    } else if (key == "VARDIM") {
      udfVardimS vardim;
      // Name, default and prompt are siblings under the element: VARDIM("D" 5 "Depth") gives value
      // "D", fallback 5 and prompt "Depth"; with VARDIM("D" 5) the prompt node is null and "D"
      // becomes the prompt.
      const metaTreePtrT fallback = nextOf(store, value);
      const metaTreePtrT prompt = fallback ? nextOf(store, fallback) : nullptr;
      if (!readText(store, value, vardim.name) || !isName(vardim.name, std::size(ProName{})) ||
          !readNumber(store, fallback, vardim.fallback) ||
          (prompt && (!readText(store, prompt, vardim.prompt) ||
                      !isName(vardim.prompt, std::size(ProLine{})) || nextOf(store, prompt))))
        return fail("VARDIM holds a name and a default value, then a prompt (optional)");
      // Two variable dimensions may share a name: a value given for it sets both.
      if (vardim.prompt.empty()) vardim.prompt = vardim.name;
      out.vardims.push_back(std::move(vardim));
    } else if (key == "FEATURE") {
      udfFeatureS feature;
      double type = 0;
      metaTreePtrT name = nextOf(store, value);
      // The store gives numbers as double, so the cast tests for a whole number: 2.5 becomes 2,
      // differs and is refused.
      if (!readNumber(store, value, type) || type != static_cast<int>(type) ||
          !readText(store, name, feature.name) || !isName(feature.name, std::size(ProName{})))
        return fail("FEATURE holds a type, a name and a prompt (optional)");
      feature.type = static_cast<int>(type);
      if (metaTreePtrT prompt = nextOf(store, name)) {
        if (!readText(store, prompt, feature.placedOn) || nextOf(store, prompt))
          return fail("FEATURE holds a type, a name and a prompt (optional)");
        // Only the prompts read so far are searched, so each feature kept here stands on a
        // declared reference or on none.
        bool declared = false;
        for (const std::u16string& known : out.prompts) declared = declared || known == feature.placedOn;
        if (!declared) return fail("FEATURE: the prompt " + utf8(feature.placedOn) + " is not declared");
      }
      out.features.push_back(std::move(feature));
    } else {
      return fail("PROEUDF: unknown element " + key);
    }
  }
  // Without this a placement could end in a group with no members.
  if (out.features.empty()) return fail("PROEUDF holds no FEATURE");
  return true;
}

// The result holds copies of the texts and numbers, so the tree can be released before returning,
// whether the reading succeeded or not.
bool readUdfFile(IMetaTreeApi& store, const std::string& path, udfFileS& out, std::string& error) {
  metaTreePtrT root = nullptr;
  bool good = cadauto::readTreeFile(store, path, root, error);
  if (good)
    good = readUdf(store, root, out, error);
  else if (error.empty())
    error = "the file holds nothing";
  cadauto::releaseChain(store, root);
  return good;
}

// The handles handed out and not yet freed or owned by a data object.
struct udfHandlesS {
  // A handle is looked up here by its pointer value alone, which lets an entry point refuse an
  // unknown or freed one without following it.
  std::set<proUdfdataS*> data;
  std::set<proUdfreferenceS*> references;
  std::set<proUdfvardimS*> vardims;
  // Those of the files' definitions, owned by their data.
  std::set<proUdfvardimS*> definitions;
};
// One registry for the whole process, made on first use; the entry points below share it, so a
// handle from one call is known to the next.
udfHandlesS& handles() {
  static udfHandlesS live;
  return live;
}

// The creation options' journal text: "[2 4]".
std::string optionsText(const ProUdfCreateOption* options, int count) {
  // Null options give "[]". ProUdfCreate builds this text before it checks its arguments, so a
  // null pointer with a positive count has to be harmless here.
  std::string out = "[";
  for (int i = 0; options && i < count; ++i) out += (i ? " " : "") + std::to_string(options[i]);
  return out + "]";
}

// Null both for a handle that is not live and for a live model that is neither part nor assembly;
// callers need only one test.
proMdlS* solidIn(ProMdl handle) {
  proMdlS* model = standinC::get().live(handle);
  return model && (model->type == PRO_MDL_PART || model->type == PRO_MDL_ASSEMBLY) ? model : nullptr;
}

// The file "<base>.<n>" of the highest version n in its folder, else base.
std::string definitionFile(const std::string& base) {
  namespace fs = std::filesystem;
  const fs::path basePath(base);
  const std::string name = basePath.filename().string();
  int highest = 0;
  std::error_code failed;
  // The error_code forms do not throw: a folder that cannot be read ends the loop, and the base
  // name is returned when no version was found by then.
  for (fs::directory_iterator entry(basePath.parent_path(), failed), end; !failed && entry != end;
       entry.increment(failed)) {
    const std::string file = entry->path().filename().string();
    // The entry must be the name, a dot and at least one more character: for "bolt.gph" that
    // excludes "bolt.gph" itself and "bolt.gph.".
    if (file.size() <= name.size() + 1 || file.compare(0, name.size() + 1, name + ".") != 0) continue;
    const std::string digits = file.substr(name.size() + 1);
    // At most six digits keeps the number well inside an int for atoi.
    if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    // Versions compare as numbers: with "bolt.gph.2" and "bolt.gph.10" the result is 10, where a
    // comparison of texts would pick 2.
    highest = std::max(highest, std::atoi(digits.c_str()));
  }
  return highest > 0 ? base + "." + std::to_string(highest) : base;
}

// The UDF file the data names, read from the working directory: 0, -4 when there is none, -60
// (named on standard error) when it is refused.
ProError definitionOf(const proUdfdataS& data, udfFileS& file) {
  standinC& standin = standinC::get();
  std::string path = standin.workingDirectory() + utf8(data.name);
  std::error_code failed;
  // A name with a slash counts as not found, before the path built above is looked up. Data that
  // was never given a name ends here too.
  if (data.name.empty() || data.name.find(u'/') != std::u16string::npos) return PRO_TK_E_NOT_FOUND;
  // A UDF name without extension that names no file names "<name>.gph", its highest version first.
  if (data.name.find(u'.') == std::u16string::npos && !std::filesystem::is_regular_file(path, failed))
    path = definitionFile(path + ".gph");
  // A name with a dot in it arrives here unchanged, so "bolt.gph" means exactly that file and no
  // version is searched for.
  if (!std::filesystem::is_regular_file(path, failed)) return PRO_TK_E_NOT_FOUND;
  IMetaTreeApi* store = standin.store();
  if (!store) return PRO_TK_GENERAL_ERROR;
  std::string error;
  if (!readUdfFile(*store, path, file, error)) {
    // The status only says that the file is bad; the reason found by the reader would be lost if
    // it were not printed here.
    std::cerr << "proe: " << path << ": " << error << std::endl;
    return PRO_TK_BAD_FILE;
  }
  return PRO_TK_NO_ERROR;
}

// A variable dimension handle the caller may read: one it allocated or one of a definition.
proUdfvardimS* readableVardim(ProUdfvardim vardim) {
  // A handle passed to ProUdfdataUdfvardimAdd has left the first set and is no longer readable;
  // one of a definition stays readable until its data is freed.
  const udfHandlesS& live = handles();
  return live.vardims.count(vardim) || live.definitions.count(vardim) ? vardim : nullptr;
}

// Places the file's features in the model as one group, or answers why not (nothing made).
ProError place(proMdlS& model, const proUdfdataS& data, ProGroup* p_group, std::string& outputs) {
  // The file, the references and the values are all checked before the first id is taken from the
  // model, so a refusal leaves the model as it was. Keep new checks above the creation of the
  // group.
  udfFileS file;
  if (const ProError status = definitionOf(data, file)) return status;
  udfRecordS record;
  record.file = data.name;
  record.instance = data.instance;
  for (const std::u16string& prompt : file.prompts) {
    const proUdfreferenceS* given = nullptr;
    // ProUdfdataReferenceAdd refuses a prompt the data already holds, so at most one reference
    // matches.
    for (const proUdfreferenceS& reference : data.references)
      if (reference.prompt == prompt) given = &reference;
    if (!given) return PRO_TK_GENERAL_ERROR;
    record.references.emplace_back(prompt, given->selection);
  }
  // By now each prompt of the file has its own reference, so a difference means extra ones:
  // prompts A and B with references A, B and C give 2 against 3, and the call is refused.
  if (record.references.size() != data.references.size()) return PRO_TK_BAD_INPUTS;
  // Each dimension starts at its default, so the caller need only add those that differ.
  for (const udfVardimS& vardim : file.vardims) record.values.emplace_back(vardim.name, vardim.fallback);
  for (const proUdfvardimS& vardim : data.vardims) {
    bool declared = false;
    // No early exit, because dimensions may share a name and all of them take the value. With a
    // default of 5 and added values 7 and then 9, the record ends at 9.
    for (auto& value : record.values)
      if (sameText(value.first, vardim.name)) {
        value.second = vardim.value;
        declared = true;
      }
    if (!declared) return PRO_TK_BAD_INPUTS;
  }
  groupS group;
  for (const udfFeatureS& made : file.features) {
    featureS feature;
    // Members and group draw on one counter: if the next id is 10, two features get 10 and 11 and
    // the group gets 12.
    feature.id = model.solid.nextId++;
    feature.type = made.type;
    feature.name = made.name;
    // Each member gets its own copy of the whole record, so the file, references and values can be
    // written out from any one of them.
    feature.udf = record;
    rowS root{0, PRO_E_FEATURE_TREE, {}};
    rowS type{1, PRO_E_FEATURE_TYPE, {}};
    type.value.type = PRO_VALUE_TYPE_INT;
    type.value.i = made.type;
    rowS name{1, PRO_E_STD_FEATURE_NAME, {}};
    name.value.type = PRO_VALUE_TYPE_WSTRING;
    name.value.w = made.name;
    feature.tree = {root, type, name};
    // The feature stands on its reference: the selection is its parent.
    for (const auto& reference : record.references)
      if (reference.first == made.placedOn) feature.sections.push_back(reference.second);
    // The id is noted before the feature is moved into the model, after which the local object
    // must not be read.
    group.members.push_back(feature.id);
    model.solid.features.push_back(std::move(feature));
    geometryChanged(model.solid);
  }
  group.id = model.solid.nextId++;
  // Without a dot, find gives npos and the whole name is the stem. "bolt.gph" gives "bolt"; ".gph"
  // gives an empty stem, so a group with id 12 is called "GROUP_12".
  const std::u16string stem = data.name.substr(0, data.name.find(u'.'));
  group.name =
      stem.empty() || stem.size() >= std::size(ProName{}) ? u"GROUP_" + wide(std::to_string(group.id)) : stem;
  *p_group = {PRO_GROUP, group.id, &model};
  outputs = "-> " + std::to_string(group.id);
  // Moved last, since the handle and the journal text above still read the group's id.
  model.solid.groups.push_back(std::move(group));
  return PRO_TK_NO_ERROR;
}

}  // namespace

// Runs the same reader as the placement and drops the result, so a file is accepted here under
// exactly the rules that apply when it is placed.
bool checkUdfFile(IMetaTreeApi& store, const std::string& path, std::string& error) {
  udfFileS unused;
  return readUdfFile(store, path, unused, error);
}

// Reads back what writeUdfRecord writes. FILE must be the first element; the others may follow in
// any order. The record is filled in place, so a failure can leave the feature with part of it.
bool readUdfRecord(IMetaTreeApi& store, metaTreePtrT node, featureS& feature,
                   const std::function<bool(metaTreePtrT, selectionS&)>& selection, std::string& error) {
  const auto fail = [&](const std::string& what) { return (error = what), false; };
  metaTreePtrT field = firstOf(store, node);
  udfRecordS& out = feature.udf;
  // Any other first element, or none, leaves the value null, which readText turns into the failure
  // below.
  metaTreePtrT value = field && keyOf(store, field) == "FILE" ? firstOf(store, field) : nullptr;
  if (!readText(store, value, out.file) || out.file.empty() || nextOf(store, value))
    return fail("UDF: FILE holds one name");
  for (field = nextOf(store, field); field; field = nextOf(store, field)) {
    const std::string key = keyOf(store, field);
    value = firstOf(store, field);
    std::u16string name;
    if (key == "INSTANCE") {
      if (!readText(store, value, out.instance) || out.instance.empty() || nextOf(store, value))
        return fail("UDF: INSTANCE holds one name");
    } else if (key == "REFERENCE") {
      selectionS made;
      const metaTreePtrT kept = nextOf(store, value);
      if (!readText(store, value, name) || !kept || keyOf(store, kept) != "SELECTION" || nextOf(store, kept))
        return fail("UDF: REFERENCE holds a prompt and a SELECTION");
      // No message is set here: the reason for a refused selection has to come from the callback.
      if (!selection(kept, made)) return false;
      out.references.emplace_back(name, made);
    } else if (key == "VARDIM") {
      double number = 0;
      if (!readText(store, value, name) || !readNumber(store, nextOf(store, value), number) ||
          nextOf(store, nextOf(store, value)))
        return fail("UDF: VARDIM holds a name and a value");
      out.values.emplace_back(name, number);
    } else {
      return fail("UDF: unknown element " + key);
    }
  }
  return true;
}

bool writeUdfRecord(IMetaTreeApi& store, metaTreePtrT element, const featureS& feature,
                    const std::function<void(metaTreePtrT, const selectionS&)>& selection) {
  const udfRecordS& record = feature.udf;
  // An empty file name marks a feature that was not placed from a UDF; writing nothing for it
  // counts as success.
  if (record.file.empty()) return true;
  metaTreePtrT udf = nullptr, field = nullptr, value = nullptr;
  // The new child is left in the shared field variable, where the text helper and the selection
  // callback expect their parent. Every call overwrites it.
  const auto add = [&](metaTreePtrT parent, const char* key) {
    return store.createChild(parent, key, -1, &field) == 0;
  };
  const auto text = [&](std::u16string_view content) {
    return store.newStringNode(utf8(content), &value) == 0 && store.appendChild(value, field) == 0;
  };
  bool good = add(element, "UDF");
  // Kept apart because the next add replaces field; the later elements would otherwise nest
  // instead of standing side by side under UDF.
  udf = field;
  // FILE goes first because readUdfRecord accepts it nowhere else. From here on the && chains skip
  // all further store calls after the first failure.
  good = good && add(udf, "FILE") && text(record.file);
  if (!record.instance.empty()) good = good && add(udf, "INSTANCE") && text(record.instance);
  for (const auto& reference : record.references) {
    good = good && add(udf, "REFERENCE") && text(reference.first);
    // The text helper changes only value, so field is still the REFERENCE element and the
    // selection lands behind the prompt, where the reader looks for it.
    if (good) selection(field, reference.second);
  }
  for (const auto& vardim : record.values)
    good = good && add(udf, "VARDIM") && text(vardim.first) &&
           store.newDoubleNode(vardim.second, &value) == 0 && store.appendChild(value, field) == 0;
  return good;
}

}  // namespace proe

using proe::standinC;

ProError ProUdfdataAlloc(ProUdfdata* p_data) {
  return standinC::get().call("ProUdfdataAlloc", "", [&](std::string&) -> ProError {
    if (!p_data) return PRO_TK_BAD_INPUTS;
    *p_data = new proUdfdataS;
    // Registration makes the handle usable: the other calls refuse data that is not in this set.
    proe::handles().data.insert(*p_data);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProUdfdataNameSet(ProUdfdata data, const char16_t* name, const char16_t* instance) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name), instanceName = proe::wideArgument(instance);
  // The journal shows the name only.
  return standin.call("ProUdfdataNameSet", standin.text(given), [&](std::string&) -> ProError {
    // The handle is tested first, before data is followed. The instance may be empty, the name may
    // not; a refusal keeps the earlier name and instance.
    if (!proe::handles().data.count(data) || given.empty() || given.size() >= std::size(ProName{}) ||
        instanceName.size() >= std::size(ProName{}))
      return PRO_TK_BAD_INPUTS;
    data->name = given;
    data->instance = instanceName;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProUdfreferenceAlloc(const char16_t* prompt, ProSelection reference, ProBoolean external,
                              ProUdfreference* p_reference) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(prompt);
  return standin.call(
      "ProUdfreferenceAlloc",
      standin.text(given) + ", " + proe::selectionText(reference) + ", " + std::to_string(external),
      [&](std::string&) -> ProError {
        // The reference takes a copy of the selection's content, so it does not point back to the
        // caller's selection handle.
        const proe::selectionS* content = proe::selectionOf(reference);
        // References outside the solid (an assembly's) are not placed by the stand-in.
        if (!p_reference || !content || external != PRO_B_FALSE || given.empty() ||
            given.size() >= std::size(ProLine{}))
          return PRO_TK_BAD_INPUTS;
        *p_reference = new proUdfreferenceS{given, *content};
        proe::handles().references.insert(*p_reference);
        return PRO_TK_NO_ERROR;
      });
}

ProError ProUdfdataReferenceAdd(ProUdfdata data, ProUdfreference reference) {
  return standinC::get().call("ProUdfdataReferenceAdd", "", [&](std::string&) -> ProError {
    proe::udfHandlesS& live = proe::handles();
    // After a refusal the caller still holds a valid reference and may add it to other data; only
    // success uses it up.
    if (!live.data.count(data) || !live.references.count(reference)) return PRO_TK_BAD_INPUTS;
    for (const proUdfreferenceS& known : data->references)
      if (known.prompt == reference->prompt) return PRO_TK_BAD_INPUTS;
    // The data keeps a copy and the handle is deleted, so the caller must not use the reference
    // after a successful add.
    data->references.push_back(*reference);
    live.references.erase(reference);
    delete reference;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProUdfvardimAlloc(const char16_t* name, double value, ProUdfVardimType type,
                           ProUdfvardim* p_vardim) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call(
      "ProUdfvardimAlloc", standin.text(given) + ", " + proe::numberText(value) + ", " + std::to_string(type),
      [&](std::string&) -> ProError {
        // The prompt stays empty for these handles, which ProUdfvardimPromptGet reports as not
        // found.
        if (!p_vardim || type != PROUDFVARTYPE_DIM || given.empty() || given.size() >= std::size(ProName{}))
          return PRO_TK_BAD_INPUTS;
        *p_vardim = new proUdfvardimS{given, value, {}};
        proe::handles().vardims.insert(*p_vardim);
        return PRO_TK_NO_ERROR;
      });
}

ProError ProUdfvardimFree(ProUdfvardim vardim) {
  return standinC::get().call("ProUdfvardimFree", "", [&](std::string&) -> ProError {
    // Erasing is also the check: it yields 0 for a handle already freed, added to data or owned by
    // a definition, so nothing is deleted twice.
    if (!proe::handles().vardims.erase(vardim)) return PRO_TK_BAD_INPUTS;
    delete vardim;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProUdfdataUdfvardimAdd(ProUdfdata data, ProUdfvardim vardim) {
  return standinC::get().call("ProUdfdataUdfvardimAdd", "", [&](std::string&) -> ProError {
    proe::udfHandlesS& live = proe::handles();
    if (!live.data.count(data) || !live.vardims.count(vardim)) return PRO_TK_BAD_INPUTS;
    // A second dimension of a name the data holds is taken too; the placement applies the values
    // in the order added, so the later one is placed.
    data->vardims.push_back(*vardim);
    // Ownership ends here as with references: the data has its copy, and the handle leaves the
    // registry before its memory is released.
    live.vardims.erase(vardim);
    delete vardim;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProUdfdataFree(ProUdfdata data) {
  return standinC::get().call("ProUdfdataFree", "", [&](std::string&) -> ProError {
    if (!proe::handles().data.erase(data)) return PRO_TK_BAD_INPUTS;
    // Handles from ProUdfdataVardimsGet end with their data. They leave the registry too, or a
    // later read would accept a pointer to released memory.
    for (proUdfvardimS* vardim : data->definition) {
      proe::handles().definitions.erase(vardim);
      delete vardim;
    }
    delete data;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProUdfCreate(ProSolid solid, ProUdfdata data, const ProAsmcomppath* asm_reference,
                      const ProUdfCreateOption* options, int n_options, ProGroup* p_group) {
  standinC& standin = standinC::get();
  std::string arguments = standin.model(solid) + ", ";
  // The journal text is put together before the arguments are checked, so the name is read only
  // from live data; otherwise its place stays empty.
  if (proe::handles().data.count(data)) arguments += standin.text(data->name);
  arguments +=
      ", " + std::string(asm_reference ? "PATH" : "0") + ", " + proe::optionsText(options, n_options);
  return standin.call("ProUdfCreate", arguments, [&](std::string& outputs) -> ProError {
    proMdlS* model = proe::solidIn(solid);
    // An assembly path is refused, as are options announced by a count without an array. The
    // option values themselves only reach the journal and do not change the placement.
    if (!model || !proe::handles().data.count(data) || asm_reference || !p_group || n_options < 0 ||
        (n_options > 0 && !options))
      return PRO_TK_BAD_INPUTS;
    return proe::place(*model, *data, p_group, outputs);
  });
}

ProError ProUdfdataVardimsGet(ProUdfdata data, ProUdfvardim** p_vardims) {
  standinC& standin = standinC::get();
  return standin.call("ProUdfdataVardimsGet", "", [&](std::string& outputs) -> ProError {
    if (!proe::handles().data.count(data) || !p_vardims) return PRO_TK_BAD_INPUTS;
    proe::udfFileS file;
    // The file is read afresh on each call, so the data must have been named before; without a
    // name the answer is not found.
    if (const ProError status = proe::definitionOf(*data, file)) return status;
    if (file.vardims.empty()) return PRO_TK_E_NOT_FOUND;
    std::vector<ProUdfvardim> made;
    for (const proe::udfVardimS& vardim : file.vardims)
      made.push_back(new proUdfvardimS{vardim.name, vardim.fallback, vardim.prompt});
    const ProError status = proe::arrayOf(made, p_vardims);
    // The handles have no owner until the array exists. If it could not be made they are deleted
    // here; otherwise the data takes them over. A second call adds a new set and leaves the
    // earlier handles valid.
    for (ProUdfvardim vardim : made) {
      if (status != PRO_TK_NO_ERROR) {
        delete vardim;
        continue;
      }
      data->definition.push_back(vardim);
      proe::handles().definitions.insert(vardim);
    }
    if (status == PRO_TK_NO_ERROR) outputs = "-> " + std::to_string(made.size());
    return status;
  });
}

ProError ProUdfvardimNameGet(ProUdfvardim vardim, ProName name) {
  standinC& standin = standinC::get();
  return standin.call("ProUdfvardimNameGet", "", [&](std::string& outputs) -> ProError {
    const proUdfvardimS* found = proe::readableVardim(vardim);
    if (!found || !name) return PRO_TK_BAD_INPUTS;
    outputs = "-> " + standin.text(found->name);
    return proe::copyOut(found->name, name, std::size(ProName{}));
  });
}

ProError ProUdfvardimPromptGet(ProUdfvardim vardim, ProLine prompt) {
  standinC& standin = standinC::get();
  return standin.call("ProUdfvardimPromptGet", "", [&](std::string& outputs) -> ProError {
    const proUdfvardimS* found = proe::readableVardim(vardim);
    if (!found || !prompt) return PRO_TK_BAD_INPUTS;
    // Happens only for handles the caller allocated: the file reader puts the name in place of a
    // missing prompt.
    if (found->prompt.empty()) return PRO_TK_E_NOT_FOUND;
    outputs = "-> " + standin.text(found->prompt);
    return proe::copyOut(found->prompt, prompt, std::size(ProLine{}));
  });
}

ProError ProUdfvardimDefaultvalueGet(ProUdfvardim vardim, ProUdfVardimType* type, double* value) {
  return standinC::get().call("ProUdfvardimDefaultvalueGet", "", [&](std::string& outputs) -> ProError {
    // Both kinds of handle are answered: one from the file gives its default there, one from
    // ProUdfvardimAlloc gives back the value it was made with.
    const proUdfvardimS* found = proe::readableVardim(vardim);
    if (!found || !type || !value) return PRO_TK_BAD_INPUTS;
    *type = PROUDFVARTYPE_DIM;
    *value = found->value;
    outputs = "-> " + proe::numberText(found->value);
    return PRO_TK_NO_ERROR;
  });
}
