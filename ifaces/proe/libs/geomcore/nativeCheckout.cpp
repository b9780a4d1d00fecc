// The native check-out of a part: the description's variables into parameters and dimensions, its
// attributes into parameters, features switched off by variables, the family-table instance the
// description names, and the document road from the pool folder to the saved model.
#include "proe/nativeCheckout.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "cad/proe/proetoolkitDimensions.h"
#include "proe/tkFamtable.h"
#include "proe/tkFeatures.h"
#include "proe/tkParameters.h"

namespace ProENativeCheckout {

namespace {

// Two dimension values closer than this are equal.
constexpr double dimensionTolerance = 1e-8;

// Reads up to the first zero character, so the buffer must be terminated. The copy can be compared
// by content and used as a map key, which the raw array cannot.
std::u16string wideOf(const char16_t* buffer) { return std::u16string(buffer); }

// Whether the entry has a VARVALUE of its own (reading it would create one).
bool hasValue(const pShellVarValueC& entry) {
  // The validity test has to come first, because findAttr is asked of the entry itself.
  // SetupParameters and SetupFeatureDeactivation call this before they read a value, so an entry
  // without one is passed over and the document stays unchanged.
  return entry.isValidObj() && entry.findAttr(mzComStringC("VARVALUE")) != nullptr;
}

// The dimensions of one call of SetupParameters by symbol, in visit order, built when the first
// dimension variable needs them. A scan in visit order stops at the first symbol it cannot read,
// so the index holds the dimensions before that one and remembers where it is.
class dimensionIndexC {
 public:
  // Only a reference is kept. The list must outlive the index and must not be reordered or
  // refilled once the index is built, since the index stores places in it and not dimensions.
  explicit dimensionIndexC(blockListT<ProDimension>& dimensions) : dimensions_(dimensions) {}

  // The places of the symbol's dimensions (null when none).
  const std::vector<uint32_t>* find(const std::u16string& symbol) {
    // The first lookup pays for the whole scan. The pointer handed out stays valid as long as the
    // index lives, because the map is not altered after that scan.
    build();
    const auto found = bySymbol_.find(symbol);
    return found == bySymbol_.end() ? nullptr : &found->second;
  }
  // Whether a scan past the last place of the index meets a symbol that cannot be read, and that
  // read's status.
  bool unreadable() const { return unreadableStatus_ != PRO_TK_NO_ERROR; }
  ProError unreadableStatus() const { return unreadableStatus_; }

 private:
  void build() {
    if (built_) return;
    // Set before the loop, so that a scan cut short by an unreadable symbol is not started again
    // by the next lookup; its status stays in unreadableStatus_ instead.
    built_ = true;
    for (uint32_t i = 0; i < dimensions_.count(); ++i) {
      ProDimension dimension = dimensions_[i];
      ProName symbol{};
      const ProError status = tkLoggedCall("error = ProDimensionSymbolGet(&dimension, symbol)",
                                           [&] { return ProDimensionSymbolGet(&dimension, symbol); });
      // With five dimensions and an unreadable symbol at place 2, places 0 and 1 are indexed and
      // places 3 and 4 are not looked at. A symbol that occurs only there is then reported by find
      // as having no dimensions.
      if (status != PRO_TK_NO_ERROR) {
        unreadableStatus_ = status;
        return;
      }
      // A symbol may occur more than once. Symbols d1, d2, d1 give d1 the places 0 and 2, in
      // rising order, and setDimension relies on that order to try the earliest dimension first.
      bySymbol_[wideOf(symbol)].push_back(i);
    }
  }

  blockListT<ProDimension>& dimensions_;
  bool built_ = false;
  std::unordered_map<std::u16string, std::vector<uint32_t>> bySymbol_;
  // PRO_TK_NO_ERROR stands both for a scan that reached the end and for one that has not run yet,
  // so unreadable() says something only after a call of find.
  ProError unreadableStatus_ = PRO_TK_NO_ERROR;
};

// The descriptions of one call of SetupParameters by name: the first in document order of each
// name, as pShellVarDescSetBaseC::findVar finds it, without a search per variable.
class descriptionIndexC {
 public:
  explicit descriptionIndexC(const pShellVariableSetC& descriptions) {
    // try_emplace leaves an existing entry alone, so a later description with the same name is
    // ignored. The map holds the tree nodes, and isDimension puts a view over the node again when
    // it needs the type.
    for (int32_t i = 0; i < descriptions.countItems(); ++i) {
      const pShellVarDescC description = descriptions.getItem(i);
      (void)byName_.try_emplace(description.getVarName().toUtf16(), description.getThis());
    }
  }
  // Whether the name's description has VARTYPE "Z" (exact case).
  bool isDimension(const std::u16string& name) const {
    const auto found = byName_.find(name);
    return found != byName_.end() && pShellVarDescC(found->second, false).getVarType() == mzComStringC("Z");
  }

 private:
  std::unordered_map<std::u16string, metaTreePtrT> byName_;
};

// The entry's value as the first of the symbol's dimensions that differs and takes it: 1 when one
// was set, 0 when none, -1 when the scan meets a symbol that cannot be read.
int setDimension(dimensionIndexC& index, blockListT<ProDimension>& dimensions, const pShellVarValueC& var,
                 const std::u16string& varName) {
  // The index must have been made over the same list that is passed as dimensions, because its
  // places are used directly as subscripts. A dimension that refuses the value does not end the
  // search; the next place of the symbol is tried.
  if (const std::vector<uint32_t>* places = index.find(varName)) {
    for (const uint32_t place : *places) {
      ProDimension dimension = dimensions[place];
      const double value = var.getVarValueAsDouble();
      double currentValue = 0;
      tkUnkeptCall("ProDimensionValueGet(&dimension, &currentValue)",
                   [&] { return ProDimensionValueGet(&dimension, &currentValue); });
      // A dimension that already has the value is left alone and not counted. For value 10 and
      // dimensions of 10.0 and 12.0 under one symbol, the first is skipped, the second is set to
      // 10 and the answer is 1.
      if (std::fabs(currentValue - value) <= dimensionTolerance) continue;
      if (tkLoggedCall("error = ProDimensionValueSet(&dimension, var.getValueAsDouble())",
                       [&] { return ProDimensionValueSet(&dimension, value); }) == PRO_TK_NO_ERROR)
        return 1;
    }
  }
  // The unreadable symbol is considered only after the known places have been tried. A value taken
  // by a dimension before that symbol therefore still succeeds, and the stored error is raised
  // only when the search would have had to go on past it.
  if (!index.unreadable()) return 0;
  (void)FlushOnErrorState(index.unreadableStatus());
  return -1;
}

// The attribute list of the first pair of the creation options' attribute map; a view without
// node when the document has none (nothing is created).
mExtAttrListC firstMappedAttributes(const pShellDocCheckoutC& document) {
  // Goes down one key at a time: creation options, attribute map, first pair, attribute list. A
  // missing step ends the walk. The last lookup is not tested in the loop, so the caller has to
  // ask isValidObj before it counts items.
  metaTreePtrT node = document.findAttr(mzComStringC(mDocumentCreationOptionsC::classKey));
  for (const char* key : {mDocumentCreationOptionAttrMapC::classKey, "PAIR", mExtAttrListC::classKey}) {
    if (!node) return mExtAttrListC();
    node = metaObjectC(node, false).findAttr(mzComStringC(key));
  }
  return mExtAttrListC(node, false);
}

// The feature's name, its default name when it has none of its own.
std::u16string featureName(ProFeature feature) {
  ProName name{};
  if (tkLoggedCall("error = ProModelitemNameGet(&feature, name)",
                   [&] { return ProModelitemNameGet(&feature, name); }) == PRO_TK_NO_ERROR &&
      name[0] != u'\0')
    return wideOf(name);
  // Clears what the first call may have left, so the default name is read into an empty buffer. If
  // that call fails too, the feature is reported with an empty name.
  name[0] = u'\0';
  if (tkLoggedCall("error = ProModelitemDefaultnameGet(&feature, name)",
                   [&] { return ProModelitemDefaultnameGet(&feature, name); }) != PRO_TK_NO_ERROR)
    return std::u16string();
  return wideOf(name);
}

// The instance's model; its row is removed afterwards (that status is not examined).
ProError retrieveAndRemove(ProFaminstance& sourceInstance, ProMdl* outResult) {
  // The instance must be retrieved while its row is still in the table, so the removal comes
  // second. The condition works because PRO_TK_NO_ERROR is 0: any other status returns here and
  // leaves the row in place.
  if (const ProError status =
          tkCheckedCall("error = ProFaminstanceRetrieve(&sourceInstance, outResult)",
                        [&] { return ProFaminstanceRetrieve(&sourceInstance, outResult); }))
    return status;
  tkUnkeptCall("ProFaminstanceRemove(&sourceInstance)",
               [&] { return ProFaminstanceRemove(&sourceInstance); });
  return PRO_TK_NO_ERROR;
}

ProError collectVisibleFeatures(ProMdl model, blockListT<ProFeature>& features) {
  return tkLoggedCall("error = CollectVisibleFeatures(model, features)",
                      [&] { return collectFeatures(model, features); });
}

}  // namespace

// Each variable is offered to a parameter first and to a dimension only when that fails. The
// answer is 0, the status of the failed model item conversion, or -1 from the dimension search.
// The changed flag is only ever raised here, so a caller may pass one that is already true.
int SetupParameters(ProMdl model, const pShellDocCheckoutC& document, bool& changed) {
  return tkTraceResult("SetupParameters(model, document, changed)", [&]() -> int {
    blockListT<ProDimension> dimensions;
    (void)GetAllModelDimensions(model, dimensions);
    ProModelitem modelAsModelitem{};
    if (const ProError status = tkCheckedCall("error = ProMdlToModelitem(model, &modelAsModelitem)",
                                              [&] { return ProMdlToModelitem(model, &modelAsModelitem); }))
      return status;
    const descriptionIndexC descriptions(document.getVariables());
    const pShellCurVarSetC values = document.getCurVarSet();
    dimensionIndexC index(dimensions);
    int32_t counter = 0;
    for (int32_t i = 0; i < values.countItems(); ++i) {
      const pShellVarValueC var = values.getItem(i);
      const mzComStringC varName = var.getVarName();
      if (!hasValue(var)) continue;
      bool entryChanged = false;
      const ProError status = tkLoggedCall(
          "error = SetParameterValueSafe(&modelAsModelitem, varName, var.getValue(), 0, false, changed)",
          [&] {
            // A flag of its own for each entry, so that a change made by one variable is not
            // counted again for the next.
            return SetParameterValueSafe(&modelAsModelitem, varName, var.getVarValue(), nullptr, false,
                                         entryChanged);
          });
      // The description's type matters only when no parameter took the value.
      if (status != PRO_TK_NO_ERROR && descriptions.isDimension(varName.toUtf16())) {
        const int set = setDimension(index, dimensions, var, varName.toUtf16());
        // Ends the whole run, not just this variable. The changed flag is not updated on this way
        // out; DocumentCheckout returns on the status before it would read the flag.
        if (set < 0) return -1;
        // Adds 1 for a dimension that was set and 0 when none needed or took the value. The latter
        // is no error, and the loop goes on with the next variable.
        counter += set;
        continue;
      }
      if (entryChanged) ++counter;
    }
    if (counter > 0) changed = true;
    return 0;
  });
}

// Stricter than SetupParameters: the first attribute whose parameter cannot be set ends the run
// with that status, and the remaining attributes are not tried.
int SetupAttributeMapping(ProMdl model, const pShellDocCheckoutC& document, bool& changed) {
  return tkTraceResult("SetupAttributeMapping(model, document, changed)", [&]() -> int {
    ProModelitem modelAsModelitem{};
    if (const ProError status = tkCheckedCall("error = ProMdlToModelitem(model, &modelAsModelitem)",
                                              [&] { return ProMdlToModelitem(model, &modelAsModelitem); }))
      return status;
    const mExtAttrListC attributes = firstMappedAttributes(document);
    int32_t counter = 0;
    // A document without an attribute map counts as having no attributes, so the function answers
    // 0 and changes nothing.
    const int32_t count = attributes.isValidObj() ? attributes.countItems() : 0;
    for (int32_t i = 0; i < count; ++i) {
      bool found = false;
      const mExtAttrBaseC attribute = attributes.getItem(i, found);
      const mzComStringC key = attribute.getName();
      const mzComStringC val = attribute.getValueString();
      bool attributeChanged = false;
      if (const ProError status = tkCheckedCall(
              "error = SetParameterValueSafe(&modelAsModelitem, key, val, 0, true, changed)", [&] {
                return SetParameterValueSafe(&modelAsModelitem, key, val, nullptr, true, attributeChanged);
              }))
        return status;
      if (attributeChanged) ++counter;
    }
    if (counter > 0) changed = true;
    return 0;
  });
}

// A variable with the value 0 deletes the features that bear its name. The features are collected
// once up front and again after each successful delete, so that the list follows the model.
int SetupFeatureDeactivation(ProMdl model, const pShellDocCheckoutC& document, bool& changed) {
  return tkTraceResult("SetupFeatureDeactivation(model, document, changed)", [&]() -> int {
    blockListT<ProFeature> features;
    (void)collectVisibleFeatures(model, features);
    const pShellCurVarSetC values = document.getCurVarSet();
    int32_t counter = 0;
    for (int32_t i = 0; i < values.countItems(); ++i) {
      const pShellVarValueC var = values.getItem(i);
      if (!hasValue(var)) continue;
      // Only a value that reads as the number 0 switches a feature off: a text such as "off"
      // would read as 0 too.
      bool isNumber = false;
      // The call on the left fills isNumber before the right side of || reads it, so the two tests
      // must keep this order. The text "0" passes both and goes on, while "5" is skipped by the
      // first.
      if (var.getVarValueAsDouble(isNumber) != 0.0 || !isNumber) continue;
      mzComStringC target = var.getVarName();
      // Variable names may contain spaces where the feature name has underscores: "BOLT HOLE" is
      // looked for as "BOLT_HOLE". The comparison further down is exact, including case.
      target.replace(mzComStringC(" "), mzComStringC("_"));
      ProName targetName{};
      StringToProName(target, targetName);
      const std::u16string wanted = wideOf(targetName);
      for (uint32_t j = 0; j < features.count(); ++j) {
        if (featureName(features[j]) != wanted) continue;
        int id = features[j].id;
        const ProFeatureDeleteOptions option = 1;
        // A refused delete leaves the model as it was: it neither counts nor changes the list.
        if (tkLoggedCall("error = ProFeatureDelete((ProSolid)model, &id, 1, &option, 1)",
                         [&] { return ProFeatureDelete(model, &id, 1, &option, 1); }) != PRO_TK_NO_ERROR)
          continue;
        ++counter;
        (void)collectVisibleFeatures(model, features);
      }
    }
    if (counter > 0) changed = true;
    return 0;
  });
}

// Collects the rows through the visit callback and then compares their names exactly. The out
// parameter is written only on a match; a table without the name gives PRO_TK_NOT_EXIST, and a
// failed visit gives its own status.
int GetInstanceFromFamilyTable(const mzComStringC& name, ProFamtable* familyTable,
                               ProFaminstance* outInstance) {
  return tkTraceResult("GetInstanceFromFamilyTable(name, familyTable, outInstance)", [&]() -> int {
    blockListT<ProFaminstance> entries;
    if (const ProError status = tkCheckedCall("error = ProFamtableInstanceVisit(familyTable, "
                                              "ProFamtableInstanceVisitActionCallback, 0, &entries)",
                                              [&] {
                                                return ProFamtableInstanceVisit(
                                                    familyTable, ProFamtableInstanceVisitActionCallback,
                                                    nullptr, &entries);
                                              }))
      return status;
    const std::u16string wanted = name.toUtf16();
    for (uint32_t i = 0; i < entries.count(); ++i) {
      if (wideOf(entries[i].name) != wanted) continue;
      *outInstance = entries[i];
      return 0;
    }
    return PRO_TK_NOT_EXIST;
  });
}

// ProFaminstanceInit only prepares the handle; the row enters the table with ProFaminstanceAdd, so
// the order is fixed. The row's values are set afterwards by FillInstanceFromFamilyTable.
int CreateInstanceInFamilyTable(const mzComStringC& name, ProFamtable* familyTable,
                                ProFaminstance* outInstance) {
  return tkTraceResult("CreateInstanceInFamilyTable(name, familyTable, outInstance)", [&]() -> int {
    ProName newInstName{};
    StringToProName(name, newInstName);
    if (const ProError status =
            tkCheckedCall("error = ProFaminstanceInit(newInstName, familyTable, outInstance)",
                          [&] { return ProFaminstanceInit(newInstName, familyTable, outInstance); }))
      return status;
    return tkCheckedCall("error = ProFaminstanceAdd(outInstance)",
                         [&] { return ProFaminstanceAdd(outInstance); });
  });
}

// Matches variables to table columns by exact name and writes each match into the instance's row.
// A variable without a column is ignored, and so is a column without a variable. A refused cell
// does not stop the others, and the answer is 0 in either case.
int FillInstanceFromFamilyTable(ProFamtable* familyTable, ProFaminstance* instance,
                                const pShellCurVarSetC& inputs) {
  return tkTraceResult("FillInstanceFromFamilyTable(familyTable, instance, inputs)", [&]() -> int {
    blockListT<ProFamtableItem> items;
    (void)tkLoggedCall(
        "error = ProFamtableItemVisit(familyTable, ProFamtableItemVisitActionCallback, 0, &items)", [&] {
          return ProFamtableItemVisit(familyTable, ProFamtableItemVisitActionCallback, nullptr, &items);
        });
    for (int32_t v = 0; v < inputs.countItems(); ++v) {
      const pShellVarValueC var = inputs.getItem(v);
      const std::u16string varName = var.getVarName().toUtf16();
      for (uint32_t i = 0; i < items.count(); ++i) {
        if (wideOf(items[i].string) != varName) continue;
        ProParamvalue val{};
        // The cell is read first for its type, which decides how the variable has to be converted.
        // Without a readable type there is nothing to convert to, so the column is skipped.
        if (tkCheckedCall("error = ProFaminstanceValueGet(instance, &items[i], &val)", [&] {
              return ProFaminstanceValueGet(instance, &items[i], &val);
            }) != PRO_TK_NO_ERROR)
          continue;
        // val.value is a union, so the member written must be the one that val.type names. A type
        // not listed here keeps the value just read, which is then written back as it was.
        switch (val.type) {
          case PRO_PARAM_DOUBLE:
            val.value.d_val = var.getVarValueAsDouble();
            break;
          case PRO_PARAM_STRING:
          case PRO_PARAM_NOTE_ID:
            StringToProLine(var.getVarValue(), val.value.s_val);
            break;
          case PRO_PARAM_INTEGER:
            // Fractions are cut toward zero, not rounded: 2.9 becomes 2 and -2.9 becomes -2.
            val.value.i_val = static_cast<int>(std::trunc(var.getVarValueAsDouble()));
            break;
          case PRO_PARAM_BOOLEAN:
            val.value.l_val = static_cast<short>(std::trunc(var.getVarValueAsDouble()));
            break;
          default:
            break;
        }
        (void)tkCheckedCall("error = ProFaminstanceValueSet(instance, &items[i], &val)",
                            [&] { return ProFaminstanceValueSet(instance, &items[i], &val); });
      }
    }
    return 0;
  });
}

// The status steers DocumentCheckout. 0 means that outResult holds the instance's model,
// PRO_TK_NOT_EXIST sends it on to copying the source as a template, and any other status fails the
// check-out.
int CheckoutFromFamilyTable(ProMdl sourceModel, const mzComStringC& sourceNormIdent,
                            const mzComStringC& targetPath, const pShellDocCheckoutC& document,
                            ProMdl* outResult) {
  (void)targetPath;
  return tkTraceResult(
      "CheckoutFromFamilyTable(sourceModel, sourceNormIdent, targetPath, document, outResult)", [&]() -> int {
        ProFamtable sourceFamilyTable{};
        if (const ProError status =
                tkCheckedCall("error = ProFamtableInit(sourceModel, &sourceFamilyTable)",
                              [&] { return ProFamtableInit(sourceModel, &sourceFamilyTable); }))
          return status;
        // Only an empty table is turned away here. Other results of the check are logged and the
        // search goes on.
        if (tkLoggedCall("error = ProFamtableCheck(&sourceFamilyTable)",
                         [&] { return ProFamtableCheck(&sourceFamilyTable); }) == PRO_TK_EMPTY)
          return PRO_TK_NOT_EXIST;
        ProFaminstance sourceInstance{};
        if (tkLoggedCall(
                "error = GetInstanceFromFamilyTable(sourceNormIdent, &sourceFamilyTable, &sourceInstance)",
                [&] {
                  return GetInstanceFromFamilyTable(sourceNormIdent, &sourceFamilyTable, &sourceInstance);
                }) == PRO_TK_NO_ERROR) {
          // The row goes and comes back: the table keeps the rows it had.
          if (const ProError status = retrieveAndRemove(sourceInstance, outResult)) return status;
          tkUnkeptCall("ProFaminstanceAdd(&sourceInstance)",
                       [&] { return ProFaminstanceAdd(&sourceInstance); });
          return 0;
        }
        // Reached when the lookup gave no row, whatever its status. A row that cannot be created
        // is reported as PRO_TK_NOT_EXIST too, so the template copy still gets its turn.
        if (tkLoggedCall(
                "error = CreateInstanceInFamilyTable(sourceNormIdent, &sourceFamilyTable, &sourceInstance)",
                [&] {
                  return CreateInstanceInFamilyTable(sourceNormIdent, &sourceFamilyTable, &sourceInstance);
                }) != PRO_TK_NO_ERROR)
          return PRO_TK_NOT_EXIST;
        // The values must be in the row before the retrieval below, because the instance's model
        // is generated from them.
        if (const int status =
                tkCheckedCall("error = FillInstanceFromFamilyTable(&sourceFamilyTable, &sourceInstance, "
                              "document.getCurrentVarSet())",
                              [&] {
                                return FillInstanceFromFamilyTable(&sourceFamilyTable, &sourceInstance,
                                                                   document.getCurVarSet());
                              }))
          return status;
        // Unlike a row that was found, this one is not added back: it existed only to generate the
        // model, and the table is meant to end with the rows it started with.
        return retrieveAndRemove(sourceInstance, outResult);
      });
}

namespace road {

documentS readDocument(const pShellDocCheckoutC& document) {
  documentS doc;
  doc.document = pShellDocCheckoutC(document.getThis(), false);
  const metaTreePtrT node = document.getThis();
  doc.cadIdent = document.getCadIdent();
  doc.normIdent = document.getNormIdent();
  // Must be set before the source path and before setFileName, since both build on it. Pool folder
  // "pool" with the CAD ident "a.prt" gives a source path to a.prt inside pool.
  doc.poolPath = Resolve(mDocumentCreationOptionsC::findSettingValue(node, mzComStringC("PoolPath")));
  doc.sourcePath = mzComPathC(doc.poolPath).append(doc.cadIdent).native();
  setFileName(doc, mDocumentCreationOptionsC::findSettingValue(node, mzComStringC("FileName")));
  return doc;
}

// Keeps the file name, target path and target name in step. Change the name through this function
// and not by assigning fileName, or the paths go on pointing at the old file. poolPath must
// already be filled.
void setFileName(documentS& doc, const mzComStringC& fileName) {
  doc.fileName = fileName;
  doc.targetPath = mzComPathC(doc.poolPath).append(doc.fileName).native();
  doc.targetName = mzComPathC(doc.targetPath).getBaseName();
}

void logDocument(const documentS& doc) {
  mzLogMessage("Processing Native Document...");
  mzLogMessage(mzComStringC("CadIdent: ") + doc.cadIdent);
  mzLogMessage(mzComStringC("NormIdent: ") + doc.normIdent);
  mzLogMessage(mzComStringC("Source Path: ") + doc.sourcePath);
  mzLogMessage(mzComStringC("Target Path: ") + doc.targetPath);
}

bool plainTargetName(const documentS& doc) {
  if (isPlainFileName(doc.fileName)) return true;
  mzLogMessage(mzComStringC("FileName is no plain file name, nothing is checked out: ") + doc.fileName);
  return false;
}

bool makePoolFolder(const documentS& doc) {
  // Without a pool folder there is nothing to create, which counts as success. Otherwise the
  // folder is made only when it is not there yet, and false means that it could not be made.
  if (doc.poolPath.isEmpty()) return true;
  const mzComPathC pool(doc.poolPath);
  return pool.isDirectory() || pool.makeDirectory();
}

bool raiseEvent(documentS& doc, const char* event) {
  // The same eventContext goes along with each event of a document; saveWhenChanged reads the
  // answer to DocOnSave from it. A false result makes the callers give up the check-out.
  return QuilCadXchg::raiseCreationOptionEvent(event, doc.document.getThis(), mzIDispatchC(),
                                               doc.eventContext);
}

int mapVariablesAndAttributes(documentS& doc, ProMdl model) {
  // Attributes are mapped only after the variables went through. The two steps report into
  // separate flags, and saveWhenChanged acts when either is set.
  if (const int status = tkCheckedCall("error = SetupParameters(targetModel, document, changed)", [&] {
        return SetupParameters(model, doc.document, doc.parametersChanged);
      }))
    return status;
  return tkCheckedCall("error = SetupAttributeMapping(targetModel, document, changed2)",
                       [&] { return SetupAttributeMapping(model, doc.document, doc.attributesChanged); });
}

bool saveWhenChanged(documentS& doc, ProMdl model) {
  // An existing target that needed no change is left unsaved and raises no save events. A newly
  // created model goes on even when no parameter or attribute differed.
  if (!doc.parametersChanged && !doc.attributesChanged && !doc.created) return true;
  // DocOnSave is not raised when DocBeforeSave refuses. It has to be the last event before the
  // context is read below, because that answer decides who saves.
  if (!raiseEvent(doc, "DocBeforeSave") || !raiseEvent(doc, "DocOnSave")) return false;
  // Only an integer other than 0 says that the call-back saved the model itself; its truth value
  // (true lets the check-out go on) is no integer.
  int32_t savedByHost = 0;
  // An integer 1 stays 1 and ProMdlSave is skipped. A Boolean true fails the type test, gives 0,
  // and the model is saved here. A failed conversion also falls back to 0.
  if (doc.eventContext.type() != mzVariantInt || doc.eventContext.getExt(savedByHost) != 0) savedByHost = 0;
  if (savedByHost == 0) tkUnkeptCall("ProMdlSave(targetModel)", [&] { return ProMdlSave(model); });
  // Raised on both roads, whether the host or ProMdlSave did the saving, and its refusal still
  // fails the check-out.
  return raiseEvent(doc, "DocAfterSave");
}

}  // namespace road

// Opens the target, or makes it from the source, then maps values, regenerates and saves. mdlRet
// is set to the model on success and to null when the family-table step fails outright; the other
// failures leave it untouched, so a caller should initialise it and go by the returned status.
int DocumentCheckout(const pShellHeaderC& header, ProMdl* mdlRet) {
  return tkTraceResult("DocumentCheckout(header, mdlRet)", [&]() -> int {
    road::documentS doc = road::readDocument(pShellDocCheckoutC(header.getDocument().getThis(), false));
    road::logDocument(doc);
    // A host's file name leaving the pool folder is refused before anything is opened.
    if (!road::plainTargetName(doc) || !road::makePoolFolder(doc)) return -1;
    ProMdl targetModel = nullptr;
    // A target file that already opens is reused: the source is not loaded and created stays
    // false, so it is saved only if the mapping changes something.
    if (tkLoggedCall("error = OpenDocumentFromFile(targetPath, (ProMdlType)-1, &targetModel)", [&] {
          return OpenDocumentFromFile(doc.targetPath, static_cast<ProMdlType>(-1), &targetModel);
        }) != PRO_TK_NO_ERROR) {
      ProMdl sourceModel = nullptr;
      // Remembers whether the source was in the session beforehand. eraseSource then removes only
      // a model that this check-out loaded itself.
      int32_t inSession = 0;
      if (const ProError status = tkCheckedCall(
              "error = OpenDocumentFromFile(sourcePath, (ProMdlType)-1, &sourceModel, &inSession)", [&] {
                return OpenDocumentFromFile(doc.sourcePath, static_cast<ProMdlType>(-1), &sourceModel,
                                            &inSession);
              }))
        return status;
      const int family = tkLoggedCall(
          "error = CheckoutFromFamilyTable(sourceModel, normIdent, targetPoolPath, document, &targetModel)",
          [&] {
            return CheckoutFromFamilyTable(sourceModel, doc.normIdent, doc.poolPath, doc.document,
                                           &targetModel);
          });
      // Called only once the source has served its purpose. It is not called where the source
      // itself becomes the target, since that would erase the model about to be returned.
      const auto eraseSource = [&] {
        if (!inSession) tkUnkeptCall("ProMdlErase(sourceModel)", [&] { return ProMdlErase(sourceModel); });
      };
      if (family == PRO_TK_NO_ERROR) {
        eraseSource();
        ProName targetName{};
        StringToProName(doc.targetName, targetName);
        tkUnkeptCall("ProMdlRename(targetModel, targetName)",
                     [&] { return ProMdlRename(targetModel, targetName); });
        doc.created = true;
      } else if (family == PRO_TK_NOT_EXIST) {
        // Equal names mean that the source already is the wanted document, so it is used directly.
        // created stays false there, and saving again depends on the mapping alone.
        if (doc.cadIdent != doc.targetName) {
          mzComStringC errorMsg;
          tkUnkeptCall(
              "OpenTemplateDocumentFromMdl(sourceModel, targetPath, \"\", (ProMdlType)-1, &targetModel, 0, "
              "&errorMsg)",
              [&] {
                return OpenTemplateDocumentFromMdl(sourceModel, doc.targetPath, mzComStringC(),
                                                   static_cast<ProMdlType>(-1), &targetModel, nullptr,
                                                   &errorMsg);
              });
          eraseSource();
          doc.created = true;
        } else {
          targetModel = sourceModel;
        }
      } else {
        *mdlRet = nullptr;
        return -1;
      }
    }
    // Raised on each road that got this far, before any value is mapped, so a refusal ends the
    // check-out with the parameters still untouched.
    if (!road::raiseEvent(doc, "DocOnOpen")) return -1;
    // The mapping comes before the regeneration, which brings the geometry in line with the new
    // values, and the saving comes last so that the file holds the regenerated model.
    if (const int status = road::mapVariablesAndAttributes(doc, targetModel)) return status;
    (void)tkLoggedCall("error = RegenerateModel(targetModel, false)",
                       [&] { return RegenerateModel(targetModel, false); });
    if (!road::saveWhenChanged(doc, targetModel)) return -1;
    *mdlRet = targetModel;
    return 0;
  });
}

}  // namespace ProENativeCheckout
