/*
 * Offers one input, META2DV2, with the two file outputs TSN and TSZ, and turns a conversion
 * request into one call of writeTsnText. testPrecondition accepts whatever it is given, so the
 * checks sit in convertMetaTree: first the format's name, then the input, both before the writer
 * is called. Methods answer 0 for success and 1 for failure, and an exception from the description
 * or the conversion becomes that 1.
 */
#include "TSNPlugin.h"

#include <QString>

#include <exception>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/metaObject.h"
#include "finitecheck/finiteModel.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"
#include "tsn/tsnWriter.h"

namespace {

StaticLogger tsnLog("tavorin.translators.tsnout");

mzComStringC text(const char* value) { return mzComStringC(value); }

}  // namespace

// The library's start.
extern const int tsnoutStarted;
// A const at namespace scope has internal linkage by default; the extern declaration before it
// makes this one visible outside the file.
const int tsnoutStarted = translatorPluginStart<TSNPlugin>(TSNPlugin::className);

unsigned TSNPlugin::getCaps(metaTreePtrT& outptr) {
  try {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    (void)description.setInfo(text("Tessalin Translator"), text("2.0"), text("Tessalin Translator"),
                              text(__DATE__ ":" __TIME__));
    const mIoPairC pair = description.addMetaInput(text("META2DV2"), text(""), text(""), text(""), text(""));
    (void)pair.addFileOutput(text("TSN"), text("2DNATIVE"), text("tsn"), text("exporttsn.bmp"),
                             text("Tessalin 2D"));
    (void)pair.addFileOutput(text("TSZ"), text("2DNATIVE"), text("tsz"), text("exporttsnzip.bmp"),
                             text("Tessalin 2D ZIP"));
    outptr = description.getThis();
    return 0;
  } catch (...) {
    return 1;
  }
}

unsigned TSNPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned TSNPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  const mDllIfaceExecuteIOC context(opts, false);
  // A failure is logged and becomes the response text, which the host shows.
  const auto failed = [&](const QString& why) {
    const mzComStringC said = mzComStringFromQString(QStringLiteral("TSN export failed: ") + why);
    tsnLog.entry(mzLogLevelFailure, __PRETTY_FUNCTION__, [&] { return said; });
    context.setResponseText(said);
    return 1u;
  };
  try {
    const mzComStringC name = context.getName();
    // compare gives 0 for equal, so a name that differs from both leaves here, without a log entry
    // or a response text.
    if (name.compare(text("TSN"), mzComStringC::caseInsensitive) != 0 &&
        name.compare(text("TSZ"), mzComStringC::caseInsensitive) != 0)
      return 1;
    const mzComStringC location = context.getOutputLocation();
    const metaObjectC input(context.getInputData(), false);
    // An empty text means that the input can be written; otherwise it is the reason, logged here
    // without going through failed.
    if (const QString refused = refuseUnwritableInput(context, numberRangeE::finite); !refused.isEmpty()) {
      tsnLog.entry(mzLogLevelFailure, __PRETTY_FUNCTION__,
                   [&] { return mzComStringFromQString(QStringLiteral("TSN export: ") + refused); });
      return 1;
    }
    // The name is TSN or TSZ in some mix of case by now, so false means plain text. Upper-casing
    // makes "tsz" give the archive too.
    const bool zipped = context.getName().toUpperCase() == text("TSZ");
    QString error;
    if (writeTsnText(location, input.getThis(), zipped, &error)) return 0;
    return failed(error);
  } catch (const std::exception& thrown) {
    return failed(QStringLiteral("it threw: ") + QString::fromLocal8Bit(thrown.what()));
  } catch (...) {
    return failed(QStringLiteral("it threw an exception of unknown kind"));
  }
}
