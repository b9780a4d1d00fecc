// The part builder.
#include "solidedge/build3dpart.h"
#include "solidedge/seNeutralAttributes.h"
#include "solidedge/seOpenDocuments.h"

#include <new>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/scriptingProxy.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidedge/seApplication.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seCoordinateSystems.h"
#include "solidedge/seDocument.h"
#include "solidedge/sePartAttributes.h"
#include "solidedge/sePartSteps.h"
#include "solidedge/seRefPlanes.h"
#include "solidedge/seUnits.h"

using namespace selink;

namespace {

// Turns one neutral part into a saved Solid Edge document. The handler reads the target name from
// the creation options and takes one of three paths: a document already open is only closed, an
// existing file is left as it is, and otherwise a new document is made, filled through the
// reader's handlers and saved. The document travels out of the build through a reference
// parameter, so the failure path can still reach it after a throw. The name enters the context's
// list of built files last, after the close.
constexpr IID IID_PartDocumentHeld{
    0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

// The item classes the handlers build; items of other classes are resolved first.
const char* const supportedItemClasses[] = {"BASE",    "CUT",   "PLANE",          "SKETCH",   "FEATPATTERN",
                                            "FOEFEAT", "SWEEP", "ANNOTATIONSETS", "DRILLING", "HISTORY"};

mzComStringC setting(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getVal();
}
int32_t integerSetting(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getValueInt();
}

// The object as the part document interface, or empty when it does not answer it.
dispPtrT asPartDocument(IDispatch* object) {
  void* typed = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_PartDocumentHeld, &typed))) return dispPtrT();
  return dispPtrT(static_cast<IDispatch*>(typed));
}

// Has to run before the search for a foreign feature and before the handlers, since both work on
// the item list this leaves behind.
void resolveUnsupportedItems(const m3dPartC& part) {
  m3dNameListT classes;
  for (const char* name : supportedItemClasses)
    if (!classes.add(mzComStringC(name))) throw std::bad_alloc();
  (void)part.getItems().resolveItems(1, classes);
}

// The part's colour from "RGBCOLOR" (0, 0, 0 when missing or incomplete); failures are ignored.
void colourPart(IDispatch* document, const m3dPartC& part) {
  const metaTreePtrT given = part.findAttr(mzComStringC(m3dColorRGBC::classKey));
  const vectorC3d<double> rgb = given ? m3dColorRGBC(given, false).getValue() : vectorC3d<double>(0, 0, 0);
  // Only COM errors are swallowed; an exception of another type still ends the build.
  try {
    const dispPtrT colour = document::partColour(document);
    partColour::put(colour.get(), static_cast<float>(rgb.x), static_cast<float>(rgb.y),
                    static_cast<float>(rgb.z));
  } catch (const _com_error&) {
  }
}

// Every reference plane and coordinate system of the document hidden.
void hideReferenceGeometry(IDispatch* document) {
  mzLogMessage("Blank planes");
  const dispPtrT planes = document::refPlanes(document);
  const int32_t planeCount = referenceGeometry::count(planes.get());
  // The collections count from 1, so the loop includes the count itself: 3 planes are items 1, 2
  // and 3, and a count of 0 hides nothing.
  for (int32_t i = 1; i <= planeCount; ++i)
    refPlane::putVisible(referenceGeometry::item(planes.get(), i).get(), false);
  mzLogMessage("Blank CSys");
  const dispPtrT systems = document::coordinateSystems(document);
  const int32_t systemCount = referenceGeometry::count(systems.get());
  for (int32_t i = 1; i <= systemCount; ++i)
    coordinateSystem::putVisible(referenceGeometry::item(systems.get(), i).get(), false);
}

// The part's items, connection points and annotation sets built into the document by the
// reader's handlers, then the reference geometry hidden, with the application's setting 44 off.
void buildContent(metaReaderC& reader, const m3dPartC& part, gen3dPartC& built, const dispPtrT& application) {
  // A local object, so its destructor runs on a normal return and also when a handler throws. It
  // spans the hiding of the reference geometry as well.
  const seAppFlagGuardC guard(application);
  mzLogMessage("Create features");
  // The address of the local gen3dPartC goes to the handlers as their untyped data, so it is valid
  // only during these calls. All three passes share the object, and what the items create is there
  // for the later passes.
  reader.exeNode(part.getItems().getThis(), &built, 0);
  mzLogMessage("Create connection points");
  reader.exeNode(part.getConnections().getThis(), &built, 0);
  mzLogMessage("Create annotation sets");
  const m3dAnnotationSetsC annotationSets = part.getAnnotationSets();
  if (annotationSets.getAttrCount() > 0) reader.exeNode(annotationSets.getThis(), &built, 0);
  hideReferenceGeometry(built.document.get());
}

// Adjustable part, simplified model and density unit of a part that has a model.
void finishModel(gen3dPartC& built, const mDocumentCreationOptionsC& options) {
  // The model is set by feature handlers such as the sweep's, so a part of planes and sketches
  // alone can arrive here without one. Then the density unit is left alone too, not just the two
  // options.
  if (!built.model) return;
  if (integerSetting(options, "adjustable") != 0) {
    mzLogMessage("Make adjustable");
    (void)built.makeAdjustable();
  }
  if (integerSetting(options, "CreateLOD") != 0) {
    mzLogMessage("Create simplified model");
    built.createLOD();
  }
  mzLogMessage("Set density unit base");
  const dispPtrT units = document::unitsOfMeasure(built.document.get());
  units::putValue(units::item(units.get(), 6).get(), 4);
}

// Creates, builds and saves the part's document; held gets the document (empty when none was
// made), which the caller closes after a build that succeeded.
void build(metaReaderC& reader, const m3dPartC& part, const mDocumentCreationOptionsC& options,
           const mzComStringC& fullName, const mzComPathC& folder, seGenContextC& context, dispPtrT& held) {
  mzLogMessage("Document not found, create it");
  resolveUnsupportedItems(part);
  const m3dFeatGenC foreign = part.getItems().findChild(mzComStringC(m3dFeatForeignC::classKey));
  const dispPtrT documents = application::documents(context.application.get());
  const mzComStringC templateName = setting(options, "TemplateName");
  if (foreign.isValidObj()) {
    openForeignFeature(documents.get(), part, mzComPathC(templateName), held);
  } else {
    // Only an output the call asks for; the returned unit is used whether or not it was found.
    bool found = false;
    createDocFromTemplate(mzComStringC("SolidEdge.PartDocument"), templateName,
                          getDesignUnitBase(part.getPartPrefs(), found), documents.get(), held);
  }
  // One context value for both creation events.
  mzComVariantC eventContext;
  // Raised before the check for a document, so the proxy may be made from a null pointer here. A
  // false result ends the build as an abort even when creating the document had already failed.
  if (!QuilCadXchg::raiseCreationOptionEvent("DocBeforeCreate", part.getThis(),
                                             QuilCadWin::createScriptingProxy(held.get()), eventContext))
    throw errorC(mzComStringC("part before create abort"));
  if (!held) {
    // The hex escape stops at the h, which is no hex digit, so it stays a single character. The
    // arguments follow the placeholders: file name for %1, template for %2.
    const errorC failed =
        translatedError("Erstellen von Dokument %1 mit ausgew\xe4hlter Vorlage %2 fehlgeschlagen.",
                        {setting(options, "FileName"), templateName});
    mzLogMessage(failed.text());
    throw failed;
  }
  IDispatch* document = held.get();
  gen3dPartC built(part, document);
  // Just the value 1 is changed, to 2; other values stay as they are.
  if (document::setting24753(document) == 1) document::putSetting24753(document, 2);
  colourPart(document, part);
  // Comes before the content is built, because the pattern handler works on the same neutral
  // items.
  checkPatterns(part);
  buildContent(reader, part, built, context.application);
  finishModel(built, options);
  mzLogMessage("Partname: " + fullName);
  // An empty name skips the attributes only; the event and the save below still run.
  if (!fullName.isEmpty()) writePartDocumentAttributes(document, part, options, context.application.get());
  mzLogMessage("Call after create callback");
  // Raised while the document is still unsaved, so a false result ends the build before savePart
  // is called.
  if (!QuilCadXchg::raiseCreationOptionEvent("DocAfterCreate", part.getThis(),
                                             QuilCadWin::createScriptingProxy(document), eventContext))
    throw errorC(mzComStringC("Part after create abort"));
  document::operation5032(document);
  // The false result is turned into an exception so that it leaves by the same path as the other
  // build failures.
  if (!savePart(document, part, fullName, folder, options, context))
    throw errorC(mzComStringC("Error while saving part"));
}

}  // namespace

meta3dComPartC::meta3dComPartC() : myMetaComC(mzComStringC(m3dPartC::classKey)) {}

void meta3dComPartC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  traced("execute(reader,node,data)", [&] {
    // The context comes from the reader's user data; the handler's own data argument is unused at
    // this level.
    const auto* userData = static_cast<const seGen3dUserDataS*>(reader.getUserData());
    if (!userData || !userData->context) _com_issue_error(E_POINTER);
    seGenContextC& context = *userData->context;
    const m3dPartC part(content ? metaTreeApiC::seek_par(content) : nullptr, false);
    const mDocumentCreationOptionsC options = part.getCreationOptions();
    const seDocumentTargetS target = documentTarget(options);
    // Both references point into target, which must therefore outlive their last use at the end of
    // the lambda.
    const mzComPathC& folder = target.folder;
    const mzComStringC& fullName = target.fullName;
    mzLogMessage("PartName from callback: " + fullName);

    dispPtrT held;
    dispPtrT open;
    // The open document is looked for before the file, so it decides even when the file exists
    // too. If it is not a part document, held stays empty and nothing is closed.
    if (docIsLoaded(context.application.get(), fullName, open)) {
      held = asPartDocument(open.get());
    } else if (!FileExists(fullName)) {
      try {
        build(reader, part, options, fullName, folder, context, held);
      } catch (...) {
        // A failing build leaves no document of its own open, as a successful one does.
        rethrowBuildFailure(held.get(), document::closeOfKind, target);
      }
    }
    // Held is empty when the file already existed, so that path goes straight to recording the
    // name.
    if (held) document::closeOfKind(held.get());
    if (!context.builtFiles.add(fullName)) throw std::bad_alloc();
  });
}
