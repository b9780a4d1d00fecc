#include "ProEWildfirePlugin.h"

#include <atomic>
#include <cstdio>
#include <iterator>

#include "ProEWildfireOptionPage.h"
#include "QuilCadComm/environment.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/dlliface/mFormatItem.h"
#include "quilcore/mzIResourceRegistry.h"
#include "translator/mzComAutoResource.h"
#include "translator/mzComAutoTranslator.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"

// The module's catalogs, compiled from proelink_*.ts by the build.
extern const mzComResourceTableS proelinkResources;

namespace {

mzComAutoResource autoResource(&proelinkResources);
mzComAutoTranslator autoTranslator(ProEWildfirePlugin::moduleName);

// Whether the CAD environment has been loaded: false at load, true from the first conversion whose
// loading succeeds on. Conversions on several threads may each load it while it is still false.
std::atomic<bool> environmentLoaded{false};

// The response text of a conversion without its generator program.
constexpr const wchar_t* generatorMissingText = L"Teil konnte nicht erzeugt werden. Generatormodul nicht verfügbar";

mzComStringC tr(const wchar_t* text) {
  return mzComStringC::translate(mzComStringC(text), mzComStringC(ProEWildfirePlugin::moduleName));
}

// The body's status, inside a trace scope with the signature text while tracing is on; the scope
// also logs the status answered and an exception passing through.
template <class Body>
unsigned traced(const char* signature, Body&& body, mzSourceLocation where = mzSourceLocation::current()) {
  return mzComTraceOperation(
      signature,
      [&] {
        const unsigned status = body();
        (void)traceReturnInt(static_cast<int32_t>(status), where);
        return status;
      },
      where);
}

// One family of native check-in pairs: the input name and description as format texts of the
// Wildfire version and the bitness, the file extension and whether the output has the batch
// export page.
struct nativeFamilyS {
  const wchar_t* nameFormat;
  const wchar_t* descFormat;
  const char* extension;
  bool batchPage;
};

constexpr nativeFamilyS partFamily{L"NATWILDFIREPART %d %d", L"Pro/Engineer Wildfire Version %d %d Part", "prt",
                                   true};
constexpr nativeFamilyS asmFamily{L"NATWILDFIREASM %d %d", L"Pro/Engineer Wildfire Version %d %d Assembly",
                                  "asm", true};
constexpr nativeFamilyS udfFamily{L"NATWILDFIREUDF %d %d", L"Pro/Engineer Wildfire Version %d %d UDF", "gph",
                                  false};

mzComStringC formatted(const wchar_t* format, int32_t version, int32_t bits) {
  wchar_t buffer[96];
  const int length = std::swprintf(buffer, std::size(buffer), format, version, bits);
  return length < 0 ? mzComStringC() : mzComStringC(buffer, length);
}

void fillNativePair(const mIoPairC& pair, const nativeFamilyS& family, int32_t version, int32_t bits) {
  const mInFormatItemC input = pair.getInParam();
  input.setName(formatted(family.nameFormat, version, bits));
  input.setFileExtension(family.extension);
  input.setInputMode(0);
  input.setDesc(formatted(family.descFormat, version, bits));
  const mOutFormatItemC output = pair.getOutParams().addItem();
  output.setName("METANATIVE");
  output.setDesc("Pro/E Wildfire");
  output.setOutputMode(2);
  if (family.batchPage) mDllBatchExportPageC::addToOptions(output);
}

}  // namespace

// The library's start, after its other registration objects.
extern const int proelinkStarted;
const int proelinkStarted = translatorPluginStart<ProEWildfirePlugin>("ProEWildfirePlugin");

unsigned ProEWildfirePlugin::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  return translatorQueryInterface<ProEWildfirePlugin, mzITranslatorPluginV1, mzITranslatorDialogExt>(this, iid,
                                                                                                    out);
}

unsigned ProEWildfirePlugin::getCaps(metaTreePtrT& outptr) {
  return traced("getCaps(outptr)", [&] {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    const mDllIfaceInfoC info = description.getInfo();
    info.setName("Wildfire Translator");
    info.setVersion("1.0");
    info.setDesc("Wildfire Translator");
    info.setDate(__DATE__ ":" __TIME__);
    const mIoPairsC pairs = description.getIoPairs();
    (void)GetMeta3dV2Caps(pairs.addItem());
    for (const int32_t bits : {32, 64}) {
      for (int32_t version = 3; version <= 5; ++version) (void)GetNativePartCaps(pairs.addItem(), version, bits);
      for (int32_t version = 3; version <= 5; ++version) (void)GetNativeAsmCaps(pairs.addItem(), version, bits);
      for (int32_t version = 3; version <= 5; ++version) (void)GetUdfCaps(pairs.addItem(), version, bits);
    }
    outptr = description.getThis();
    return 0u;
  });
}

unsigned ProEWildfirePlugin::testPrecondition(metaTreePtrT&, int& ok) {
  return traced("testPrecondition(inout, ok)", [&] {
    ok = 1;
    return 0u;
  });
}

unsigned ProEWildfirePlugin::convertMetaTree(const metaTreePtrT& opts,
                                             const mzComPtrT<mzITranslatorProgress>& callback) {
  return traced("convertMetaTree(opts, callback)", [&] {
    if (!environmentLoaded.load(std::memory_order_acquire)) {
      mzComStringC version;
      QuilCadComm::formatVersionString(version, 9, 0, 3, 102381);
      // A failure is not reported: the next conversion tries again.
      if (QuilCadComm::loadEnvironment(mzComPtrC(), cadInterfaceName, version))
        environmentLoaded.store(true, std::memory_order_release);
    }
    const mDllIfaceExecuteIOC context(opts, false);
    if (context.getInName() == mzComStringC(neutralFormat)) return ConvertMeta3DV2(context, callback);
    return ConvertNative(context, callback);
  });
}

unsigned ProEWildfirePlugin::updateOptionPages(const mzComStringC&, int, const mzComStringC&, int, metaTreePtrT,
                                               const mzComPtrC&) {
  return 0;
}

unsigned ProEWildfirePlugin::GetMeta3dV2Caps(const mIoPairC& pair) {
  return traced("GetMeta3dV2Caps(pair)", [&] {
    pair.getInParam().setName(neutralFormat);
    const mOutFormatItemC output = pair.getOutParams().addItem();
    output.setName("Pro/ENGINEER Wildfire");
    output.setDesc("Pro/ENGINEER Wildfire");
    output.setGroup("3DNATIVE");
    output.setToolbarBmp("exportproewf.bmp");
    output.setOutputMode(1);
    mDllBatchExportPageC::addToOptions(output);
    const mOutFormatItemVersionsListC versions = output.getVersions();
    const mOutFormatVersionsDescListC descriptions = output.getVersionsDesc();
    for (const int32_t version : {3, 4, 5}) {
      for (const int32_t bits : {32, 64}) {
        (void)versions.addStrItem(formatted(L"%d %d", version, bits));
        (void)descriptions.addStrItem(formatted(L"Pro/ENGINEER Version %d %d bit", version, bits));
      }
    }
    const mDllIfaceLocalOptionPagesC pages = output.getOptions().getTransferOptions();
    (void)ProEWildfireOptionPage(pages.addItem(mDllIfaceOptionPageC::getClassKey()).getThis(), false);
    return 0u;
  });
}

unsigned ProEWildfirePlugin::GetNativePartCaps(const mIoPairC& pair, int32_t version, int32_t bits) {
  return traced("GetNativePartCaps(pair, version, bits)", [&] {
    fillNativePair(pair, partFamily, version, bits);
    return 0u;
  });
}

unsigned ProEWildfirePlugin::GetNativeAsmCaps(const mIoPairC& pair, int32_t version, int32_t bits) {
  return traced("GetNativeAsmCaps(pair, version, bits)", [&] {
    fillNativePair(pair, asmFamily, version, bits);
    return 0u;
  });
}

unsigned ProEWildfirePlugin::GetUdfCaps(const mIoPairC& pair, int32_t version, int32_t bits) {
  return traced("GetUdfCaps(pair, version, bits)", [&] {
    fillNativePair(pair, udfFamily, version, bits);
    return 0u;
  });
}

unsigned ProEWildfirePlugin::ConvertNative(const mDllIfaceExecuteIOC& options,
                                           const mzComPtrT<mzITranslatorProgress>&) {
  return traced("ConvertNative(options, callback)", [&] {
    // No generator program is started yet: the conversion ends as one without its generator.
    options.setResponseText(tr(generatorMissingText));
    return 1u;
  });
}

unsigned ProEWildfirePlugin::ConvertMeta3DV2(const mDllIfaceExecuteIOC& options,
                                             const mzComPtrT<mzITranslatorProgress>&) {
  return traced("ConvertMeta3DV2(options, callback)", [&] {
    // No generator program is started yet: the conversion ends as one without its generator.
    options.setResponseText(tr(generatorMissingText));
    return 1u;
  });
}
