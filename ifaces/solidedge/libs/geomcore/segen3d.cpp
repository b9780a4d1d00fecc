// The local 3D generation driver and its handler table.
#include "segen3d.h"

#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/mzCLocaleScope.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObject.h"
#include "solidedge/build3dannotations.h"
#include "solidedge/build3dassembly.h"
#include "solidedge/build3dconnections.h"
#include "solidedge/build3dfeatures.h"
#include "solidedge/build3ditems.h"
#include "solidedge/build3dmates.h"
#include "solidedge/build3dpart.h"
#include "solidedge/build3dpattern.h"
#include "solidedge/build3dsketch.h"
#include "solidedge/build3dsweep.h"
#include "solidedge/seLink.h"
#include "solidedge/sePartSteps.h"

using selink::errorC;
using selink::traced;

namespace {
// Being a plain function template, each instantiation has an address that fits the table's
// function pointer type; the handler class must be default constructible, and the new object
// belongs to whoever calls the factory.
template <class Handler>
myMetaComC* makeHandler() {
  return new Handler();
}
}  // namespace

// The table is built on the first call and shared afterwards, so a caller that wants other
// handlers copies it and replaces rows by position. The row numbers below count from 1 and the
// array from 0: MATES, row 8, is table[7].
const seGen3dHandlerTableT& seGen3dHandlers() {
  // The rows are filled as the handler classes are built; an empty row skips its element.
  static const seGen3dHandlerTableT table{
      makeHandler<meta3dComItemsC>,                          //  1 ITEMS
      makeHandler<meta3dComAssC>,                            //  2 ASSEMBLY
      []() -> myMetaComC* { return new meta3dComPartC(); },  //  3 PART
      makeHandler<meta3dComPlaneC>,                          //  4 PLANE
      makeHandler<meta3dComSketchC>,                         //  5 SKETCH
      makeHandler<meta3dComCircleC>,                         //  6 CIRCLE
      makeHandler<meta3dComLoopC>,                           //  7 LOOP
      makeHandler<meta3dComMatesC>,                          //  8 MATES
      makeConnectionsHandler,                                //  9 CONNECT
      makeHandler<meta3dComLineC>,                           // 10 LINE
      makeHandler<meta3dComCenterLineC>,                     // 11 CENTER
      makeHandler<meta3dComCircleC>,                         // 12 CIRCLE, a second instance
      makeHandler<meta3dComArcC>,                            // 13 ARC
      makeHandler<meta3dComFeatBaseC>,                       // 14 BASE
      makeHandler<meta3dComFeatCutC>,                        // 15 CUT
      makeHandler<meta3dComPatternC>,                        // 16 FEATPATTERN
      makeHandler<meta3dComFeatSweepC>,                      // 17 SWEEP
      makeHandler<meta3dComAnnotationSetsC>,                 // 18 ANNOTATIONSETS
      makeHandler<meta3dComFeatDrillingC>,                   // 19 DRILLING
      makeHandler<meta3dComFeatDrillingHistoryC>,            // 20 HISTORY
  };
  return table;
}

namespace {

// The host's application event named by the creation-option setting, without a system object.
bool raiseApplicationEvent(const char* setting, metaTreePtrT document, mzComVariantC& eventContext) {
  return QuilCadXchg::raiseCreationOptionEvent(setting, document, mzIDispatchC(), eventContext);
}

// The run's failure: the context's error text, logged.
int32_t failed(seGenContextC& options, const mzComStringC& text) {
  options.errorText = text;
  mzLogMessage(text);
  // 0 is the driver's failure result, so a catch branch can record the text and leave in one
  // statement.
  return 0;
}

// Whatever is thrown before the try block leaves to the caller; from there on every exception
// becomes an error text and the result 0.
int32_t build(seGenContextC& options, metaTreePtrT root, adjustableFlags& occProps,
              const seGen3dHandlerTableT& handlers) {
  mzLogMessage("-------------Start Creation-----------");
  // Locals are destroyed in reverse order on every way out, so this guard is released last, after
  // the locale scope and the suspend flag.
  const seAppSavedFlagC saved(false, options.application);
  // Numbers are formatted and parsed in the neutral form; only this thread switches.
  const mzCLocaleScopeC cLocale;
  const m3dDocumentC document(root, false);
  // A refusal is logged here because it bypasses failed(): options.errorText stays as it was.
  if (!QuilCadXchg::setupMetaCreationOptions(root, options.cadInterface)) {
    mzLogMessage("Error: setupMetaCreationOptions failed");
    throw errorC(mzComStringC("setupMetaCreationOptions failed"));
  }
  // Must come before the reader runs, so that the handlers find metres: a length of 250 mm reaches
  // them as 0.25.
  document.changeUnitBase(1000.0, true);
  const mDocumentCreationOptionsC creationOptions = document.getCreationOptions();
  // Filled ahead of the build, so the caller has the flags even when the run then answers 0.
  readAdjustableOptions(occProps, creationOptions, root);
  const seAppSuspendFlagC suspended(options);
  // Nesting starts at depth 0 for the root document. The reader keeps a pointer to this local,
  // which is therefore declared before it.
  seGen3dUserDataS userData{&options, 0};
  myMetaReaderC reader;
  try {
    mzComVariantC eventContext;
    // The host can veto the run here, before any handler is registered. The same eventContext goes
    // to the event after the build.
    if (!raiseApplicationEvent("AppBeforeCreate", root, eventContext))
      throw errorC(mzComStringC("App before create abort"));
    reader.setUserData(&userData);
    // Registration order decides which handler gets an element: the CIRCLE of row 6 comes before
    // that of row 12. The reader takes over the handlers.
    for (const seGen3dHandlerFactoryF make : handlers) {
      if (make) reader.addCom(make());
    }
    reader.execute(root, nullptr);
    // The handlers have finished by now, so a refusal turns the result into 0 but undoes nothing
    // here.
    if (!raiseApplicationEvent("AppAfterCreate", root, eventContext))
      throw errorC(mzComStringC("App after create abort"));
  } catch (const errorC& error) {
    return failed(options, error.text());
  } catch (const _com_error& error) {
    return failed(options, QuilCadComm::translateModuleText("Fehler bei der Erstellung von Geometrie: %1")
                               .arg(mzComStringC(error.ErrorMessage()), 0, u' '));
  } catch (...) {
    // The full stop is added after the translation, so the text looked up stays without it.
    mzComStringC text = QuilCadComm::translateModuleText("Beim Erzeugen ist ein Fehler aufgetreten");
    text += ".";
    return failed(options, text);
  }
  mzLogMessage("-------------Creation finished-----------");
  return 1;
}

}  // namespace

int32_t seGen3d(seGenContextC& options, metaTreePtrT root, adjustableFlags& occProps,
                const seGen3dHandlerTableT& handlers) {
  return traced("seGen3d(options,root,occProps)", [&] { return build(options, root, occProps, handlers); });
}

int32_t seGen3d(seGenContextC& options, const mzComStringC& fName, adjustableFlags& occProps,
                const seGen3dHandlerTableT& handlers) {
  return traced("seGen3d( options, fName, occProps )", [&]() -> int32_t {
    const metaObjectC tree = metaObjectC::createFromFile(fName, true, 1);
    // No error text is set in this case, so a 0 with options.errorText unchanged can mean an
    // unreadable file.
    if (!tree.isValidObj()) return 0;
    // The unit conversion changes only this tree in memory, which lives until the run has
    // returned.
    return seGen3d(options, tree.getThis(), occProps, handlers);
  });
}
