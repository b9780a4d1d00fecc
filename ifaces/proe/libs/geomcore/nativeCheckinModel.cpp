// The native check-in's spine: the document file of a model, the description of a part or
// assembly (identity, files, unit, previews, variables, family table, members), of a sketch
// section, and of a family table's columns and instances.
#include <string>
#include <unordered_map>
#include <vector>

#include "QuilCadComm/environment.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/pshell/pShellCheckinValues.h"
#include "QuilMetaApi/pshell/pShellDocFiles.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "proe/nativeCheckin.h"
#include "proe/tkAnalysis.h"
#include "proe/tkFamtable.h"
#include "proe/tkParameters.h"

namespace ProENativeCheckin {

namespace {

// The settings of one description, read from the "proeiface" options.
struct settingsS {
  mzComStringC cadSystem;
  // Any value but 0 lists the native file in the document. With 0 a model's document gets no file
  // entry, while a section's document keeps the path in a hidden variable instead.
  int32_t copyNativeFiles = 1;
  // "PreviewNativeFamily": read with the others and gating nothing; the family's instance previews
  // are always made.
  int32_t previewNativeFamily = 1;
};

// Options are read as text with a text fallback, so numeric settings go through toInt at the
// caller, fallback included.
mzComStringC optionText(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& options, const char* section,
                        const char* key, const char* fallback) {
  return QuilCadComm::getGlobalOption(options, mzComStringC(section), mzComStringC(key),
                                      mzComVariantC(fallback))
      .toString();
}

// The section names differ in case ("INTERFACE", "Interface") and are the host's keys as written.
settingsS readSettings(const char* cadSystemKey) {
  // Runs for each model that processModel is given, so a component met again reads the options
  // again before it is recognised as a repeat.
  const QuilCadComm::mzComApiPtrT<mzIDispatchC> options =
      QuilCadComm::getGlobalOptions(mzComStringC("proeiface"));
  settingsS settings;
  settings.cadSystem = optionText(options, "INTERFACE", cadSystemKey, "WILDFIRE");
  settings.copyNativeFiles = optionText(options, "Interface", "CopyNativeFiles", "1").toInt();
  settings.previewNativeFamily = optionText(options, "Interface", "PreviewNativeFamily", "1").toInt();
  return settings;
}

// The native file taken over: its full path in USEDFILES, its name in WANTFILES.
void listNativeFile(const pShellDocCheckinC& doc, const mzComStringC& path) {
  (void)doc.getChildView<pShellDocUsedFilesC>().addStrItem(path);
  (void)doc.getChildView<pShellDocWantFilesC>().addStrItem(mzComPathC(path).getName());
}

mzComStringC textOf(const char16_t* buffer) { return mzComStringC::fromUtf16(buffer); }

// The CADIDENT of a document without creating the element.
mzComStringC cadIdentOf(const pShellDocBaseC& doc) {
  // A document without the attribute gives an empty identity, which the index leaves out. Member
  // documents whose model could not be reached are such a case.
  const metaTreePtrT ident = doc.findAttr(mzComStringC("CADIDENT"));
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  return ident ? metaObjStrC(ident, false).get(state) : mzComStringC();
}

// The documents already described in one check-in, by CADIDENT: the first document in document
// order that carries it. Documents are described (and members appended) in the order in which
// pShellDocBaseC::findMemberByCadIdent visits them, so the index answers what that search on the
// root answers, without walking the root for every component.
class describedIndexC {
 public:
  // Indexes what root already holds, depth first as the search visits it.
  explicit describedIndexC(const pShellDocCheckinC& root) {
    if (!root.isValidObj()) return;
    // An explicit stack replaces recursion, so a deeply nested assembly does not use up the call
    // stack.
    std::vector<metaTreePtrT> pending{root.getThis()};
    const mzComStringC membersKey = pShellMemberSetC::getClassKey();
    while (!pending.empty()) {
      const pShellDocBaseC doc(pending.back(), false);
      pending.pop_back();
      const mzComStringC ident = cadIdentOf(doc);
      if (!ident.isEmpty()) remember(ident, doc);
      const metaTreePtrT membersNode = doc.findAttr(membersKey);
      if (!membersNode) continue;
      const pShellMemberSetC members(membersNode, false);
      // Members are pushed last to first so that the first is popped next. With members A, B and C
      // the stack receives C, B, A; A is visited, then A's own members, and only then B. Pushing
      // them forwards would let a later document claim an identity first.
      for (int32_t i = members.countItems() - 1; i >= 0; --i) pending.push_back(members.getItem(i).getThis());
    }
  }
  // The first document described with the identity; null when none is.
  metaTreePtrT find(const mzComStringC& ident) const {
    const auto found = documents_.find(ident.toStdString());
    return found == documents_.end() ? nullptr : found->second;
  }
  // Keeps the first document of each identity.
  void remember(const mzComStringC& ident, const pShellDocBaseC& doc) {
    (void)documents_.emplace(ident.toStdString(), doc.getThis());
  }

 private:
  std::unordered_map<std::string, metaTreePtrT> documents_;
};

// Declared ahead because processModel and processSubmodels call each other, one level of the
// assembly per round. The same index goes down through all levels, which is how a part used in two
// subassemblies is recognised.
int processModel(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, ProMdl model,
                 describedIndexC& described);

// Appends one member document per component and fills it through processModel. A model that is not
// an assembly has no members and counts as success, so the caller need not check the type first.
int processSubmodels(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, ProMdl model,
                     describedIndexC& described) {
  ProMdlType type = 0;
  const ProError typed =
      tkCheckedCall("error = ProMdlTypeGet(model, &type)", [&] { return ProMdlTypeGet(model, &type); });
  if (typed != PRO_TK_NO_ERROR) return typed;
  if (type != PRO_MDL_ASSEMBLY) return 0;
  // Released with the list on every path.
  blockListT<ProAsmcomp> submodels;
  const ProError collected = tkCheckedCall("error = GetModelComponentFeatures(model, submodels)",
                                           [&] { return GetModelComponentFeatures(model, submodels); });
  if (collected != PRO_TK_NO_ERROR) return collected;
  const pShellMemberSetC members = doc.getMembers();
  for (uint32_t i = 0; i < submodels.count(); ++i) {
    // The member is added before its model is looked up, so members match the component list in
    // number and order. A bolt placed twice gives two members, the second filled as a copy of the
    // first.
    const pShellDocCheckinC subModelCheckin(members.addItem().getThis(), false);
    ProMdl submodel = nullptr;
    // A component whose model cannot be reached keeps an empty member document.
    if (tkCheckedCall("error = ProAsmcompMdlGet(&submodels[i], &submodel)",
                      [&] { return ProAsmcompMdlGet(&submodels[i], &submodel); }) != PRO_TK_NO_ERROR)
      continue;
    // Unlike a component that cannot be reached, one whose description fails stops the loop, and
    // the failure travels up through each enclosing assembly.
    const int status = tkLoggedCall("error = ProcessModel(root, subModelCheckin, submodel)",
                                    [&] { return processModel(root, subModelCheckin, submodel, described); });
    if (status != 0) return status;
  }
  return 0;
}

// Fills doc for one model and, through processSubmodels, for everything below it. The steps depend
// on their order: the identity decides whether the rest is needed, the variables come before the
// family table that reuses them, and the members come last. A failure part way leaves doc partly
// filled, so callers must not save it.
int processModel(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, ProMdl model,
                 describedIndexC& described) {
  const settingsS settings = readSettings("NativeCheckinKey");
  // An instance is described through its generic's family table.
  ProMdl genericModel = nullptr;
  // From here on model is the generic, so identity, files, previews and variables are the
  // generic's. Two instances of one generic in an assembly therefore get the same identity, and
  // the second takes the copy path below. A failing call just means that the model is kept as it
  // is.
  if (tkLoggedCall("error = ProFaminstanceGenericGet(model, false, &genericModel)",
                   [&] { return ProFaminstanceGenericGet(model, PRO_B_FALSE, &genericModel); }) ==
          PRO_TK_NO_ERROR &&
      genericModel)
    model = genericModel;
  ProMdldata modelData{};
  const ProError dataRead = tkCheckedCall("error = ProMdlDataGet(model, &modelData)",
                                          [&] { return ProMdlDataGet(model, &modelData); });
  if (dataRead != PRO_TK_NO_ERROR) return dataRead;
  const mzComStringC name = textOf(modelData.name);
  const mzComStringC typeText = textOf(modelData.type);
  // Name and type together form the key, so a part and an assembly of the same name stay apart:
  // BRACKET with type PRT gives BRACKET.PRT, with type ASM it gives BRACKET.ASM.
  const mzComStringC cadIdent = name + mzComStringC(".") + typeText;
  // A model met before is walked once and copied for every further occurrence.
  if (const metaTreePtrT first = described.find(cadIdent)) {
    // Returning here skips previews, mappings, family table and members, which are the costly
    // steps. The index needs no entry for doc, since it keeps the first document of an identity.
    doc.replaceAttrs(first, 1);
    return 0;
  }
  doc.setCadSystem(settings.cadSystem);
  doc.setExtension(typeText);
  doc.setCadIdent(cadIdent);
  // Registered before the members are walked, because a document precedes its members in the
  // visiting order that the index has to reproduce.
  described.remember(cadIdent, doc);
  doc.setDefaultNn(name);
  doc.setDefaultNb("$IDNR.");
  if (settings.copyNativeFiles != 0) listNativeFile(doc, GetModelFilePath(model, true));
  // The start value is not a fallback: a model whose unit cannot be read fails the check-in
  // instead of being written with a factor of 1.
  double unitBase = 1.0;
  if (tkLoggedCall("error = GetModelToMMUnitConversionFactor(model, unitBase)",
                   [&] { return GetModelToMMUnitConversionFactor(model, &unitBase); }) != 0)
    return -1;
  // UNITBASE of this check-in is the factor of the model's length unit to millimetres (10 for cm,
  // 1000 for m), not a choice between 25.4 and 1.
  doc.setUnitBase(unitBase);
  // These are the previews of the model itself; those of its instances are made in
  // ProcessFamilyTable, under the instance names.
  if (tkLoggedCall("error = CreatePreviewBitmap(doc, \"\", model)",
                   [&] { return CreatePreviewBitmap(doc, mzComStringC(), model); }) != 0)
    return -1;
  if (tkLoggedCall("error = CreatePreview3D(root, doc, \"\", model)",
                   [&] { return CreatePreview3D(root, doc, mzComStringC(), model); }) != 0)
    return -1;
  const pShellVariableSetC varSet = doc.getVariableSet();
  const pShellCurVarSetC valueSet = doc.getCurVarSet();
  // A variable has two halves: its description in the variable set and its value in the current
  // set, linked by the same name.
  const pShellVarDescC idnr = varSet.addVar();
  idnr.setVarName("IDNR");
  idnr.setVarType("T");
  appendVarValue(valueSet, mzComStringC("IDNR"), name, false);
  // Both mappings add to the same two sets, dimensions first. If the dimensions fail, the
  // parameters are not tried.
  if (tkLoggedCall("error = PerformReverseDimensionMapping(model, varSet, valueSet)",
                   [&] { return PerformReverseDimensionMapping(model, varSet, valueSet); }) != 0 ||
      tkLoggedCall("error = PerformReverseParameterMapping(model, varSet, valueSet)",
                   [&] { return PerformReverseParameterMapping(model, varSet, valueSet); }) != 0)
    return -1;
  // Has to follow the mappings: the table looks up each column in the variable set of doc and adds
  // a description only where none exists. Run earlier, it would find just IDNR there.
  if (tkLoggedCall("error = ProcessFamilyTable(root, doc, model)",
                   [&] { return ProcessFamilyTable(root, doc, model); }) != 0)
    return -1;
  // The index is handed on here, so models described higher up or in earlier branches are copied,
  // not walked again.
  if (tkLoggedCall("error = ProcessSubmodels(root, doc, model)",
                   [&] { return processSubmodels(root, doc, model, described); }) != 0)
    return -1;
  return 0;
}

}  // namespace

// Builds the description in memory and saves it last, so a model that cannot be described leaves
// no new file behind. A failure of FillShellDoc is returned as it came, which may be a toolkit
// code or -1.
ProError WriteModelShellDocFile(ProMdl model, const mzComStringC& fileName) {
  return tkTraceResult("WriteModelShellDocFile(model,fileName)", [&]() -> ProError {
    // The header owns the whole tree; member documents, sets and lists are views on it.
    const pShellHeaderC header = pShellHeaderC::create(true);
    const pShellDocCheckinC doc = header.getDocument();
    header.getGlobalHeader().setDestPrjDir(mzComStringC());
    const int filled =
        tkLoggedCall("error = FillShellDoc(doc, model)", [&] { return FillShellDoc(doc, model); });
    if (filled != 0) return filled;
    // saveToFile reports success as 1, not as 0 like the toolkit, hence the explicit comparison.
    return header.saveToFile(fileName, 1, 1) == 1 ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
  });
}

// Chooses the description by model type: parts and assemblies share one path, a sketch section has
// its own, and other types, drawings for example, are refused with -1.
int FillShellDoc(const pShellDocCheckinC& doc, ProMdl model) {
  return tkTraceResult("FillShellDoc(doc, model)", [&]() -> int {
    ProMdlType type = 0;
    const ProError typed =
        tkCheckedCall("error = ProMdlTypeGet(model, &type)", [&] { return ProMdlTypeGet(model, &type); });
    if (typed != PRO_TK_NO_ERROR) return typed;
    // The top document is passed twice because it is both the root of the tree and the document to
    // fill.
    if (type == PRO_MDL_ASSEMBLY || type == PRO_MDL_PART)
      return tkLoggedCall("error = ProcessModel(doc, doc, model)",
                          [&] { return ProcessModel(doc, doc, model); });
    if (type == PRO_MDL_2DSECTION)
      return tkLoggedCall("error = ProcessSection(doc, model)", [&] { return ProcessSection(doc, model); });
    return -1;
  });
}

// Entry for callers without an index. It walks root once to build one, and the recursion below
// shares it, so the walk is not repeated for each component. On a fresh root the index starts
// empty.
int ProcessModel(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, ProMdl model) {
  return tkTraceResult("ProcessModel(root, doc, model)", [&]() -> int {
    describedIndexC described(root);
    return processModel(root, doc, model, described);
  });
}

// Like ProcessModel, but for a document whose own description is already in place: documents found
// under root are indexed first, so components matching them are copied.
int ProcessSubmodels(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, ProMdl model) {
  return tkTraceResult("ProcessSubmodels(root, doc, model)", [&]() -> int {
    describedIndexC described(root);
    return processSubmodels(root, doc, model, described);
  });
}

// Works in two passes: the columns become variable descriptions in doc, then each instance becomes
// a line of values in its variable table. The instances get no documents of their own; their
// values and previews belong to the generic's document.
int ProcessFamilyTable(const pShellDocCheckinC& root, const pShellDocCheckinC& doc, ProMdl model) {
  return tkTraceResult("ProcessFamilyTable(root, doc, model)", [&]() -> int {
    ProFamtable familyTable{};
    if (tkCheckedCall("error = ProFamtableInit(model, &familyTable)",
                      [&] { return ProFamtableInit(model, &familyTable); }) != PRO_TK_NO_ERROR)
      return -1;
    // Both lists are released with this call on every path.
    blockListT<ProFamtableItem> items;
    // The visit callbacks receive these lists as application data, and the null before them means
    // that no filter is applied.
    blockListT<ProFaminstance> instances;
    if (tkCheckedCall(
            "error = ProFamtableItemVisit(&familyTable, ProFamtableItemVisitActionCallback, 0, &items)", [&] {
              return ProFamtableItemVisit(&familyTable, ProFamtableItemVisitActionCallback, nullptr, &items);
            }) != PRO_TK_NO_ERROR)
      return -1;
    const pShellVariableSetC varSet = doc.getVariableSet();
    const pShellVarTableC varTable = doc.getVarSetTable();
    for (uint32_t i = 0; i < items.count(); ++i) {
      const mzComStringC column = textOf(items[i].string);
      // Reusing an existing description keeps a column that the mappings already added from
      // appearing twice. The type is set to T in either case, as the cell values are stored as
      // text.
      pShellVarDescC description = varSet.findVar(column);
      if (!description.isValidObj()) description = varSet.addVar();
      description.setVarName(column);
      description.setVarType("T");
    }
    const ProError visited = tkCheckedCall(
        "error = ProFamtableInstanceVisit(&familyTable, ProFamtableInstanceVisitActionCallback, 0, "
        "&instances)",
        [&] {
          return ProFamtableInstanceVisit(&familyTable, ProFamtableInstanceVisitActionCallback, nullptr,
                                          &instances);
        });
    if (visited != PRO_TK_NO_ERROR) return visited;
    for (uint32_t a = 0; a < instances.count(); ++a) {
      // The instance name serves twice: as the IDNR of the line and as the key of the instance's
      // previews, which ties the two together.
      const mzComStringC key = textOf(instances[a].name);
      const pShellVarTabLineC line = varTable.addLine();
      appendVarValue(line, mzComStringC("IDNR"), key, false);
      // Each line holds IDNR and then one value per column in column order, so a table with 2
      // columns and 3 instances gives 3 lines of 3 values before the mappings add theirs. A cell
      // that cannot be read fails the whole table.
      for (uint32_t i = 0; i < items.count(); ++i) {
        ProParamvalue familyTableValue{};
        mzComStringC parameterValue;
        if (tkCheckedCall("error = ProFaminstanceValueGet(&instances[a], &items[i], &familyTableValue)",
                          [&] {
                            return ProFaminstanceValueGet(&instances[a], &items[i], &familyTableValue);
                          }) != PRO_TK_NO_ERROR ||
            tkCheckedCall("error = GetParametervalueValueAsString(&familyTableValue, parameterValue)", [&] {
              return GetParametervalueValueAsString(&familyTableValue, parameterValue);
            }) != PRO_TK_NO_ERROR)
          return -1;
        appendVarValue(line, textOf(items[i].string), parameterValue, false);
      }
      ProMdl familyTableMember = nullptr;
      // An instance that cannot be loaded keeps its line with the column values.
      if (tkCheckedCall("error = ProFaminstanceRetrieve(&instances[a], &familyTableMember)", [&] {
            return ProFaminstanceRetrieve(&instances[a], &familyTableMember);
          }) != PRO_TK_NO_ERROR)
        continue;
      // The same mappings as for the generic, but the values go into this line and not into the
      // document's current set, so an instance does not change the generic's values.
      if (tkLoggedCall("error = PerformReverseDimensionMapping(familyTableMember, varSet, line)",
                       [&] { return PerformReverseDimensionMapping(familyTableMember, varSet, line); }) !=
              0 ||
          tkLoggedCall("error = PerformReverseParameterMapping(familyTableMember, varSet, line)",
                       [&] { return PerformReverseParameterMapping(familyTableMember, varSet, line); }) != 0)
        return -1;
      // The previews are stored with the generic's document, and the key tells those of one
      // instance from those of the next.
      if (tkLoggedCall("error = CreatePreviewBitmap(doc, key, familyTableMember)",
                       [&] { return CreatePreviewBitmap(doc, key, familyTableMember); }) != 0 ||
          tkLoggedCall("error = CreatePreview3D(root, doc, key, familyTableMember)",
                       [&] { return CreatePreview3D(root, doc, key, familyTableMember); }) != 0)
        return -1;
    }
    return 0;
  });
}

// A section gets a shorter description than a model: identity, unit, IDNR and its file, with no
// previews, mappings, family table or members.
int ProcessSection(const pShellDocCheckinC& doc, ProMdl model) {
  return tkTraceResult("ProcessSection(doc, model)", [&]() -> int {
    const settingsS settings = readSettings("NativeCheckoutKey");
    ProMdldata modelData{};
    if (tkCheckedCall("error = ProMdlDataGet(model, &modelData)",
                      [&] { return ProMdlDataGet(model, &modelData); }) != PRO_TK_NO_ERROR)
      return -1;
    const mzComStringC name = textOf(modelData.name);
    double factor = 1.0;
    // Read before anything is set in doc, so a section whose data or unit cannot be obtained
    // leaves the document untouched.
    if (tkLoggedCall("error = GetModelToMMUnitConversionFactor(model, factor)",
                     [&] { return GetModelToMMUnitConversionFactor(model, &factor); }) != 0)
      return -1;
    doc.setCadIdent(name + mzComStringC(".") + textOf(modelData.type));
    doc.setDefaultNn(name);
    doc.setDefaultNb("$IDNR.");
    doc.setUnitBase(factor);
    doc.setCadSystem(settings.cadSystem);
    appendVarValue(doc.getCurVarSet(), mzComStringC("IDNR"), name, false);
    const mzComStringC path = GetModelFilePath(model, true);
    // The path is kept either way: as a file to be taken over, or only as a variable when native
    // files are not copied.
    if (settings.copyNativeFiles != 0) {
      listNativeFile(doc, path);
    } else {
      (void)tkLoggedCall("error = CreateHiddenPathVar(doc, fName)",
                         [&] { return CreateHiddenPathVar(doc, path); });
    }
    return 0;
  });
}

// Stores the path as a value together with its description, and marks the description hidden. It
// does not look for an existing PRONATPATH, so a second call on the same document would add a
// second description.
int CreateHiddenPathVar(const pShellDocCheckinC& doc, const mzComStringC& fName) {
  return tkTraceResult("CreateHiddenPathVar(doc, fName)", [&]() -> int {
    appendVarValue(doc.getCurVarSet(), mzComStringC("PRONATPATH"), fName, false);
    const pShellVarDescC description = doc.getVariableSet().addVar();
    description.setVarName("PRONATPATH");
    description.setVarType("T");
    description.setVarHidden(1);
    return 0;
  });
}

}  // namespace ProENativeCheckin
