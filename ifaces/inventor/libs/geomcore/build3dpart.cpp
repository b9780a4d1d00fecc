// The part builder (build3dpart.h).
#include "inventor/build3dpart.h"

#include <cmath>
#include <filesystem>
#include <new>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/scriptingProxy.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzFileName.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3dgeom/featPatternGeom.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "inventor/build3d.h"
#include "inventor/build3dassembly.h"
#include "inventor/invcolour.h"
#include "inventor/invpart3d.h"
#include "inventor/invtools.h"

using invlink::errorC;
namespace ids = invcomtools;
using ids::dispPtrT;

namespace pb = invcomtools::partbuild;

namespace {

mzComStringC setting(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getVal();
}
// The callers treat these values as switches or plain numbers: a switch counts as on for any value
// other than 0.
int32_t integerSetting(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getValueInt();
}

// The list lives in the build context, so names added by one part outlast this command. A refused
// add is raised as bad_alloc, so a finished file cannot drop out of the list unnoticed.
void appendBuilt(invReaderDataC& data, const mzComStringC& name) {
  if (!data.context->createdFileNames.add(name)) throw std::bad_alloc();
}

}  // namespace

// Only a text that starts with "/" is taken as absolute. With the current folder "/work",
// "parts/../pool" is first joined to "/work/parts/../pool" and then normalised to "/work/pool".
mzComPathC absoluteFolder(const mzComStringC& text) {
  mzComPathC folder(text);
  if (!text.startsWith(mzComStringC("/"))) {
    // The error_code form keeps current_path from throwing. When it fails, the folder stays
    // relative and is only normalised.
    std::error_code failed;
    const std::filesystem::path current = std::filesystem::current_path(failed);
    if (!failed) folder = mzComPathC(mzComStringC::fromThirdForm(current.string().c_str())).append(text);
  }
  return folder.normalized();
}

namespace {

// Asks the object for one interface and never returns an empty pointer: a null object, a failed
// query and a query that succeeds without a pointer each raise _com_error. Callers therefore use
// the result without testing it.
dispPtrT queried(IDispatch* object, const IID& iid) {
  if (!object) _com_issue_error(E_POINTER);
  IDispatch* typed = nullptr;
  const HRESULT status = object->QueryInterface(iid, reinterpret_cast<void**>(&typed));
  if (FAILED(status)) _com_issue_error(status);
  if (!typed) _com_issue_error(E_POINTER);
  return dispPtrT(typed);
}

// The density, mass and volume of the part's "zkt" classification ("ZKTPHYPROP"); all 0 when the
// part attributes hold no such classification. The volume is read in cubic metres and given in
// cubic centimetres.
struct physicalPropertiesS {
  double density = 0;
  double mass = 0;
  double volume = 0;
};
// Every early return hands back the zeros of a fresh struct, so a part without the classification
// and one with an unreadable text look the same to execute. The later steps read 0 as "not given".
physicalPropertiesS physicalProperties(const m3dPartC& part) {
  physicalPropertiesS values;
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const mzComStringC text = part.getPartAttr().getClassificationInfo(state);
  if (text.isEmpty()) return values;
  const metaObjectC tree = metaObjectC::createFromString(text, true, 0);
  if (!tree.isValidObj()) return values;
  // Only the first parsed node is read below, so the siblings behind it are released here.
  metaops::releaseChain(metaops::nextSibling(tree.getThis()));
  const mDocClassifyIdInfoC info = mDocClassifyListC(tree.getThis(), false).getExactPhysicalProperties();
  if (!info.isValidObj()) return values;
  // A variable that is absent reads as the text "0" and so ends up as 0, the same value as a
  // missing classification.
  const auto read = [&](const char* name) {
    return info.getVarValue(mzComStringC(name), mzComStringC("0")).toDouble();
  };
  values.density = read("ZKTDENSITY");
  values.mass = read("ZKTMASSEXACT");
  // One cubic metre is 1,000,000 cubic centimetres, so 0.000125 becomes 125.
  values.volume = read("ZKTVOLUMEEXACT") * 1000000.0;
  return values;
}

// The material step: a material of the name found or added, assigned to the component
// definition; any failure is logged and the build goes on.
void assignMaterial(invPartC& part, const mzComStringC& name, double density) {
  try {
    const dispPtrT material = part.setMaterial(name, density);
    // Without a material the definition is not touched and keeps the one it has.
    if (material)
      ids::putProperty(part.componentDefinition.get(), pb::definition::material, _variant_t(material.get()));
  } catch (...) {
    mzLogMessage("mat setting exception");
  }
}

// The mass-properties step; any failure ends it silently.
void writeMassProperties(IDispatch* definition, double mass, double volume) {
  // With both values 0 nothing was given, so not even the caching and accuracy settings are
  // changed.
  if (mass == 0 && volume == 0) return;
  try {
    const dispPtrT properties = ids::getObject(definition, pb::definition::massProperties);
    ids::putProperty(properties.get(), pb::massProperties::cacheResults, ids::vbool(true));
    ids::putProperty(properties.get(), pb::massProperties::accuracy,
                     ids::integer(pb::massProperties::accuracyValue));
    // Each value is written on its own and only when given: a mass of 2.5 with a volume of 0 sets
    // the mass and leaves Inventor's volume alone.
    if (mass != 0) ids::putProperty(properties.get(), pb::massProperties::mass, _variant_t(mass));
    if (volume != 0) ids::putProperty(properties.get(), pb::massProperties::volume, _variant_t(volume));
  } catch (...) {
  }
}

// The colour of the document's active render style into the build data; -1 each without one.
void reportColour(invReaderDataC& data, IDispatch* document) {
  // Set before anything can return or throw, so the caller sees -1 in all three places whenever no
  // colour could be read, and never the values of the previous part.
  data.red = data.green = data.blue = -1;
  if (!document) return;
  const dispPtrT style = ids::getObject(document, pb::document::activeRenderStyle);
  if (!style) return;
  // The bytes as 32-bit places by reference.
  LONG bytes[3] = {};
  // The call returns the colour through its arguments. Copying a by-reference VARIANT copies only
  // the pointer, so the _variant_t copies passed on still write into bytes, which must stay alive
  // until the call is over. The places own nothing and need no clearing.
  VARIANT places[3];
  for (int k = 0; k < 3; ++k) {
    VariantInit(&places[k]);
    places[k].vt = VT_BYREF | VT_I4;
    places[k].byref = &bytes[k];
  }
  (void)ids::callById(style.get(), pb::renderStyle::getDiffuseColor, DISPATCH_METHOD,
                      {_variant_t(places[0]), _variant_t(places[1]), _variant_t(places[2])});
  data.red = static_cast<int32_t>(bytes[0]);
  data.green = static_cast<int32_t>(bytes[1]);
  data.blue = static_cast<int32_t>(bytes[2]);
}

}  // namespace

// The context goes in by reference, so what a call-back leaves there can be read after the event,
// as hostTakesSave does after DocOnSave. A refusal leaves as errorC and not as _com_error, so a
// handler for Inventor failures alone does not catch it.
void raiseDocumentEvent(const char* event, const char* stopText, metaTreePtrT node, IDispatch* document,
                        mzComVariantC& context) {
  const mzIDispatchC sysobj = document ? QuilCadWin::createScriptingProxy(document) : mzIDispatchC();
  if (!QuilCadXchg::raiseCreationOptionEvent(event, node, sysobj, context))
    throw errorC(mzComStringC(stopText));
}

// The type is tested before the value: an empty context or one holding a text such as "1" means
// the host did not save, and the builder saves the file itself.
bool hostTakesSave(const mzComVariantC& context) {
  int32_t value = 0;
  return context.type() == mzVariantInt && context.getExt(value) == 0 && value != 0;
}

namespace {

// The part's event (see raiseDocumentEvent).
void raiseEvent(const char* event, const char* stopText, const m3dPartC& part, IDispatch* document,
                mzComVariantC& context) {
  raiseDocumentEvent(event, stopText, part.getThis(), document, context);
}

}  // namespace

meta3dComPartC::meta3dComPartC() : metaComC(mzComStringC(m3dPartC::classKey)) {}

// There are three early ways out, each with the file already available: loaded in Inventor, loaded
// after DocOnOpen, or found in the pool. Each records a name and returns before a document is
// created. Otherwise one document is created, filled, saved and closed, and the steps depend on
// their order because the derived part swaps that document halfway.
void meta3dComPartC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  // The returns inside leave only this lambda, but nothing follows it, so they end the build of
  // the part as well.
  mzComTraceOperation("meta3dComPartC::execute", [&] {
    // 1: the build state of the PART node, its options and the reader's build data.
    const auto* own = dynamic_cast<const invReader3dC*>(&reader);
    // A reader of another type gives null here and is refused below with E_POINTER, since without
    // build data there is neither an application nor a list for the result.
    buildData = own ? own->buildData() : nullptr;
    if (!buildData || !buildData->context || !content) _com_issue_error(E_POINTER);
    invReaderDataC& data = *buildData;
    IDispatch* application = data.context->application.get();
    // content is the first child of the PART node, so the part itself is reached through its
    // parent.
    invPartC part(metaTreeApiC::seek_par(content));
    const mDocumentCreationOptionsC options = part.getCreationOptions();

    // 2, 3: a document Inventor holds already is the result.
    mzComStringC fileName = setting(options, "FileName");
    const dispPtrT documents = ids::getObject(application, ids::application::documents);
    if (IsDocLoaded(documents.get(), fileName) > 0) {
      appendBuilt(data, fileName);
      return;
    }
    // 4, 5: the host may open it on "DocOnOpen".
    mzComVariantC eventContext;
    // No document exists yet, so the host gets the empty proxy. The same eventContext is passed to
    // every later event of this part.
    raiseEvent("DocOnOpen", "part on open abort", part, nullptr, eventContext);
    // Asked a second time because the call-back may just have opened the document.
    if (IsDocLoaded(documents.get(), fileName) > 0) {
      appendBuilt(data, fileName);
      return;
    }
    // 6: a file of the pool is the result. The name comes from catalog data: one that is no plain
    // file name ("../x.ipt", an absolute path, a drive) would write outside the pool folder.
    if (!fileName.isEmpty() && !mzIsPlainFileName(fileName))
      throw errorC(mzComStringC("file name leaves the pool folder: ") + fileName);
    // Reached only once the name has passed the check above, so no folder is created for a refused
    // name.
    poolFolder = absoluteFolder(Resolve(setting(options, "poolPath")));
    // The result is not checked here; a folder that could not be made shows up when the document
    // is saved.
    if (!poolFolder.isDirectory()) (void)poolFolder.makeDirectory();
    // This name serves three times: as the pool lookup, as the temporary target of the derived
    // part and as the final save name.
    fullFileName = poolFolder.append(fileName).toString();
    if (FileExists(fullFileName)) {
      appendBuilt(data, fullFileName);
      return;
    }
    // 7, 8: the new invisible document from the template.
    mzLogMessage("Part not found");
    const mzComStringC templateFile = Resolve(setting(options, "TemplateFile"));
    if (templateFile.isEmpty()) mzLogMessage("ERROR ->No template");
    const mzComPathC templatePath(templateFile);
    const _bstr_t templateName = templatePath.native().toBSTR();
    mzLogTrace(mzLogTraceEnter,
               "docs->MethodAdd(kPartDocumentObject,templateFile.native().toBSTR(),VARIANT_FALSE)");
    const dispPtrT created = ids::dispatchOf(
        ids::callById(documents.get(), ids::documents::add, DISPATCH_METHOD,
                      {ids::integer(pb::partDocumentKind), _variant_t(templateName), ids::vbool(false)}));
    mzLogTrace(mzLogTraceLeave, "unknown");
    raiseEvent("DocBeforeCreate", "Stop in DocBeforeCreate", part, nullptr, eventContext);

    // 10 to 13: the state on the document, the patterns decided, the items built.
    part.partDocument = queried(created.get(), pb::IID_PartDocument);
    part.componentDefinition = ids::getObject(part.partDocument.get(), ids::document::componentDefinition);
    part.collectWorkPlanes();
    // Must run before the items are built: it replaces patterns by their copies among the children
    // of ITEMS, which the walk in the next line then visits.
    splitFeaturePatterns(part);
    // The part travels as the data argument, which is how the item commands get at the document
    // and definition set above.
    reader.exeNode(part.getItems().getThis(), &part, 0);

    // 14 to 18: the derived part, the colour, connection points, annotation sets and iMates.
    if (integerSetting(options, "createDerivated") != 0)
      createDerivedPart(part, templateName, fullFileName, application);
    // The colour follows the derived part because that step replaces partDocument; set earlier, it
    // would go to the document that is closed there.
    const metaTreePtrT given = part.findAttr(mzComStringC(m3dColorRGBC::classKey));
    // A part without a colour element is treated as black.
    const vectorC3d<double> rgb = given ? m3dColorRGBC(given, false).getValue() : vectorC3d<double>(0, 0, 0);
    // The components run from 0 to 1 and are scaled without rounding: 0.2 gives 51 and 0.5 gives
    // 127.5.
    const double colour[3] = {rgb.x * 255.0, rgb.y * 255.0, rgb.z * 255.0};
    setPartColor(colour, part.partDocument.get());
    if (const metaTreePtrT connections = part.findAttr(mzComStringC("CONNECT")))
      reader.exeNode(connections, &part, 0);
    if (integerSetting(options, "faceAttributes") != 0) {
      // An ANNOTATIONSETS element without children is skipped, even with the option on.
      if (const metaTreePtrT sets = part.findAttr(mzComStringC("ANNOTATIONSETS"));
          sets && metaops::firstChild(sets))
        reader.exeNode(sets, &part, 0);
    }
    // The document the builder holds now: after a derived part the new one.
    IDispatch* document = part.partDocument.get();
    if (integerSetting(options, "createiMates") != 0) {
      invImateCreatorC creator(*data.context);
      (void)creator.createImates(document, part.getThis(), mzComStringC());
    }

    // 19, 20: display name and properties.
    ids::putProperty(document, ids::document::displayName,
                     _variant_t(setting(options, "DisplayName").toBSTR()));
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    const mzComStringC ident = part.getMIdent(state);
    const dispPtrT propertySets = ids::getObject(document, ids::document::propertySets);
    if (!propertySets) _com_issue_error(E_POINTER);
    propertySets->AddRef();  // handed over to addInvProperties
    // The call uses up the reference added above. propertySets keeps its own, so the commit that
    // follows still has a live object.
    addInvProperties(options, ident, propertySets.get());
    (void)ids::callById(propertySets.get(), pb::propertySets::commit, DISPATCH_METHOD);

    // 21 to 24: physical properties, material, mass properties, BOM structure and section cuts.
    const physicalPropertiesS physical = physicalProperties(part);
    const mzComStringC material = setting(options, "Material");
    if (!material.isEmpty()) assignMaterial(part, material, physical.density);
    // Comes after the material, so that a given mass or volume is set on top of whatever the
    // material brings.
    writeMassProperties(part.componentDefinition.get(), physical.mass, physical.volume);
    const int32_t bomStructure = integerSetting(options, "BomStructureType");
    // The attribute says "ignore the cut" while Inventor's property says "allow it", hence the
    // reversal: 0 allows sectioning, any other value forbids it.
    const int32_t ignoreSectionCut = part.getPartAttr().getIgnoreSectionViewCut(0);
    if (const dispPtrT settings = ids::getObject(document, pb::document::modelingSettings))
      ids::putProperty(settings.get(), pb::modelingSettings::allowSectioning,
                       ids::vbool(ignoreSectionCut == 0));
    // A structure of 0 means none was asked for, and the definition keeps its own.
    if (part.componentDefinition && bomStructure != 0)
      ids::putProperty(part.componentDefinition.get(), pb::definition::bomStructure,
                       ids::integer(bomStructure));

    // 25 to 28: the view, the sketch environment, the catalog marker, the colour report.
    setFirstViewOrientation(ids::getObject(document, ids::document::views).get(), pb::firstViewOrientation);
    leavePartSketchEnvironment(application);
    if (integerSetting(options, "catalogParts") != 0)
      ids::putProperty(document, pb::document::subType,
                       _variant_t(mzComStringC(pb::catalogPartMarker).toBSTR()));
    // Read back from the document rather than taken from the colour element, so the build data
    // holds what Inventor really shows.
    reportColour(data, document);

    // 29 to 34: the save between the host's events.
    raiseEvent("DocAfterCreate", "Stop in DocAfterCreate", part, document, eventContext);
    // These events run in a fixed order, and a refusal in any of them throws before the save, so
    // no file name is recorded.
    raiseEvent("DocBeforeSafe", "Stop in DocBeforeSafe", part, document, eventContext);
    raiseEvent("DocOnSave", "Stop in DocOnSave", part, document, eventContext);
    // Must be read after DocOnSave, the event in which the host can claim the save, and before the
    // builder writes the file.
    const bool savedByHost = hostTakesSave(eventContext);
    if (!savedByHost) {
      _variant_t ignored;
      // This form returns the status instead of raising it. After a failed save the name is not
      // recorded and no DWF is written, but DocAfterSave is still raised and the document still
      // closed.
      const HRESULT status =
          QuilCadWin::callByIdStatus(document, ids::document::saveAs, DISPATCH_METHOD,
                                     {_variant_t(fullFileName.toBSTR()), ids::vbool(false)}, ignored);
      if (status == S_OK) {
        appendBuilt(data, fullFileName);
        if (integerSetting(options, "CreateDWFOutput") != 0) {
          const mzComStringC dwf =
              poolFolder.append(mzComPathC(fullFileName).getBaseName() + mzComStringC(".dwf")).toString();
          saveAsDWF(dwf, document, application);
        }
        if (ids::getLong(document, pb::document::pendingUpdates) != 0) {
          ids::putProperty(document, pb::document::pendingUpdates, ids::integer(0));
          (void)ids::callById(document, pb::document::applyPendingUpdates, DISPATCH_METHOD);
        }
      }
    }
    // Raised whoever did the save, and while the document is still open, so the call-back can use
    // it.
    raiseEvent("DocAfterSave", "Stop in DocAfterSafe", part, document, eventContext);
    // A file the host wrote in its place is a result too, so that an assembly collects it.
    if (savedByHost && FileExists(fullFileName)) appendBuilt(data, fullFileName);

    // 35: closed without saving again.
    (void)ids::callById(document, ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
  });
}

metaComC* makePartCommand() { return new meta3dComPartC(); }

// Changes only the neutral part, not the Inventor document: patterns that stay are left for the
// item walk to build as patterns, the others become single items beforehand.
void splitFeaturePatterns(invPartC& part) {
  mzComTraceOperation("splitFeaturePatterns(part)", [&] {
    const metaTreePtrT items = part.getItems().getThis();
    // Collected first: resolving a pattern inserts its copies after it and removes it.
    pageMemC<metaTreePtrT, 8> elements;
    for (metaTreePtrT item = metaops::firstChild(items); item; item = metaops::nextSibling(item))
      if (!elements.add(item)) throw std::bad_alloc();
    // The index is unsigned, so it is tested before it is lowered: with three elements the body
    // sees 2, 1 and 0, and an empty list is skipped without wrapping round.
    for (uint32_t k = elements.count(); k-- > 0;) {
      const m3dFeatPatternC pattern(elements[k], false);
      // ITEMS holds other elements too; those that are no feature pattern are passed over.
      if (!pattern.isValidClass()) continue;
      featPatternGeomCircleC circle(pattern, 1, 0.5);
      featPatternGeomLinearC linear(pattern, 1);
      // Stays 0 when neither recogniser accepts the pattern, which is why the division below is
      // guarded by two tests.
      int64_t positions = 0;
      patternIndexListT present;
      bool recognised = true;
      if (circle.evaluate()) {
        positions = circle.getInstanceCount();
        (void)circle.detect(present);
      } else if (linear.evaluate()) {
        // Widened before the multiplication, because two 32-bit counts can overflow: 70000 by
        // 70000 is 4,900,000,000 positions.
        positions = int64_t{linear.firstCount} * linear.secondCount;
        (void)linear.detectWithReference(present);
      } else {
        recognised = false;
      }
      // The test for 0 has to stand before the division. Of 100 positions, 4 present give 0.04 and
      // the pattern is expanded; 5 give 0.05, which is not below the limit, and it stays a
      // pattern.
      if (!recognised || positions == 0 ||
          static_cast<double>(present.count()) / static_cast<double>(positions) < 0.05)
        (void)pattern.resolve();
    }
  });
}

// The new document cannot derive from one in memory, so the first is written to target as a
// go-between. execute passes its final file name for this, and the deletion at the end frees that
// name for the real save.
void createDerivedPart(invPartC& part, const _bstr_t& templateFile, const mzComStringC& target,
                       IDispatch* application) {
  mzComTraceOperation("createDerivedPart(part,templateFile,invTempName)", [&] {
    // Holds a reference of its own, because part.partDocument is overwritten below while the first
    // document still has to be closed.
    const dispPtrT first = part.partDocument;
    if (!first) _com_issue_error(E_POINTER);
    // execute created this document invisible, so its view is shown before the save.
    showFirstView(ids::getObject(first.get(), ids::document::views).get(), true);
    leavePartSketchEnvironment(application);
    try {
      (void)ids::callById(first.get(), ids::document::saveAs, DISPATCH_METHOD,
                          {_variant_t(target.toBSTR()), ids::vbool(false)});
    } catch (const _com_error&) {
      // Not checked: the derived part's definition fails on its own when the file is missing.
    }
    const dispPtrT documents = ids::getObject(application, ids::application::documents);
    const dispPtrT made = ids::dispatchOf(
        ids::callById(documents.get(), ids::documents::add, DISPATCH_METHOD,
                      {ids::integer(pb::partDocumentKind), _variant_t(templateFile), ids::vbool(true)}));
    // From here on part holds the new document, but its component definition is still the first
    // one's until the last line of this function. Code added in between should use the local
    // definition.
    part.partDocument = queried(made.get(), pb::IID_PartDocument);
    IDispatch* document = part.partDocument.get();
    const dispPtrT definition = ids::getObject(document, ids::document::componentDefinition);
    const dispPtrT references = ids::getObject(definition.get(), pb::definition::referenceComponents);
    const dispPtrT derivedParts =
        ids::getObject(references.get(), pb::referenceComponents::derivedPartComponents);
    // Reads the file at target, so the first document must have been saved before this point.
    const dispPtrT derivation =
        queried(ids::dispatchOf(ids::callById(derivedParts.get(), pb::derivedPartComponents::createDefinition,
                                              DISPATCH_METHOD, {_variant_t(target.toBSTR())}))
                    .get(),
                pb::IID_DerivedPartDefinition);
    showFirstView(ids::getObject(document, ids::document::views).get(), true);
    leavePartSketchEnvironment(application);
    // The component must exist before its link can be broken, and the link must be broken before
    // target is deleted; otherwise the new part would still refer to a file that is gone.
    const dispPtrT component = ids::dispatchOf(ids::callById(
        derivedParts.get(), pb::derivedPartComponents::add, DISPATCH_METHOD, {_variant_t(derivation.get())}));
    (void)ids::callById(component.get(), pb::derivedPartComponent::breakLinkToFile, DISPATCH_METHOD);
    (void)ids::callById(first.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
    (void)deleteFile(target);
    (void)ids::callById(document, ids::document::update, DISPATCH_METHOD);
    // Later steps of execute, such as material, mass properties and BOM structure, work through
    // this definition and would otherwise reach the closed document.
    part.componentDefinition = definition;
  });
}

void setPartColor(const double colour[3], IDispatch* document) {
  mzComTraceOperation("setPartColor(color,doc)", [&] {
    const dispPtrT style = invcolour::renderStyleFor(document, colour[0], colour[1], colour[2]);
    // reportColour later reads this same active style, so the colour set here is the one reported
    // to the build data.
    ids::putProperty(document, pb::document::activeRenderStyle, _variant_t(style.get()));
  });
}
