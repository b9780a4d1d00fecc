// Foreign features of an Inventor part (build3dforeign.h).
#include "inventor/build3dforeign.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/cad/mzTempFolder.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/build3d.h"
#include "inventor/build3ditems.h"
#include "inventor/invRelease.h"
#include "inventor/invpart3d.h"

namespace ids = invcomtools;
namespace own = invcomtools::foreign;
using ids::dispPtrT;

namespace {

// The listed extensions carry no dot, and case does not matter: "STP" matches "stp", ".stp" does
// not.
bool isOneOf(const mzComStringC& extension, std::initializer_list<const char*> extensions) {
  for (const char* known : extensions)
    if (extension.compare(mzComStringC(known), mzComStringC::caseInsensitive) == 0) return true;
  return false;
}

// Logs first, then throws. Since it does not return, callers use it as the whole body of a failure
// branch and the code after that branch may rely on the condition.
[[noreturn]] void exportFailed() {
  mzLogMessage("Error: foreign feature export failed");
  throw invlink::errorC(mzComStringC("foreign feature export failed"));
}

// The part's document closed and the file opened (visible) in its place, the silent-operation
// flag set around the open and then given its old value, also when the open fails.
void openAsPartDocument(IDispatch* application, invPartC& part, const mzComStringC& path) {
  (void)ids::callById(part.partDocument.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(false)});
  // The old value is kept as the variant it came in and put back unchanged, so a session that was
  // already silent stays silent.
  const _variant_t silent = ids::getProperty(application, ids::application::silentOperation);
  ids::putProperty(application, ids::application::silentOperation, ids::vbool(true));
  // Declared outside the try block because the result is needed after the flag has been put back.
  dispPtrT opened;
  try {
    const dispPtrT documents = ids::getObject(application, ids::application::documents);
    opened = ids::dispatchOf(ids::callById(documents.get(), ids::documents::open, DISPATCH_METHOD,
                                           {_variant_t(path.toBSTR()), ids::vbool(true)}));
  } catch (...) {
    // The flag belongs to the application, not to the document, so without this step a failed open
    // would leave the whole session silent.
    ids::putProperty(application, ids::application::silentOperation, silent);
    throw;
  }
  ids::putProperty(application, ids::application::silentOperation, silent);
  // Tested after the flag is restored, so that an open which returns nothing without raising also
  // leaves the flag as it was.
  if (!opened) _com_issue_error(E_POINTER);
  // Both pointers of the build state move to the opened document, because builders that run later
  // reach the part through them and the document they pointed to before has been closed.
  part.componentDefinition = ids::getObject(opened.get(), ids::document::componentDefinition);
  part.partDocument = opened;
}

// The non-parametric base features of the part's document.
dispPtrT baseFeaturesOf(const invPartC& part) {
  // The definition is taken from the document itself, not from the one stored in the build state.
  const dispPtrT definition = ids::getObject(part.partDocument.get(), ids::document::componentDefinition);
  const dispPtrT features = ids::getObject(definition.get(), ids::definition::features);
  return ids::getObject(features.get(), own::nonParametricBaseFeatures);
}

// The second argument, the definition, is optional and is passed as missing rather than as null.
void addBaseFeature(IDispatch* baseFeatures, const dispPtrT& body) {
  (void)ids::callById(baseFeatures, own::addBaseFeature, DISPATCH_METHOD,
                      {_variant_t(body.get()), ids::missing()});
}

// Each body of the file, read through the transient B-rep, a non-parametric base feature of the
// part; then the document updated.
void addBodies(IDispatch* application, const invPartC& part, const mzComStringC& path) {
  // A null here or in the bodies below becomes E_POINTER before anything is added to the part.
  const dispPtrT brep = ids::getObject(application, own::transientBRep);
  if (!brep) _com_issue_error(E_POINTER);
  const dispPtrT bodies = ids::dispatchOf(
      ids::callById(brep.get(), own::readFromFile, DISPATCH_METHOD, {_variant_t(path.toBSTR())}));
  if (!bodies) _com_issue_error(E_POINTER);
  const dispPtrT baseFeatures = baseFeaturesOf(part);
  const int32_t count = ids::collection::countOf(bodies.get());
  // Inventor's collections count from 1, so the last index is count itself. A file without bodies
  // adds nothing, and the document is still updated.
  for (int32_t k = 1; k <= count; ++k)
    addBaseFeature(baseFeatures.get(), ids::collection::itemOf(bodies.get(), k));
  (void)ids::callById(part.partDocument.get(), ids::document::update, DISPATCH_METHOD);
}

// The translator add-in's Open: the document it opens the file as (an out argument).
dispPtrT openThroughTranslator(IDispatch* addIn, IDispatch* medium, IDispatch* context, IDispatch* options) {
  // The raw pointer the add-in writes through; it has to live until the call has returned, as the
  // variant below holds its address.
  IDispatch* opened = nullptr;
  VARIANT place;
  VariantInit(&place);
  // By reference, so the variant carries the address of opened instead of an object. Copying it
  // into the argument list copies that address, and the add-in's result still lands in opened.
  place.vt = VT_BYREF | VT_DISPATCH;
  place.byref = &opened;
  // Wraps the out argument when the scope is left, so the pointer reaches out both when the call
  // returns and when it throws after writing.
  struct handOverS {
    IDispatch*& opened;
    dispPtrT& out;
    ~handOverS() { out = dispPtrT(opened); }
  };
  dispPtrT document;
  {
    // The inner block ends before the return on purpose: the destructor is what fills document,
    // and in one common scope the return expression would be evaluated first.
    const handOverS handOver{opened, document};
    (void)ids::callById(addIn, own::translatorOpen, DISPATCH_METHOD,
                        {_variant_t(medium), _variant_t(context), _variant_t(options), _variant_t(place)});
  }
  return document;
}

// The 2009 form: the file opened through the translator add-in as a solid, each body of the opened
// document a non-parametric base feature of the part; the opened document closed without saving.
void importSolid(IDispatch* application, const invPartC& part, const mzComStringC& path) {
  // The add-in manager is checked on its own because the next call is made on it; the translator
  // and the object factory are checked together further down, before either is used.
  const dispPtrT addIns = ids::getObject(application, ids::application::addIns);
  if (!addIns) _com_issue_error(E_POINTER);
  const dispPtrT addIn = ids::dispatchOf(ids::callById(
      addIns.get(), own::addInById, DISPATCH_METHOD, {_variant_t(mzComStringC(own::translatorId).toBSTR())}));
  const dispPtrT factory = ids::getObject(application, ids::application::transientObjects);
  if (!addIn || !factory) _com_issue_error(E_POINTER);
  const dispPtrT context = ids::callMethod(factory.get(), ids::transientObjects::createTranslationContext);
  const dispPtrT options = ids::callMethod(factory.get(), ids::transientObjects::createNameValueMap);
  const dispPtrT medium = ids::callMethod(factory.get(), ids::transientObjects::createDataMedium);
  if (!context || !options || !medium) _com_issue_error(E_POINTER);
  // The context type, the option and the file name are set before the open call, since the
  // translator receives them through these three objects and not as plain arguments.
  ids::putProperty(context.get(), ids::translationContext::type, ids::integer(own::importContext));
  (void)ids::callById(options.get(), ids::nameValueMap::add, DISPATCH_METHOD,
                      {_variant_t(mzComStringC("ImportSolid").toBSTR()), ids::vbool(true)});
  ids::putProperty(medium.get(), ids::dataMedium::fileName, _variant_t(path.toBSTR()));
  const dispPtrT opened = openThroughTranslator(addIn.get(), medium.get(), context.get(), options.get());
  if (!opened) _com_issue_error(E_POINTER);
  const dispPtrT openedDefinition = ids::getObject(opened.get(), ids::document::componentDefinition);
  // These bodies belong to the opened document while the base features belong to the part, so the
  // opened document must stay open until the loop has copied the last body; that is why the close
  // comes last.
  const dispPtrT bodies = ids::getObject(openedDefinition.get(), own::surfaceBodies);
  const dispPtrT baseFeatures = baseFeaturesOf(part);
  const int32_t count = ids::collection::countOf(bodies.get());
  for (int32_t k = 1; k <= count; ++k)
    addBaseFeature(baseFeatures.get(), ids::collection::itemOf(bodies.get(), k));
  (void)ids::callById(opened.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
}

}  // namespace

meta3dComFeatForeignC::meta3dComFeatForeignC() : metaComC(mzComStringC(m3dFeatForeignC::classKey)) {}

// The embedded data is first written to a file, then the file's extension chooses how Inventor
// reads it: opened as the new part document, or read body by body into the existing one.
void meta3dComFeatForeignC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("meta3dFeatForeignC::execute", [&] {
    IDispatch* application = invBuildApplication(reader);
    invPartC& part = invBuildPart(data);
    if (!content) return;
    const m3dFeatForeignC feature(metaops::parentOf(content), false);
    // The name comes from the catalog: only its last component is joined to a folder of this
    // job alone, which goes with everything in it when the handler ends.
    const mzTempFolderC folder(Resolve(mzComStringC("%temp%")), mzComStringC("invTemp"));
    // Nothing has been written yet, so a job without its own folder stops before any data leaves
    // the model.
    if (!folder.isValid()) exportFailed();
    metaObjectC::attrStateE state = metaObjectC::attrNotFound;
    const mzComStringC name = feature.getInfo().getCheckedFileName(state);
    // A name that was not found is refused before it is joined to the folder, as the path and the
    // extension both depend on it.
    if (state != metaObjectC::attrFound) exportFailed();
    const mzComPathC file = mzComPathC(folder.path()).append(name);
    const mzComStringC path = file.native();
    if (!feature.saveForeignData(path)) exportFailed();
    // The format is judged by the file name alone; the content is not looked at.
    const mzComStringC extension = file.getExtension();
    if (isOneOf(extension, {"igs", "stp", "ste", "step"})) {
      mzLogMessage("foreign feature export" + path);
      // Any exception counts, not just _com_error, and callers see one errorC without the original
      // cause. The SAT, DWG and SAB road has no such wrapper, so its failures travel on as they
      // are.
      try {
        openAsPartDocument(application, part, path);
      } catch (...) {
        mzLogMessage("Error: loading foreign feature failed");
        throw invlink::errorC(mzComStringC("loading foreign feature failed"));
      }
    } else if (isOneOf(extension, {"sat", "dwg", "sab"})) {
      mzLogMessage("foreign feature export" + path);
      // Just the year 2009 takes the translator; every other year, earlier or later, reads through
      // the transient B-rep.
      if (invlink::invReleaseYear() == 2009)
        importSolid(application, part, path);
      else
        addBodies(application, part, path);
    } else {
      // Logged without a throw, so the command ends normally and the part is left without this
      // feature's geometry.
      mzLogMessage("Error: foreign feature export failed, unknown format file");
    }
  });
}

metaComC* makeFeatForeignCommand() { return new meta3dComFeatForeignC(); }
