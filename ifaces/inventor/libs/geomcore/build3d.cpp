// The Inventor 3D build driver and its command table.
#include "inventor/build3d.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/mzCLocaleScope.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObject.h"
#include "inventor/build3dassembly.h"
#include "inventor/build3dcolours.h"
#include "inventor/build3dconnect.h"
#include "inventor/build3dforeign.h"
#include "inventor/build3ditems.h"
#include "inventor/build3dmates.h"
#include "inventor/build3dpart.h"
#include "inventor/build3dsweep.h"
#include "inventor/invRelease.h"
#include "inventor/invdrilling.h"

using invlink::errorC;
namespace ids = invcomtools;

// The table is built on the first call and lives until the program ends, so callers may keep a
// pointer or reference to it. Each row pairs an element name with the function that makes its
// command; build calls these functions anew for each run.
const invCommandTableT& invCommands() {
  // The rows are filled as the command classes are built; an empty row skips its element.
  static const invCommandTableT table{{
      {"ASSEMBLY", makeAssemblyCommand},              //  1 meta3dComAssC
      {"PART", makePartCommand},                      //  2 meta3dComPartC
      {"ITEMS", makePartItemsCommand},                //  3 meta3dComPartItemsC
      {"PLANE", makePlaneCommand},                    //  4 meta3dComPlaneC
      {"SKETCH", makeSketchCommand},                  //  5 meta3dComSketchC
      {"LOOP", makeLoopCommand},                      //  6 meta3dComLoopC
      {"BASE", makeFeatBaseCommand},                  //  7 meta3dComFeatBaseC
      {"CUT", makeFeatCutCommand},                    //  8 meta3dComFeatCutC
      {"SWEEP", makeFeatSweepCommand},                //  9 meta3dComFeatSweepC
      {"FEATPATTERN", makeFeatPatternCommand},        // 10 meta3dComFeatPatC
      {"CONNECT", makeConnectCommand},                // 11 meta3dComConnectC
      {"MATES", makeMatesCommand},                    // 12 meta3dComMatesC
      {"FOEFEAT", makeFeatForeignCommand},            // 13 meta3dComFeatForeignC
      {"DRILLING", makeDrillingCommand},              // 14 meta3dComFeatDrillingC
      {"HISTORY", makeDrillingHistoryCommand},        // 15 meta3dComFeatDrillingHistoryC
      {"ANNOTATIONSETS", makeAnnotationSetsCommand},  // 16 meta3dComAnnotationSetsC
  }};
  return table;
}

creation3dS createForLocal() {
  // This only attaches and never starts Inventor, so the application can be empty. openInvDocument
  // checks for that, while build3d passes the context on as it is.
  return mzComTraceOperation("createForLocal()", [] {
    creation3dS context;
    context.application = ids::runningApplication(ids::progId, ids::IID_Application);
    return context;
  });
}

namespace {

// The host's application event whose call-back the document's setting names, without a system
// object; an empty setting calls nothing and succeeds.
bool raiseApplicationEvent(const char* setting, metaTreePtrT root, mzComVariantC& eventContext) {
  // False means that the build has to stop; build turns it into an error. The same event context
  // goes to the calls before and after the build.
  return QuilCadXchg::raiseCreationOptionEvent(setting, root, mzIDispatchC(), eventContext);
}

// The document the build saved: the builders' last entry; the pool folder joined with the file
// name when they left none (no entry, or an empty last one).
void storeResult(creation3dS& context, const mDocumentCreationOptionsC& options) {
  const mzComStringC fileName = options.getSetting(mzComStringC("FileName"), 0).getVal();
  // The pool setting is resolved and normalized before the file name is joined to it. This is done
  // even when the builders left a name, since the log line shows it each time.
  const mzComPathC folder =
      mzComPathC(Resolve(options.getSetting(mzComStringC("poolPath"), 0).getVal())).normalized();
  mzLogMessage(mzComStringC("pname=") + fileName + mzComStringC("  pool = ") + folder.toString());
  const mzComStringC full = folder.append(fileName).toString();
  pageMemC<mzComStringC, 8>& names = context.createdFileNames;
  // Three cases: an empty list gets the joined path as its first entry, an empty last entry is
  // overwritten in place so that the count stays the same, and a filled last entry is kept. With
  // the folder C:\pool and the file name a.ipt, the list {b.ipt, ""} becomes {b.ipt,
  // C:\pool\a.ipt}.
  if (names.isEmpty()) {
    // A failed add is thrown as errorC, which build catches and stores as the context's error
    // text.
    if (!names.add(full)) throw errorC(mzComStringC("out of memory"));
  } else if (names[names.count() - 1].isEmpty()) {
    names[names.count() - 1] = full;
  }
}

bool build(metaTreePtrT root, creation3dS& context, const invCommandTableT& commands) {
  // Numbers are formatted and parsed in the neutral form; only this thread switches.
  const mzCLocaleScopeC cLocale;
  // This step and the event before the build stand outside the try block, so their errors leave
  // the function as exceptions. Failures from the reader onwards are turned into the error text
  // and false. A caller has to handle both.
  if (!QuilCadXchg::setupMetaCreationOptions(root, mzComStringC("inviface"))) {
    mzLogMessage("Error: setupMetaCreationOptions failed");
    throw errorC(mzComStringC("setupMetaCreationOptions failed"));
  }
  const m3dDocumentC document(root, false);
  // The unit base is changed before the first event and before the commands run, so both see the
  // tree after the change.
  document.changeUnitBase(10.0, true);
  const mDocumentCreationOptionsC options = document.getCreationOptions();
  mzComVariantC eventContext;
  if (!raiseApplicationEvent("AppBeforeCreate", root, eventContext))
    throw errorC(mzComStringC("Stop in AppBeforeCreate"));
  try {
    // The commands reach the context through this local data, which must therefore outlive the
    // reader that points to it.
    invReaderDataC data{&context, 0, 0, 0};
    invReader3dC reader;
    reader.setUserData(&data);
    for (const invCommandRowS& row : commands) {
      // Without a command the reader has nothing to run for that row's element, so a table may
      // leave out elements by an empty row.
      if (row.make) reader.addCom(row.make());
    }
    reader.execute(root, &data);
    // Raised when the tree is done but before the result is stored. A stop here makes the build
    // fail, and no fallback file name is entered.
    if (!raiseApplicationEvent("AppAfterCreate", root, eventContext))
      throw errorC(mzComStringC("Stop in AppAfterCreate"));
    storeResult(context, options);
    return true;
  } catch (const errorC& error) {
    // An errorC brings its own text for the user. Another exception, a _com_error included, is
    // replaced by the general message below.
    context.errorText = error.text();
  } catch (...) {
    context.errorText = invlink::translated("Beim Erzeugen ist ein Fehler aufgetreten.");
  }
  return false;
}

// The last created file name; empty when there is none.
mzComStringC lastName(const creation3dS& context) {
  // The last entry counts as the result of the build; storeResult follows the same rule when it
  // fills an empty one.
  const pageMemC<mzComStringC, 8>& names = context.createdFileNames;
  return names.isEmpty() ? mzComStringC() : names[names.count() - 1];
}

// Opens the built document and sets up the camera of its first view; a failing step leaves the
// rest undone.
void openBuilt(IDispatch* app, const mzComStringC& fullName) {
  ids::putProperty(app, ids::application::openingFlag, ids::vbool(true));
  const ids::dispPtrT documents = ids::getObject(app, ids::application::documents);
  const ids::dispPtrT document =
      ids::dispatchOf(ids::callById(documents.get(), ids::documents::open, DISPATCH_METHOD,
                                    {_variant_t(fullName.toBSTR()), ids::vbool(true)}));
  (void)ids::callById(document.get(), ids::document::afterOpen, DISPATCH_METHOD);
  // Switched off before the document is tested, so that an open call that returns no document does
  // not leave the flag set.
  ids::putProperty(app, ids::application::openingFlag, ids::vbool(false));
  if (!document) return;
  mzLogMessage("Document object is valid");
  const ids::dispPtrT views = ids::getObject(document.get(), ids::document::views);
  if (!views) return;
  mzLogMessage("Views object is valid");
  // Positions in the collection start at 1, so an empty one must be ruled out before the first
  // item is asked for.
  if (ids::collection::countOf(views.get()) == 0) return;
  const ids::dispPtrT first = ids::collection::itemOf(views.get(), 1);
  if (!first) return;
  mzLogMessage("First view is valid");
  const ids::dispPtrT camera = ids::getObject(first.get(), ids::view::camera);
  if (!camera) return;
  mzLogMessage("Camera object is valid");
  // Setting the orientation changes only the camera object. The view takes it over with the apply
  // call, so the order of these three steps must stay.
  ids::putProperty(camera.get(), ids::camera::orientation,
                   ids::integer(ids::camera::builtDocumentOrientation));
  (void)ids::callById(camera.get(), ids::camera::apply, DISPATCH_METHOD);
  (void)ids::callById(first.get(), ids::view::display, DISPATCH_METHOD, {ids::vbool(true)});
}

}  // namespace

bool build3d(metaTreePtrT root, creation3dS& context, const invCommandTableT& commands) {
  return mzComTraceOperation("build3d()", [&] { return build(root, context, commands); });
}

int32_t openInvDocument(creation3dS& context, metaTreePtrT root, const invCommandTableT& commands) {
  // Raised as a _com_error before anything is built, since without an application the finished
  // document could not be opened.
  if (!context.application) _com_issue_error(E_POINTER);
  // The build sets the locale for itself; this outer scope keeps it in force for the opening that
  // follows.
  const mzCLocaleScopeC cLocale;
  if (!build3d(root, context, commands)) return 0;
  const mzComStringC fullName = lastName(context);
  if (fullName.isEmpty()) return 0;
  // By now the document is built, so a failure to open it is logged and the result is still 1. A
  // result of 0 therefore speaks of the build, not of the display.
  try {
    openBuilt(context.application.get(), fullName);
  } catch (...) {
    mzLogMessage("Exception while opening document");
  }
  return 1;
}

bool startCreation3D(creation3dS& context, const mzComStringC& source, bool isFile,
                     const invCommandTableT& commands) {
  return mzComTraceOperation("startCreation3D()", [&] {
    const mzCLocaleScopeC cLocale;
    // The flag decides how the source is read: as the path of a file or as the text of the tree
    // itself.
    const metaObjectC tree = isFile ? metaObjectC::createFromFile(source, true, 1)
                                    : metaObjectC::createFromString(source, true, 1);
    if (!tree.isValidObj()) return false;
    // A build that succeeds without leaving a file name counts as failed. The name is looked at
    // only after the build has returned true.
    return build3d(tree.getThis(), context, commands) && !lastName(context).isEmpty();
  });
}

// The file name goes in without a folder and comes back as the full path when found. With "a.ipt"
// and a second document C:\work\a.ipt the result is 2, the position counted from 1. When nothing
// matches, the result is 0 and the name is unchanged; the first match wins.
int32_t IsDocLoaded(IDispatch* documents, mzComStringC& fileName) {
  return mzComTraceOperation("IsDocLoaded()", [&]() -> int32_t {
    if (!documents) _com_issue_error(E_POINTER);
    // The count is read again at each position: the documents may change while they are looked at.
    for (int32_t position = 1; ids::collection::countOf(documents) >= position; ++position) {
      const ids::dispPtrT document = ids::collection::itemOf(documents, position);
      const mzComStringC fullName =
          QuilCadWin::text(ids::getText(document.get(), ids::document::fullFileName));
      // An unsaved document has an empty name, which an empty file name must not find.
      if (fileName.isEmpty() || !(mzComPathC(fullName).getName() == fileName)) continue;
      mzLogMessage(mzComStringC("file is loaded: ") + fullName);
      fileName = fullName;
      return position;
    }
    return 0;
  });
}

namespace {

// The value is taken as a copy because ChangeType converts in place; a value that cannot be
// converted raises _com_error. Automation's true is -1, hence the comparison with VARIANT_FALSE
// and not with 1.
bool booleanOf(_variant_t value) {
  value.ChangeType(VT_BOOL);
  return value.boolVal != VARIANT_FALSE;
}

// The first add-in whose text holds "DWF"; items without the add-in interface are passed over.
// Empty when there is none.
ids::dispPtrT dwfAddIn(IDispatch* addIns) {
  for (int32_t position = 1; ids::collection::countOf(addIns) >= position; ++position) {
    const ids::dispPtrT item = ids::collection::itemOf(addIns, position);
    // An empty item is treated as an error, unlike an item that merely lacks the add-in interface,
    // which the query below skips.
    if (!item) _com_issue_error(E_POINTER);
    IDispatch* queried = nullptr;
    if (FAILED(item->QueryInterface(ids::IID_AddIn, reinterpret_cast<void**>(&queried))) || !queried)
      continue;
    ids::dispPtrT addIn(queried);
    if (QuilCadWin::text(ids::getText(addIn.get(), ids::addIn::description)).contains(mzComStringC("DWF")))
      return addIn;
  }
  return ids::dispPtrT();
}

ids::dispPtrT created(IDispatch* factory, DISPID id) {
  return ids::dispatchOf(ids::callById(factory, id, DISPATCH_METHOD));
}

}  // namespace

void saveAsDWF(const mzComStringC& target, IDispatch* document, IDispatch* application) {
  mzComTraceOperation("saveAsDWF()", [&] {
    const ids::dispPtrT addIns = ids::getObject(application, ids::application::addIns);
    const ids::dispPtrT addIn = dwfAddIn(addIns.get());
    // Without the add-in the document writes the target itself through its own save call, and none
    // of the export options below apply.
    if (!addIn) {
      (void)ids::callById(document, ids::document::saveAs, DISPATCH_METHOD,
                          {_variant_t(target.toBSTR()), ids::vbool(true)});
      return;
    }
    // The add-in is activated first because the option query and the export below are calls to it.
    if (!booleanOf(ids::getProperty(addIn.get(), ids::addIn::activated)))
      (void)ids::callById(addIn.get(), ids::addIn::activate, DISPATCH_METHOD);
    const ids::dispPtrT factory = ids::getObject(application, ids::application::transientObjects);
    const ids::dispPtrT context = created(factory.get(), ids::transientObjects::createTranslationContext);
    ids::putProperty(context.get(), ids::translationContext::type,
                     ids::integer(ids::translationContext::dwfExport));
    const ids::dispPtrT medium = created(factory.get(), ids::transientObjects::createDataMedium);
    // The target path travels in the data medium, not as an argument of the export call.
    ids::putProperty(medium.get(), ids::dataMedium::fileName, _variant_t(target.toBSTR()));
    // The map starts empty and is handed to the option query first; the published values are added
    // afterwards, and the export receives the same map.
    const ids::dispPtrT options = created(factory.get(), ids::transientObjects::createNameValueMap);
    if (!document) _com_issue_error(E_POINTER);
    const bool offered = booleanOf(
        ids::callById(addIn.get(), ids::addIn::hasOptions, DISPATCH_PROPERTYGET,
                      {_variant_t(document), _variant_t(context.get()), _variant_t(options.get())}));
    // When the add-in reports no options for this document, the function ends here without calling
    // the export.
    if (!offered) return;
    static const struct {
      const char* name;
      int32_t value;
    } published[] = {{"Publish_All_Sheets", 0},
                     {"Publish_Component_Props", 1},
                     {"Publish_Mass_Props", 1},
                     {"Launch_Viewer", 0}};
    // The values are passed as integers, not as automation Booleans, one name and value per call.
    for (const auto& option : published)
      (void)ids::callById(options.get(), ids::nameValueMap::add, DISPATCH_METHOD,
                          {_variant_t(mzComStringC(option.name).toBSTR()), ids::integer(option.value)});
    (void)ids::callById(addIn.get(), ids::addIn::saveCopyAs, DISPATCH_METHOD,
                        {_variant_t(document), _variant_t(context.get()), _variant_t(options.get()),
                         _variant_t(medium.get())});
  });
}
