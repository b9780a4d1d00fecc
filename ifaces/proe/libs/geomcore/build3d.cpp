// The generator's 3D build entry, its reader and handler table, and the build-wide data.
#include "proe/build3d.h"

#include <new>
#include <optional>

#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "proe/BuildSketch.h"
#include "proe/ProE3dAnnotations.h"
#include "proe/ProE3dBuilders.h"

// Runs the build of a neutral 3D document. A reader is filled with one new handler per table row,
// the creation options are set up, and the tree is executed between two application events of the
// host. The build data travels as the reader's user data, which handlers fetch through
// globalDataOf, and the messages gathered in it are written to the log after the walk. A failing
// step throws, and build() turns the exception into one fatal message and the result 0.
int32_t ProEGlobalDataC::LogError(const mzComStringC& message) {
  return tkTraceResult("LogError(message)", [&] {
    if (!messages.add(mzComStringC("Error: ") + message)) throw std::bad_alloc();
    return int32_t{1};
  });
}

// The prefix goes in front of whatever the text already carries: "Error: Input Data invalid" is
// stored as "FatalError: Error: Input Data invalid".
int32_t ProEGlobalDataC::LogFatalError(const mzComStringC& message) {
  return tkTraceResult("LogFatalError(message)", [&] {
    if (!messages.add(mzComStringC("FatalError: ") + message)) throw std::bad_alloc();
    return int32_t{1};
  });
}

// Writes the messages in the order they were added and leaves the list filled, so a second flush
// of the same data writes the earlier lines again.
int32_t ProEGlobalDataC::FlushLog() {
  return tkTraceResult("FlushLog()", [&] {
    for (uint32_t k = 0; k < messages.count(); ++k) mzLogMessage(messages[k]);
    return int32_t{1};
  });
}

// The cast from the untyped user data holds only because build() stores a ProEGlobalDataC pointer
// there. Before that the pointer is null and the call throws.
ProEGlobalDataC& globalDataOf(const metaReaderC& reader) {
  auto* data = static_cast<ProEGlobalDataC*>(reader.getUserData());
  if (!data) throw build3dErrorC(mzComStringC("Error: no build data"));
  return *data;
}

void throwNotBuilt(const char* className) {
  throw build3dErrorC(mzComStringC(className) + mzComStringC(" not built"));
}

namespace {

// Each instantiation is a plain function, so its address fits a table row. The caller takes
// ownership of the new handler.
template <class Handler>
metaComC* makeHandler() {
  return new Handler();
}

}  // namespace

// The rows keep one column for their numbers as rows are filled in.
// clang-format off
const ProE3dHandlerTableT& ProE3dHandlers() {
  // Made on the first call and shared afterwards. It holds factories, not handlers, so two readers
  // never share a handler.
  static const ProE3dHandlerTableT table{
      makeHandler<ProE3dPartBuilderC>,                              //  1 PART
      makeHandler<ProE3dAssemblyBuilderC>,                          //  2 ASSEMBLY
      makeHandler<ProE3dPlaneBuilderC>,                             //  3 PLANE
      makeHandler<ProE3dSketchBuilderC>,                            //  4 SKETCH
      makeHandler<ProE3dProtrusionBuilderC>,                        //  5 BASE
      makeHandler<ProE3dCutProtrusionBuilderC>,                     //  6 CUT
      makeHandler<ProE3dPatternBuilderC>,                           //  7 FEATPATTERN
      makeHandler<ProE3dSweepBuilderC>,                             //  8 SWEEP
      makeHandler<ProE3dForeignFileBuilderC>,                       //  9 FOEFEAT
      makeHandler<ProE3dDrillingBuilderC>,                          // 10 DRILLING
      makeHandler<ProE3dDrillingHistoryBuilderC>,                   // 11 HISTORY
      makeHandler<ProE3dItemsBuilderC>,                             // 12 ITEMS
      makeHandler<meta3dComSurfaceAnnotationC>,                     // 13 ANNOTATIONSETFACE
      makeHandler<meta3dComThreadAnnotationC>,                      // 14 ANNOTATIONSETTHREAD
      makeHandler<meta3dComConnectionPointsC>,                      // 15 CONNECT
  };
  return table;
}
// clang-format on

ProEReaderC::ProEReaderC(const ProE3dHandlerTableT& handlers) {
  tkTraceScope("ProEReaderC::ctor", [&] {
    for (const ProE3dHandlerFactoryF make : handlers) {
      if (make) addCom(make());
    }
  });
}

namespace {

// The host's application event named by the document's creation-option setting, without a
// system object; false stops the build with the text.
void raiseApplicationEvent(const char* setting, const m3dDocumentC& document, mzComVariantC& context,
                           const char* refusal) {
  if (!QuilCadXchg::raiseCreationOptionEvent(setting, document.getThis(), mzIDispatchC(), context))
    throw build3dErrorC(mzComStringC(refusal));
}

int32_t build(metaTreePtrT obj, ProEGlobalDataC& globalData, const ProE3dHandlerTableT& handlers) {
  // Destroyed (with its handlers) after the messages are flushed.
  std::optional<ProEReaderC> reader;
  // Stays 0 unless the last statement of the try block is reached, so a refused "AppAfterCreate"
  // also gives 0 although the tree was built.
  int32_t result = 0;
  try {
    // Constructed inside the try block so that a handler that fails to construct is logged like
    // any other failure.
    reader.emplace(handlers);
    const m3dDocumentC document(obj, false);
    mzComVariantC context;
    if (!document.isValidObj()) throw build3dErrorC(mzComStringC("Error: Input Data invalid"));
    if (!QuilCadXchg::setupMetaCreationOptions(obj, globalData.appName))
      throw build3dErrorC(mzComStringC("Error: Unable to setup meta creation options!"));
    // The same context variant is handed to both events.
    raiseApplicationEvent("AppBeforeCreate", document, context, "Error: Callback AppBeforeCreate");
    // Must come before execute, because a handler calling globalDataOf without it would end the
    // build.
    reader->setUserData(&globalData);
    reader->execute(obj, nullptr);
    raiseApplicationEvent("AppAfterCreate", document, context, "Error: Callback AppAfterCreate");
    result = 1;
  } catch (const build3dErrorC& error) {
    (void)globalData.LogFatalError(error.message);
  } catch (...) {
    (void)globalData.LogFatalError(mzComStringC("Error: Unexpected Exception"));
  }
  (void)globalData.FlushLog();
  return result;
}

}  // namespace

int32_t createFromM3dObject(metaTreePtrT obj, ProEGlobalDataC& globalData,
                            const ProE3dHandlerTableT& handlers) {
  return tkTraceResult("createFromM3dObject(obj, globalData)",
                       [&] { return build(obj, globalData, handlers); });
}
