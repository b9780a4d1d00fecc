// The SolidWorks part builder.
#include "solidworks/buildpart3d.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/safeArrayConvert.h"
#include "QuilCadWin/scriptingProxy.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzFileName.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swAttributes.h"
#include "solidworks/swBuildSteps.h"
#include "solidworks/swConnPoints.h"
#include "solidworks/swDocuments.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swPart.h"
#include "solidworks/swReleaseYear.h"
#include "solidworks/swSettingsGuard.h"
#include "solidworks/swToolAliases.h"
#include "win32/atlsafe.h"

using swcom::call;
using swcom::swPtrC;
using swlink::errorC;
using namespace swbuild;

namespace {

// The result is a temporary that lives to the end of the full expression, so GetBSTR() on it may
// be passed straight into a call, but its pointer must not be kept for a later statement.
_bstr_t comText(const mzComStringC& text) { return text.toBSTR(); }

// The values as a VARIANT holding an array of doubles.
_variant_t doubleArray(const std::vector<double>& values) {
  CComSafeArray<double> array;
  try {
    QuilCadWin::doublesToSafeArray(values.data(), static_cast<int32_t>(values.size()), array);
  } catch (const CAtlException& refused) {
    // The ATL exception goes on as a _com_error, the type _com_issue_error raises elsewhere here,
    // so callers meet one kind of COM failure.
    _com_issue_error(static_cast<HRESULT>(refused));
  }
  _variant_t held;
  // The type tag and the pointer have to agree, because the VARIANT's destructor frees the array
  // by its tag. Detach gives up the local wrapper's ownership; without it the same array would be
  // destroyed twice.
  held.vt = VT_ARRAY | VT_R8;
  held.parray = array.Detach();
  return held;
}

// The new part document: from the template file when it exists, else SolidWorks' default part.
swPtrC<ISwModelDoc> newPartDocument(ISwApplication* application, const mDocumentCreationOptionsC& options) {
  mzComStringC templatePath = Resolve(settingText(options, "TemplateName"));
  // The preference is asked only when the resolved setting is empty. A configured path that names
  // no file therefore leads to NewPart below, not to the preference's template.
  if (templatePath.isEmpty()) {
    BSTR preference = nullptr;
    (void)call(application, &ISwApplication::GetUserPreferenceStringValue, 8L, &preference);
    // The false lets _bstr_t take over the returned string without a copy, so it is freed here.
    templatePath = Resolve(mzComStringC(_bstr_t(preference, false)));
  }
  mzLogMessage(mzComStringC("Use part template: ") + templatePath);
  if (FileExists(templatePath)) {
    mzLogMessage("Part template exists");
    return swcom::answerOf<ISwModelDoc>(application, &ISwApplication::NewDocument,
                                        comText(templatePath).GetBSTR(), 0L, 0.0, 0.0);
  }
  mzLogMessage("Part template does not exist");
  return swcom::answerOf<ISwModelDoc>(application, &ISwApplication::NewPart);
}

// The first three appearance values replaced by the part's "RGBCOLOR" as it is stored.
void colourPart(ISwModelDoc* document, const m3dPartC& part) {
  mzLogMessage("Set part color");
  _variant_t values;
  (void)call(document, &ISwModelDoc::GetMaterialPropertyValues, values.GetAddress());
  // Three zeros stand in when the document's answer is not an array of doubles.
  std::vector<double> appearance(3, 0.0);
  LONG low = 0, high = -1;
  // The tag is tested before parray is touched, as that member of the union means something only
  // for an array. The starting bounds 0 and -1 describe an empty range, and high >= low keeps the
  // size below positive.
  if (values.vt == (VT_ARRAY | VT_R8) && SUCCEEDED(SafeArrayGetLBound(values.parray, 1, &low)) &&
      SUCCEEDED(SafeArrayGetUBound(values.parray, 1, &high)) && high >= low) {
    // Both bounds are inclusive: 0 and 8 give 8 - 0 + 1 = 9 values.
    appearance.resize(static_cast<size_t>(high - low + 1));
    swcom::doublesOf(values, static_cast<int32_t>(appearance.size()), appearance.data());
  }
  // The three writes below need indexes 0 to 2, so a shorter answer, say of one value, is padded
  // with zeros. Values after the third are kept and go back to the document unchanged.
  if (appearance.size() < 3) appearance.resize(3, 0.0);
  const metaTreePtrT stored = part.findAttr(mzComStringC(m3dColorRGBC::classKey));
  // A part without a stored colour gets 0, 0, 0, which replaces whatever colour the document had.
  const vectorC3d<double> rgb = stored ? m3dColorRGBC(stored, false).getValue() : vectorC3d<double>(0, 0, 0);
  appearance[0] = rgb.x;
  appearance[1] = rgb.y;
  appearance[2] = rgb.z;
  (void)call(document, &ISwModelDoc::SetMaterialPropertyValues, doubleArray(appearance));
}

void addIdentity(ISwModelDoc* document, const m3dPartC& part, const swBuildDataS& build) {
  mzLogMessage("Add mident attribute");
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  LONG added = 0;
  (void)call(document, &ISwModelDoc::AddCustomProperty, _bstr_t(u"").GetBSTR(),
             _bstr_t(u"QUIL_IDENT").GetBSTR(), static_cast<LONG>(swPropertyTypeText),
             comText(part.getMIdent(state)).GetBSTR(), &added);
  // The module text is written only for an assembly mark of 0 and when there is any; QUIL_IDENT
  // above is written for every part that gets here.
  if (build.assemblyMark == 0 && !build.moduleText.isEmpty())
    (void)call(document, &ISwModelDoc::AddCustomProperty, _bstr_t(u"").GetBSTR(),
               _bstr_t(u"QUIL_MODULE").GetBSTR(), static_cast<LONG>(swPropertyTypeText),
               comText(build.moduleText).GetBSTR(), &added);
}

// Density and mass override from the exact physical properties of the classification "zkt"
// (its "ZKTPHYPROP").
void setPhysicalProperties(ISwModelDoc* document, const m3dPartC& part) {
  const metaObjectC tree = classificationTree(part);
  if (!tree.isValidObj()) return;
  const mDocClassifyIdInfoC physical = mDocClassifyListC(tree.getThis(), false).getExactPhysicalProperties();
  if (!physical.isValidObj()) return;
  // The default "0" makes a missing variable fail the > 0 test below, so the document keeps its
  // own density. The mass further down is treated the same way, and either value can be set
  // without the other.
  const mzComStringC densityText = physical.getVarValue(mzComStringC("ZKTDENSITY"), mzComStringC("0"));
  const double density = densityText.toDouble();
  if (density > 0) {
    mzLogMessage(mzComStringC("Set density: ") + densityText);
    VARIANT_BOOL done = VARIANT_FALSE;
    (void)call(document, &ISwModelDoc::SetUserPreferenceDoubleValue, 7L, density, &done);
  }
  const double mass = physical.getVarValue(mzComStringC("ZKTMASSEXACT"), mzComStringC("0")).toDouble();
  if (mass > 0) {
    const swPtrC<ISwModelDocExtension> extension =
        swcom::answerOf<ISwModelDocExtension>(document, &ISwModelDoc::Extension);
    const swPtrC<ISwMassProperty> properties =
        swcom::answerOf<ISwMassProperty>(extension, &ISwModelDocExtension::CreateMassProperty);
    // The override call takes the mass together with a centre, so the present centre of mass is
    // read first and handed back with the new mass.
    _variant_t centre;
    (void)call(properties, &ISwMassProperty::GetCenterOfMass, centre.GetAddress());
    double point[3] = {0, 0, 0};
    swcom::doublesOf(centre, 3, point);
    VARIANT_BOOL done = VARIANT_FALSE;
    (void)call(properties, &ISwMassProperty::SetOverrideMassProperties, mass, point[0], point[1], point[2],
               1L, _variant_t(0L), &done);
  }
}

// The material from the given database, else from the first of SolidWorks' databases whose
// material reads back as the name; a name no database knows sets none.
void setMaterial(ISwModelDoc* document, const mDocumentCreationOptionsC& options,
                 ISwApplication* application) {
  const mzComStringC material = settingText(options, "Material");
  if (material.isEmpty()) return;
  mzLogMessage(mzComStringC("Set material user name: ") + material);
  (void)call(document, &ISwModelDoc::SetMaterialUserName, comText(material).GetBSTR());
  const swPtrC<ISwPartDoc> part = swcom::queryAs<ISwPartDoc>(document);
  // Success is judged by reading the name back after setting it: only a part that then reports
  // exactly the wanted material counts as accepted.
  const auto accepted = [&](const mzComStringC& database) {
    (void)call(part, &ISwPartDoc::SetMaterialPropertyName, comText(database).GetBSTR(),
               comText(material).GetBSTR());
    BSTR name = nullptr;
    (void)call(part, &ISwPartDoc::GetMaterialPropertyName, &name);
    if (mzComStringC(_bstr_t(name, false)) != material) return false;
    mzLogMessage("Accept Material");
    return true;
  };
  // A path like the other path settings: its variables resolved (a plain path stays as it is).
  const mzComStringC given = Resolve(settingText(options, "MaterialDBFile"));
  // A given database is tried alone. Its outcome is ignored, so a material it does not know does
  // not start the search through the others.
  if (!given.isEmpty()) {
    (void)accepted(given);
    return;
  }
  _variant_t databases;
  (void)call(application, &ISwApplication::GetMaterialDataBases, databases.GetAddress());
  // The order of SolidWorks' list decides when several databases know the name, since the search
  // ends at the first that is accepted.
  for (const mzComStringC& database : swcom::textsOf(databases)) {
    mzLogMessage(mzComStringC("SetMaterialPropertyName: ") + material);
    mzLogMessage(mzComStringC("Database name: ") + database);
    if (accepted(database)) return;
  }
}

// The closing steps from "DocAfterCreate" on: the save with its events unless the target's file
// exists, the wrapper reset, the close of a saved document and the path added.
void finishPart(metaReaderC& reader, metaTreePtrT node, swPartC& wrapper, creation3dS& context,
                const mzComStringC& target, mzComVariantC& eventValue) {
  ISwApplication* application = context.application.get();
  // A borrowed pointer that must not be used once the wrapper is reset below. buildPart sets no
  // document when the target's file already exists, which is why the uses of it stay inside the
  // branch for a missing file.
  ISwModelDoc* document = wrapper.modelDoc.get();
  reader.updateNodeClass(node);
  raiseDocumentEvent("DocAfterCreate", "Stop in DocAfterCreate", node, mzIDispatchC(), eventValue);

  // This start value stands when the file exists already, so the close below is skipped and only a
  // document saved in this run is closed.
  int32_t saveResult = notSaved;
  if (!FileExists(target)) {
    rebuildBeforeSave(document);
    bool takenOver = false;
    saveResult = saveUnlessTakenOver(document, node, eventValue, target, mzComStringC("Save part") + target,
                                     takenOver);
    raiseAfterSave(node, eventValue, saveResult, target, "part not saved");
  }
  mzLogMessage("Detach all COm objects");
  // The wrapper lets go of its state before CloseDocument, so that it does not hold on to a
  // document that is being closed. The close itself needs only the application and the path.
  wrapper.resetState();
  if (saveResult == saved) {
    mzLogMessage("Close document");
    (void)call(application, &ISwApplication::CloseDocument, comText(target).GetBSTR());
  }
  mzLogMessage(mzComStringC("Add part to collection: ") + target);
  addProducedPath(context, target);
}

// The build of execute, inside its guarded block; target gets the part file's path as soon as it
// is known.
void buildPart(metaReaderC& reader, metaTreePtrT node, swBuildDataS& build, mzComStringC& target) {
  creation3dS& context = *build.context;
  ISwApplication* application = context.application.get();
  swPartC wrapper{m3dPartC(node, false)};
  const mDocumentCreationOptionsC options = wrapper.getCreationOptions();
  mzComVariantC eventValue;

  const bool is2007 = swcom::linkIs2007();
  const mzComStringC fileName = settingText(options, "FileName");
  if (foundOpenDocument(context, fileName)) return;
  raiseDocumentEvent("DocOnOpen", "part on open abort", node, mzIDispatchC(), eventValue);
  // Asked a second time because the handlers of DocOnOpen have run in between and may have changed
  // which documents are open. Both returns leave target empty and create nothing.
  if (foundOpenDocument(context, fileName)) return;

  const mzComPathC folder = mzComPathC(Resolve(settingText(options, "poolPath"))).normalized();
  (void)folder.makeDirectory();
  // This test comes before target is assigned, so the error finds an empty target in
  // endGuardedBlock and is reported, not dropped.
  if (!fileName.isEmpty() && !mzIsPlainFileName(fileName))
    throw errorC(mzComStringC("file name leaves the pool folder: ") + fileName);
  // From here on an error is judged by whether this file exists.
  target = folder.append(fileName).native();
  mzLogMessage(mzComStringC("Partname from callback: ") + target);
  if (is2007 && isFileLoadedOrPresent(application, target)) {
    // Not created: the closing steps run on the file, or on the document open at the target.
    if (!FileExists(target)) wrapper.modelDoc = documentOpenAt(application, target);
    return finishPart(reader, node, wrapper, context, target, eventValue);
  }
  // Outside the 2007 link an existing file only has its path added: no document is made, and
  // neither the creation nor the save events are raised.
  if (!is2007 && FileExists(target)) return addProducedPath(context, target);
  mzLogMessage("Part not found");

  const auto [unit, fraction] = unitCodes(wrapper.getPartPrefs());
  wrapper.modelDoc = newPartDocument(application, options);
  ISwModelDoc* document = wrapper.modelDoc.get();
  raiseDocumentEvent("DocBeforeCreate", "Stop in DocBeforeCreate", node,
                     QuilCadWin::createScriptingProxy(document), eventValue);
  mzLogMessage("Set part units");
  (void)call(document, &ISwModelDoc::SetUnits, unit, fraction, 64L, 5L, VARIANT_FALSE);
  {
    // The braces end the guard's life before finishPart saves and closes the document that was
    // passed to it; the guard must not outlive that document.
    const swBuildSettingsGuard guard(application, document, 0);
    // The call is repeated until it answers 0, with name set afresh before each further round. The
    // reference planes below are worked through in the same way, before any part item is built.
    for (_bstr_t name(u""); wrapper.assignNameToNewFeature(mzComStringC("swEnvItems"), name, 0) != 0;)
      name = _bstr_t(u"");
    for (_bstr_t name(u""); wrapper.findOrCreateRefPlane(mzComStringC(""), name, 0) != 0;)
      name = _bstr_t(u"");
    mzLogMessage("Process part items");
    // The handlers run by the reader receive the wrapper as their data pointer, so items,
    // annotation sets and connection points all work on the same swPartC, in this order.
    reader.exeNode(wrapper.getItems().getThis(), &wrapper, 0);
    mzLogMessage("Process annotation sets");
    const m3dAnnotationSetsC annotationSets = wrapper.getAnnotationSets();
    if (annotationSets.getAttrCount() > 0) reader.exeNode(annotationSets.getThis(), &wrapper, 0);
    mzLogMessage("Process connection points");
    reader.exeNode(wrapper.getConnections().getThis(), &wrapper, 0);
    wrapper.processStoredPlanes();
    // Only emptiness is tested, so any text, even "0", turns on the colouring from the part's
    // stored colour.
    if (!settingText(options, "ColorFromTemplate").isEmpty()) colourPart(document, wrapper);
    addIdentity(document, wrapper, build);
    setPhysicalProperties(document, wrapper);
    setMaterial(document, options, application);
    mzLogMessage("Add mate references");
    // The default 0 leaves this step out when the setting is missing; CreateLOD below works alike.
    if (options.getSetting(mzComStringC("CreateMateReferences"), 0).getValueInt() != 0)
      wrapper.processSurfaceBodyFolder();
    mzLogMessage("Create named faces");
    wrapper.nameFacesByType();
    (void)writeMetaAttributes(document, options);
    mzLogMessage(mzComStringC("Part after create callback filename: ") + target);
    if (options.getSetting(mzComStringC("CreateLOD"), 0).getValueInt() != 0) {
      mzLogMessage("Create detail levels");
      wrapper.applyLevelOfDetail(options.getSettings());
    }
    switchDisplay(document, true);
  }
  finishPart(reader, node, wrapper, context, target, eventValue);
}

// The end of the guarded block after an error: dropped when the part's file was written (the
// path is then not added), else the builder's translated error.
void endGuardedBlock(const mzComStringC& target) {
  // An empty target means the failure came before the path was known, so it is always reported. An
  // error raised after a successful save, for instance while closing the document, ends here
  // quietly.
  if (!target.isEmpty() && FileExists(target)) return;
  throw errorC(QuilCadComm::translateModuleText("Beim Erzeugen eines Bauteils ist ein Fehler aufgetreten."));
}

}  // namespace

swMeta3dPartC::swMeta3dPartC() : metaComC(mzComStringC(m3dPartC::classKey)) {}

void swMeta3dPartC::execute(metaReaderC& reader, metaTreePtrT node, void*) {
  mzComTraceOperation("swMeta3dPartC::execute", [&] {
    // The build data come from the reader; the data pointer of execute is not used.
    swBuildDataS* build = swReader3dC::buildDataOf(reader);
    // Declared outside the try block so that the handlers can still see how far buildPart got.
    mzComStringC target;
    try {
      // The COM error raised here is caught by the general handler below. As target is still
      // empty, the caller gets the translated error instead.
      if (!build || !build->context) _com_issue_error(E_POINTER);
      buildPart(reader, node ? metaTreeApiC::seek_par(node) : nullptr, *build, target);
    } catch (const errorC& error) {
      mzLogMessage(mzComStringC("Part build ended: ") + error.text());
      endGuardedBlock(target);
    } catch (...) {
      endGuardedBlock(target);
    }
  });
}

void rebuildBeforeSave(ISwModelDoc* document) {
  (void)call(document, &ISwModelDoc::DocumentCall240, VARIANT_TRUE);
  rebuildAllConfigs(document);
  showAndRebuild(document);
  mzLogMessage("Save document");
}

void rebuildAllConfigs(ISwModelDoc* document) {
  mzComTraceOperation("rebuildAllConfigs", [&] {
    LONG count = 0;
    (void)call(document, &ISwModelDoc::GetConfigurationCount2, &count);
    // With a single configuration there is nothing to switch between, and rebuildBeforeSave goes
    // on to showAndRebuild in any case.
    if (count <= 1) return;
    BSTR activeName = nullptr;
    (void)call(swcom::answerOf<ISwConfiguration>(document, &ISwModelDoc::GetActiveConfiguration),
               &ISwConfiguration::GetName, &activeName);
    // The name is kept before the loop, because showing each configuration changes which one is
    // active.
    const _bstr_t active(activeName, false);
    mzLogMessage(mzComStringC("Main Configname: ") + mzComStringC(active));
    _variant_t names;
    (void)call(document, &ISwModelDoc::GetConfigurationNames2, names.GetAddress());
    for (const mzComStringC& name : swcom::textsOf(names)) {
      // The rebuild calls act on the active configuration, so each one has to be shown first.
      VARIANT_BOOL done = VARIANT_FALSE;
      (void)call(document, &ISwModelDoc::ShowConfiguration2, comText(name).GetBSTR(), &done);
      (void)call(document, &ISwModelDoc::EditRebuild3, &done);
      (void)call(document, &ISwModelDoc::ForceRebuild3, VARIANT_TRUE, &done);
    }
    // Puts the starting configuration back, so the document is not saved with the last one of the
    // list active. With A and B and A active, the order shown is A, B, A.
    VARIANT_BOOL shown = VARIANT_FALSE;
    (void)call(document, &ISwModelDoc::ShowConfiguration2, active.GetBSTR(), &shown);
  });
}
