// The SolidWorks assembly builder.
#include "solidworks/buildasm3d.h"

#include <new>
#include <utility>
#include <vector>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzFileName.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidworks/buildpart3d.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swAttributes.h"
#include "solidworks/swBuildSteps.h"
#include "solidworks/swComponentOps.h"
#include "solidworks/swConnPoints.h"
#include "solidworks/swDocuments.h"
#include "solidworks/swPart.h"
#include "solidworks/swReleaseYear.h"
#include "solidworks/swToolAliases.h"
#include "solidworks/swgeomtools.h"

using swcom::call;
using swcom::swPtrC;
using swlink::errorC;
using namespace swbuild;

namespace {

using memberListT = std::vector<std::pair<_bstr_t, matrixC4x4<double>>>;

// What the members' builds produced, in member order (negative parts left out).
struct builtMembersS {
  memberListT files;  // each member's file with its placement
  std::vector<int32_t> excludedFromBom;
};

void addCustomText(ISwModelDoc* document, const char16_t* name, const mzComStringC& value) {
  LONG added = 0;
  (void)call(document, &ISwModelDoc::AddCustomProperty, _bstr_t(u"").GetBSTR(), _bstr_t(name).GetBSTR(),
             static_cast<LONG>(swPropertyTypeText), value.toBSTR().GetBSTR(), &added);
}

// Every member's document built through the reader with the wrapper as data; a member whose
// build added no path to the produced paths fails the build (the last path would be another
// member's file).
builtMembersS buildMembers(metaReaderC& reader, swAssemblyC& wrapper, creation3dS& context) {
  builtMembersS built;
  const m3dMembersC members = wrapper.getMembers();
  for (int32_t i = 0; i < members.countMembers(); ++i) {
    const m3dMemberC member = members.getItem(i);
    if (member.isNegative()) continue;
    const m3dDocumentC document = member.getDocument();
    const uint32_t before = context.producedPaths.count();
    reader.exeNode(document.getThis(), &wrapper, 0);
    const uint32_t after = context.producedPaths.count();
    if (after == before || context.producedPaths[after - 1].isEmpty())
      throw errorC(mzComStringC("build error"));
    built.files.emplace_back(context.producedPaths[after - 1].toBSTR(), member.getMatrix());
    built.excludedFromBom.push_back(
        document.getCreationOptions().getSetting(mzComStringC("ExcludeFromBom"), 0).getValueInt());
  }
  return built;
}

// The new assembly document: from the template (the setting, else the application's preference 9)
// when its file exists, else SolidWorks' assembly without a template.
swPtrC<ISwModelDoc> newAssemblyDocument(ISwApplication* application,
                                        const mDocumentCreationOptionsC& options) {
  mzComStringC templatePath = Resolve(settingText(options, "TemplateName"));
  if (templatePath.isEmpty()) {
    BSTR preference = nullptr;
    (void)call(application, &ISwApplication::GetUserPreferenceStringValue, 9L, &preference);
    templatePath = Resolve(mzComStringC(_bstr_t(preference, false)));
  }
  if (FileExists(templatePath))
    return swcom::answerOf<ISwModelDoc>(application, &ISwApplication::NewDocument,
                                        templatePath.toBSTR().GetBSTR(), 0L, 0.0, 0.0);
  const swPtrC<IDispatch> made = swcom::answerOf<IDispatch>(application, &ISwApplication::NewAssembly);
  return swcom::queryAs<ISwModelDoc>(made.get());
}

// One insertion of every member's file at its placement, the rebuild, and the components kept in
// the wrapper in the order SolidWorks answered them; any failure is the insertion's error.
void insertComponents(swAssemblyC& wrapper, ISwAssemblyDoc* assembly, const memberListT& files) {
  try {
    _variant_t names, transforms, added;
    componentInsertionArrays(files, names, transforms);
    (void)call(assembly, &ISwAssemblyDoc::AddComponents4, names, transforms, &added.GetVARIANT());
    (void)call(wrapper.modelDoc.get(), &ISwModelDoc::DocumentCall410, 1L);
    for (const swPtrC<IDispatch>& object : swcom::arrayObjects(added)) {
      (void)swcom::queryAs<ISwComponent>(object.get());
      if (!wrapper.components.add(object)) throw std::bad_alloc();
    }
    // A component for each file, or the components would be paired with other members' flags.
    if (wrapper.components.count() != files.size()) _com_issue_error(E_UNEXPECTED);
  } catch (...) {
    throw errorC(mzComStringC("Error while adding components to assembly"));
  }
  wrapper.componentCount = static_cast<int32_t>(wrapper.components.count());
  for (const auto& file : files)
    if (!wrapper.componentPlacements.add(file.second)) throw std::bad_alloc();
}

swPtrC<ISwComponent> componentAt(const swAssemblyC& wrapper, uint32_t index) {
  return swcom::queryAs<ISwComponent>(wrapper.components[index].get());
}

// "name@title" of the component selected as a component, in place of the selection.
void selectComponent(ISwModelDoc* document, ISwComponent* component, const mzComStringC& title) {
  BSTR name = nullptr;
  (void)call(component, &ISwComponent::GetName, &name);
  const mzComStringC selection = mzComStringC(_bstr_t(name, false)) + mzComStringC("@") + title;
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)call(document, &ISwModelDoc::SelectByNameReplacing, selection.toBSTR().GetBSTR(),
             _bstr_t(u"COMPONENT").GetBSTR(), 0.0, 0.0, 0.0, &selected);
}

void fixComponent(ISwModelDoc* document, ISwAssemblyDoc* assembly, ISwComponent* component,
                  const mzComStringC& title) {
  selectComponent(document, component, title);
  (void)call(assembly, &ISwAssemblyDoc::FixComponent);
}

// Every component fixed, then given its configuration properties with its bill-of-materials flag.
void fixAndFlagComponents(const swAssemblyC& wrapper, ISwAssemblyDoc* assembly, const mzComStringC& title,
                          const std::vector<int32_t>& excludedFromBom) {
  ISwModelDoc* document = wrapper.modelDoc.get();
  for (uint32_t i = 0; i < static_cast<uint32_t>(wrapper.componentCount); ++i) {
    fixComponent(document, assembly, componentAt(wrapper, i).get(), title);
    selectComponent(document, componentAt(wrapper, i).get(), title);
    VARIANT_BOOL done = VARIANT_FALSE;
    (void)call(assembly, &ISwAssemblyDoc::SetComponentProperties, 2L, 0L, VARIANT_TRUE, VARIANT_FALSE,
               _bstr_t(u"").GetBSTR(), excludedFromBom[i] == 1 ? VARIANT_TRUE : VARIANT_FALSE, &done);
  }
}

// The member documents closed, except those that were open before the conversion built them.
void closeMemberDocuments(const swAssemblyC& wrapper, creation3dS& context) {
  for (uint32_t i = 0; i < static_cast<uint32_t>(wrapper.componentCount); ++i) {
    BSTR path = nullptr;
    (void)call(componentAt(wrapper, i), &ISwComponent::GetPathName, &path);
    const _bstr_t held(path, false);
    if (wasOpenBefore(context, mzComStringC(held))) continue;
    (void)call(context.application.get(), &ISwApplication::CloseDocument, held.GetBSTR());
  }
}

// The closing steps from "DocAfterCreate" on: the save with its events unless the target's file
// exists, the close of a saved document, "DocAfterSave" and the path added.
void finishAssembly(metaReaderC& reader, metaTreePtrT node, swAssemblyC& wrapper, creation3dS& context,
                    const mzComStringC& target, mzComVariantC& eventValue) {
  ISwApplication* application = context.application.get();
  ISwModelDoc* document = wrapper.modelDoc.get();
  reader.updateNodeClass(node);
  raiseDocumentEvent("DocAfterCreate", "Stop in DocAfterCreate", node, eventValue);

  int32_t saveResult = notSaved;
  // A call-back that saved the assembly leaves its file: nothing more is saved.
  if (!FileExists(target)) {
    rebuildBeforeSave(document);
    bool takenOver = false;
    saveResult = saveUnlessTakenOver(document, node, eventValue, target, mzComStringC(), takenOver,
                                     eventSysobjE::eventValue);
    if (takenOver)
      saveResult = eventValue.toInt();
    else
      eventValue = saveResult;
    wrapper.resetState();
    if (saveResult == saved) {
      mzLogMessage("Close document");
      (void)call(application, &ISwApplication::CloseDocument, target.toBSTR().GetBSTR());
    }
  }
  raiseAfterSave(node, eventValue, saveResult, target, "error on SaveAs", eventSysobjE::eventValue);
  addProducedPath(context, target);
}

void buildAssembly(metaReaderC& reader, metaTreePtrT node, swBuildDataS& build) {
  creation3dS& context = *build.context;
  ISwApplication* application = context.application.get();
  swAssemblyC wrapper{m3dAsmC(node, false)};
  const mDocumentCreationOptionsC options = wrapper.getCreationOptions();
  const bool is2007 = swcom::linkIs2007();
  // The 2007 build makes the pool folder first, also for a build that ends before its target.
  const mzComPathC folder = mzComPathC(Resolve(settingText(options, "poolPath"))).normalized();
  if (is2007) (void)folder.makeDirectory();
  build.assemblyMark = 1;
  mzComVariantC eventValue;

  const mzComStringC fileName = settingText(options, "FileName");
  if (foundOpenDocument(context, fileName)) return;
  raiseDocumentEvent("DocOnOpen", "part on open abort", node, eventValue);
  if (foundOpenDocument(context, fileName)) return;

  if (!is2007) (void)folder.makeDirectory();
  if (!fileName.isEmpty() && !mzIsPlainFileName(fileName))
    throw errorC(mzComStringC("file name leaves the pool folder: ") + fileName);
  const mzComStringC target = folder.append(fileName).native();
  if (is2007 && isFileLoadedOrPresent(application, target)) {
    // Not created: the closing steps run on the file, or on the document open at the target.
    if (!FileExists(target)) wrapper.modelDoc = documentOpenAt(application, target);
    return finishAssembly(reader, node, wrapper, context, target, eventValue);
  }
  if (!is2007 && FileExists(target)) return addProducedPath(context, target);

  const auto [unit, fraction] = unitCodes(wrapper.getAsmPrefs());
  const builtMembersS members = buildMembers(reader, wrapper, context);

  wrapper.modelDoc = newAssemblyDocument(application, options);
  ISwModelDoc* document = wrapper.modelDoc.get();
  if (!document) _com_issue_error(E_POINTER);
  raiseDocumentEvent("DocBeforeCreate", "Stop in DocBeforeCreate", node, eventValue);
  (void)call(document, &ISwModelDoc::SetUnits, unit, fraction, 64L, 5L, VARIANT_FALSE);
  (void)call(document, &ISwModelDoc::DocumentCall240, VARIANT_TRUE);
  switchDisplay(document, false);

  const swPtrC<ISwAssemblyDoc> assembly = swcom::queryAs<ISwAssemblyDoc>(document);
  insertComponents(wrapper, assembly.get(), members.files);
  const m3dMatesC mates = wrapper.getMates();
  const bool hasMates = mates.isValidObj() && mates.getAttrCount() > 0;

  BSTR titleText = nullptr;
  (void)call(document, &ISwModelDoc::GetTitle, &titleText);
  const mzComStringC title{_bstr_t(titleText, false)};
  fixAndFlagComponents(wrapper, assembly.get(), title, members.excludedFromBom);
  if (hasMates && options.getSetting(mzComStringC("UseAsmMates"), 0).getValueInt() != 0) {
    reader.exeNode(mates.getThis(), &wrapper, 0);
    if (wrapper.componentCount > 0)
      fixComponent(document, assembly.get(), componentAt(wrapper, 0).get(), title);
  }
  closeMemberDocuments(wrapper, context);

  (void)call(document, &ISwModelDoc::DocumentCall410, 4L);
  reader.updateNodeClass(node);
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  addCustomText(document, u"QUIL_IDENT", wrapper.getMIdent(state));
  addCustomText(document, u"QUIL_MODULE", build.moduleText);
  (void)writeMetaAttributes(document, options);
  if (options.getSetting(mzComStringC("CreateMateReferences"), 0).getValueInt() != 0)
    placeConnectionPointsIdentity(wrapper);
  if (options.getSetting(mzComStringC("CreateLOD"), 0).getValueInt() != 0)
    wrapper.applyLevelOfDetail(options.getSettings());
  switchDisplay(document, true);
  finishAssembly(reader, node, wrapper, context, target, eventValue);
}

}  // namespace

swMeta3dAsmC::swMeta3dAsmC() : metaComC(mzComStringC(m3dAsmC::classKey)) {}

void swMeta3dAsmC::execute(metaReaderC& reader, metaTreePtrT node, void*) {
  mzComTraceOperation("swMeta3dAsmC::execute", [&] {
    swBuildDataS* build = swReader3dC::buildDataOf(reader);
    if (!build || !build->context) _com_issue_error(E_POINTER);
    buildAssembly(reader, node ? metaTreeApiC::seek_par(node) : nullptr, *build);
  });
}
