// The SolidWorks 3D build driver and its command table.
#include "solidworks/buildsw3d.h"

#include "solidworks/buildasm3d.h"
#include "solidworks/buildmates3d.h"
#include "solidworks/buildpart3d.h"

#include "QuilCadComm/userMessages.h"
#include "QuilCadWin/comWindows.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaread/reader/metaChildWalk.h"
#include "solidworks/buildsw3dAnnotations.h"
#include "solidworks/buildsw3dConnPoints.h"
#include "solidworks/buildsw3dFeatures.h"
#include "solidworks/buildsw3dPattern.h"
#include "solidworks/buildsw3dSweep.h"

using swlink::errorC;

creation3dS::creation3dS(ISwApplication* application) {
  // The context releases one reference when it is destroyed, so it adds its own here and the
  // caller's stays valid. Null gives a context without an application.
  if (application) application->AddRef();
  this->application.reset(application);
}

namespace {

// Each call makes a new command, because the reader of every build owns and deletes its set. The
// shared table therefore holds these functions and not command objects.
template <class Command>
metaComC* makeCommand() {
  return new Command();
}

// The node a command was handed the content of; null for an empty element.
metaTreePtrT handedNode(metaTreePtrT content) { return content ? metaops::parentOf(content) : nullptr; }

// The element names the item list builds, in the order the part's features may stand.
bool isBuiltItem(metaTreePtrT item) {
  // The array only decides membership. The children run in document order, so the order of the
  // rows has no effect on the build. A new kind of feature needs an entry here as well as in the
  // command table, or the item list passes over it.
  static const char* const kinds[] = {m3dSketchC::classKey,       m3dFeatForeignC::classKey,
                                      m3dFeatDrillingC::classKey, m3dFeatDrillingHistoryC::classKey,
                                      m3dPlaneC::classKey,        m3dFeatCutC::classKey,
                                      m3dFeatBaseC::classKey,     m3dFeatSweepC::classKey,
                                      m3dFeatPatternC::classKey};
  const metaObjectC view(item, false);
  for (const char* kind : kinds)
    if (view.isValidClass(mzComStringC(kind))) return true;
  return false;
}

// The host's application event that the document's creation-option setting of that name names,
// without a system object.
bool raiseApplicationEvent(const char* setting, metaTreePtrT document, mzComVariantC& answer) {
  return QuilCadXchg::raiseCreationOptionEvent(setting, document, mzIDispatchC(), answer);
}

// Failures leave in two ways. Up to and including "AppBeforeCreate" they are thrown to the caller;
// from the registration of the commands on they are caught, turned into the answer 0 and described
// in the context's error text.
int32_t build(metaTreePtrT document, creation3dS& context, const swBuild3dCommandTableT& commands) {
  // Declared before the reader, which keeps a pointer to it, so that it is still alive when the
  // reader and its commands are destroyed.
  swBuildDataS buildData;
  buildData.context = &context;
  swReader3dC reader;
  reader.setUserData(&buildData);
  if (!QuilCadXchg::setupMetaCreationOptions(document, mzComStringC("swiface"))) {
    mzLogMessage("Error: setupMetaCreationOptions failed");
    throw errorC(mzComStringC("setupMetaCreationOptions failed"));
  }
  // The conversion comes before the "AppBeforeCreate" event, so the host's handler already sees
  // lengths in metres, for example 0.025 for 25 millimetres.
  m3dDocumentC(document, false).changeUnitBase(1000.0, true);
  mzComVariantC beforeAnswer;
  if (!raiseApplicationEvent("AppBeforeCreate", document, beforeAnswer))
    throw errorC(mzComStringC("Stop in AppBeforeCreate"));
  int32_t answer = 0;
  try {
    // Registration lies inside the guarded block, so a command that cannot be made also ends as
    // the answer 0. Null rows are passed over.
    for (const swBuild3dCommandF make : commands)
      if (make) reader.addCom(make());
    // The build data travels twice: as the data of the top-level nodes, and as the reader's user
    // data. A nested command whose data argument is something else can still reach it through
    // buildDataOf.
    reader.execute(document, &buildData);
    mzComVariantC afterAnswer;
    // Unlike the event before the build, a refusal here is caught below: the answer is 0 with this
    // text, while the documents already built and their produced paths remain.
    if (!raiseApplicationEvent("AppAfterCreate", document, afterAnswer))
      throw errorC(mzComStringC("Stop in AppAfterCreate"));
    answer = 1;
  } catch (const errorC& error) {
    context.errorText = error.text();
  } catch (...) {
    context.errorText = QuilCadComm::translateModuleText("Beim Erzeugen ist ein Fehler aufgetreten.");
  }
  return answer;
}

}  // namespace

// The table is made once, on the first call, and returned by reference, so it stays valid as the
// default argument of createSWDocument and startCreation.
const swBuild3dCommandTableT& swBuild3dCommands() {
  // Each builder's row is filled with its class; an empty row skips its element.
  static const swBuild3dCommandTableT table{
      makeCommand<swMeta3dAsmC>,             //  1 ASSEMBLY
      makeCommand<swMeta3dPartC>,            //  2 PART
      makeCommand<swMeta3dItemsC>,           //  3 ITEMS
      makeCommand<swMeta3dPlaneC>,           //  4 PLANE
      makeCommand<swMeta3dSketchC>,          //  5 SKETCH
      makeCommand<swMeta3dBaseC>,            //  6 BASE
      makeCommand<swMeta3dCutC>,             //  7 CUT
      makeCommand<swMeta3dSweepC>,           //  8 SWEEP
      makeCommand<swMeta3dPatternC>,         //  9 FEATPATTERN
      makeCommand<swMeta3dConnPointsC>,      // 10 CONNECT
      makeCommand<swMeta3dMatesC>,           // 11 MATES
      makeCommand<sw3dMetaAnnotationSetsC>,  // 12 ANNOTATIONSETS
      makeCommand<sw3dFeatForeignC>,         // 13 FOEFEAT
      makeCommand<sw3dFeatDrillingC>,        // 14 DRILLING
      makeCommand<sw3dDrillingHistoryC>,     // 15 HISTORY
  };
  return table;
}

swMeta3dItemsC::swMeta3dItemsC() : metaComC(mzComStringC(m3dPartItemsC::classKey)) {}

// The reader hands over the element's content, so handedNode first steps back to the element
// itself. The filter isBuiltItem then keeps other children from the reader even if a command is
// registered for them.
void swMeta3dItemsC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta3dItemsC::execute",
                      [&] { executeChildrenOf(reader, handedNode(content), data, isBuiltItem); });
}

sw3dDrillingHistoryC::sw3dDrillingHistoryC() : metaComC(mzComStringC(m3dFeatDrillingHistoryC::classKey)) {}

// Works without a filter, unlike the item list: each child reaches the reader, and one whose
// element has no command is skipped there.
void sw3dDrillingHistoryC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("sw3dDrillingHistoryC::execute",
                      [&] { executeChildrenOf(reader, handedNode(content), data); });
}

int32_t createSWDocument(metaTreePtrT document, creation3dS& context,
                         const swBuild3dCommandTableT& commands) {
  return mzComTraceOperation("createSWDocument", [&] { return build(document, context, commands); });
}

int32_t startCreation(swCreationJobS& job, const swBuild3dCommandTableT& commands) {
  return mzComTraceOperation("startCreation", [&]() -> int32_t {
    const metaObjectC tree = job.isFile ? metaObjectC::createFromFile(job.text, true, 1)
                                        : metaObjectC::createFromString(job.text, true, 1);
    // A text that yields no tree ends with 0 and no error text, so an empty error text does not
    // mean success.
    if (!tree.isValidObj()) return 0;
    // The job's own context is passed by reference, so paths and error text can be read from the
    // job afterwards, also when the answer is 0.
    if (createSWDocument(tree.getThis(), job.context, commands) != 1) return 0;
    const pageMemC<mzComStringC, 8>& paths = job.context.producedPaths;
    // A part that failed after its file was written returns normally without adding its path, so a
    // finished build may still have produced none; hence this second test. With two paths the one
    // at index 1 is examined, and the count is tested first so that an empty list is never
    // indexed.
    return paths.count() > 0 && paths[paths.count() - 1].length() > 0 ? 1 : 0;
  });
}

creation3dS createForLocal() {
  return mzComTraceOperation("createForLocal()", [] {
    creation3dS context;
    // The pointer takes over the reference the lookup delivers, so none is added here, unlike in
    // the constructor that is given an application.
    context.application.reset(static_cast<ISwApplication*>(
        QuilCadWin::runningObjectOf(u"SldWorks.Application", ISwApplication::iid)));
    return context;
  });
}
