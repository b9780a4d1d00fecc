#include "ProEWildfirePlugin.h"

#include <atomic>
#include <cstdio>
#include <iterator>

#include "ProEWildfireOptionPage.h"
#include "QuilCadComm/environment.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/mzNamedLock.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/dlliface/mFormatItem.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "translator/launcherSupport.h"
#include "translator/translatorQuery.h"

namespace {

// Whether the CAD environment has been loaded: false at load, true from the first conversion whose
// loading succeeds on. Conversions on several threads may each load it while it is still false.
std::atomic<bool> environmentLoaded{false};

// The response texts: German source texts, translated in the module's context.
constexpr const wchar_t* generatorMissingText =
    L"Teil konnte nicht erzeugt werden. Generatormodul nicht verfügbar";
constexpr const wchar_t* notCreatedText = L"Teil konnte nicht erzeugt werden";
constexpr const wchar_t* processingFailedText =
    L"Teil konnte nicht erzeugt werden. Fehler während der Verarbeitung";
constexpr const wchar_t* refusedVersionFailText = L"Teil konnte nicht erzeugt werden. Ungültige Version";

// Sets the translated response text; the failure status 1.
unsigned fail(const mDllIfaceExecuteIOC& options, const wchar_t* text) {
  options.setResponseText(
      mzComStringC::translate(mzComStringC(text), mzComStringC(ProEWildfirePlugin::moduleName)));
  return 1;
}

// The job file "iocOut.ps3" in the temporary folder.
launcherTempFileC jobFilePath() { return launcherTempFileC("iocOut.ps3"); }

// The Wildfire version and the bitness of the job: the first and second token of VERSION for a
// neutral job, else the second and third of INNAME (the first is the format stem).
launcherVersionTokensS helperTokens(const mDllIfaceExecuteIOC& options) {
  const mzComStringC inName = options.getInName();
  const bool neutral = inName == mzComStringC(ProEWildfirePlugin::neutralFormat);
  return neutral ? launcherVersionTokens(options.getVersion(), 0) : launcherVersionTokens(inName, 1);
}

// The token of the job's version or bitness that may not be part of the generator's path (empty
// when both may).
mzComStringC refusedHelperToken(const mDllIfaceExecuteIOC& options) {
  const launcherVersionTokensS tokens = helperTokens(options);
  return refusedVersionToken({tokens.version, tokens.bits});
}

// Fails the job for the refused token, naming it.
unsigned failVersion(const mDllIfaceExecuteIOC& options, const mzComStringC& token) {
  options.setResponseText(
      refusedVersionText(mzComStringC::translate(mzComStringC(refusedVersionFailText),
                                                 mzComStringC(ProEWildfirePlugin::moduleName)),
                         token));
  return 1;
}

// Writes the whole execution context to the job file; whether the file is there afterwards (a job
// file of an earlier run is removed first, so it cannot pass for this one).
bool writeJobFile(const mDllIfaceExecuteIOC& options, const launcherTempFileC& job) {
  (void)job.unlink();
  (void)options.saveToFile(job.toString(), 1, 1);
  return job.exists();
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

constexpr nativeFamilyS partFamily{L"NATWILDFIREPART %d %d", L"Pro/Engineer Wildfire Version %d %d Part",
                                   "prt", true};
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

unsigned ProEWildfirePlugin::getCaps(metaTreePtrT& outptr) {
  return launcherTraced("getCaps(outptr)", [&] {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    const mDllIfaceInfoC info = description.getInfo();
    info.setName("Wildfire Translator");
    info.setVersion("1.0");
    info.setDesc("Wildfire Translator");
    info.setDate(__DATE__ ":" __TIME__);
    const mIoPairsC pairs = description.getIoPairs();
    (void)GetMeta3dV2Caps(pairs.addItem());
    for (const int32_t bits : {32, 64}) {
      for (int32_t version = 3; version <= 5; ++version)
        (void)GetNativePartCaps(pairs.addItem(), version, bits);
      for (int32_t version = 3; version <= 5; ++version)
        (void)GetNativeAsmCaps(pairs.addItem(), version, bits);
      for (int32_t version = 3; version <= 5; ++version) (void)GetUdfCaps(pairs.addItem(), version, bits);
    }
    outptr = description.getThis();
    return 0u;
  });
}

unsigned ProEWildfirePlugin::testPrecondition(metaTreePtrT&, int& ok) {
  return launcherTraced("testPrecondition(inout, ok)", [&] {
    ok = 1;
    return 0u;
  });
}

unsigned ProEWildfirePlugin::convertMetaTree(const metaTreePtrT& opts,
                                             const mzComPtrT<mzITranslatorProgress>& callback) {
  return launcherTraced("convertMetaTree(opts, callback)", [&] {
    // A failure is not reported: the next conversion tries again.
    (void)loadLauncherEnvironment(environmentLoaded, cadInterfaceName);
    const mDllIfaceExecuteIOC context(opts, false);
    if (context.getInName() == mzComStringC(neutralFormat)) return ConvertMeta3DV2(context, callback);
    return ConvertNative(context, callback);
  });
}

unsigned ProEWildfirePlugin::updateOptionPages(const mzComStringC&, int, const mzComStringC&, int,
                                               metaTreePtrT, const mzComPtrC&) {
  return 0;
}

unsigned ProEWildfirePlugin::GetMeta3dV2Caps(const mIoPairC& pair) {
  return launcherTraced("GetMeta3dV2Caps(pair)", [&] {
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
  return launcherTraced("GetNativePartCaps(pair, version, bits)", [&] {
    fillNativePair(pair, partFamily, version, bits);
    return 0u;
  });
}

unsigned ProEWildfirePlugin::GetNativeAsmCaps(const mIoPairC& pair, int32_t version, int32_t bits) {
  return launcherTraced("GetNativeAsmCaps(pair, version, bits)", [&] {
    fillNativePair(pair, asmFamily, version, bits);
    return 0u;
  });
}

unsigned ProEWildfirePlugin::GetUdfCaps(const mIoPairC& pair, int32_t version, int32_t bits) {
  return launcherTraced("GetUdfCaps(pair, version, bits)", [&] {
    fillNativePair(pair, udfFamily, version, bits);
    return 0u;
  });
}

unsigned ProEWildfirePlugin::ResolveHelperModule(const mDllIfaceExecuteIOC& options, mzComPathC& outPath) {
  return launcherTraced("ResolveHelperModule(options, outPath)", [&] {
    const launcherVersionTokensS tokens = helperTokens(options);
    // A token that is no plain version names no generator: none is looked for outside the bin
    // folder's own programs.
    if (!refusedVersionToken({tokens.version, tokens.bits}).isEmpty()) {
      outPath = mzComPathC();
      return 1u;
    }
    // The path service reads both separators.
    outPath = mzComPathC(Resolve(mzComStringC("%TAVORIN%") + "\\bin\\" + "%OSNAME%" + "\\" + tokens.bits +
                                 "\\wfgen" + tokens.version + ".exe"));
    return outPath.exists() ? 0u : 1u;
  });
}

unsigned ProEWildfirePlugin::CallHelperModule(const mDllIfaceExecuteIOC&, const mzComPathC& generator,
                                              const mzComStringC& jobFile,
                                              const mzComPtrT<mzITranslatorProgress>&) {
  return launcherTraced("CallHelperModule(options, command, callback)", [&] {
    // The command line as a user would type it goes to the log only.
    const launcherCommandS command{{generator.toString(), mzComStringC("-IOC"), jobFile},
                                   mzComStringC("\"") + generator.toString() + "\" -IOC " + jobFile};
    return runLauncherCommand(command).succeeded() ? 0u : 1u;
  });
}

unsigned ProEWildfirePlugin::ConvertNative(const mDllIfaceExecuteIOC& options,
                                           const mzComPtrT<mzITranslatorProgress>& callback) {
  return launcherTraced("ConvertNative(options, callback)", [&] {
    if (const mzComStringC refused = refusedHelperToken(options); !refused.isEmpty())
      return failVersion(options, refused);
    mzComPathC generator;
    if (ResolveHelperModule(options, generator) != 0) return fail(options, generatorMissingText);
    const mzNamedLockC oneJob(generatorJobLock);
    const launcherTempFileC job = jobFilePath();
    if (!writeJobFile(options, job)) return fail(options, notCreatedText);
    // A result of an earlier run must not pass for this one's.
    const launcherTempFileC result("meta.psx");
    (void)result.unlink();
    if (result.exists() || CallHelperModule(options, generator, job.toString(), callback) != 0)
      return fail(options, processingFailedText);
    const metaObjectC description = metaObjectC::createFromFile(result.toString(), true, 1);
    if (!description.isValidObj()) return fail(options, processingFailedText);
    // The host's answer is not looked at.
    (void)QuilCadXchg::postProcessNativeCheckin(description.getThis(), mzComStringC(cadInterfaceName));
    options.setOutputData(description.getThis(), 1);
    return 0u;
  });
}

unsigned ProEWildfirePlugin::ConvertMeta3DV2(const mDllIfaceExecuteIOC& options,
                                             const mzComPtrT<mzITranslatorProgress>& callback) {
  return launcherTraced("ConvertMeta3DV2(options, callback)", [&] {
    if (options.getInName() != mzComStringC(neutralFormat)) return fail(options, notCreatedText);
    const metaTreePtrT input = options.getInputData();
    if (!m3dPartC::isValidClass(input) && !m3dAsmC::isValidClass(input)) return fail(options, notCreatedText);
    if (const mzComStringC refused = refusedHelperToken(options); !refused.isEmpty())
      return failVersion(options, refused);
    // The generator saves each document's native file into the folder of its setting PoolPath.
    setPoolPathOfDocuments(input, options.getOutputLocation());
    const mzNamedLockC oneJob(generatorJobLock);
    const launcherTempFileC job = jobFilePath();
    if (!writeJobFile(options, job)) return fail(options, notCreatedText);
    mzComPathC generator;
    if (ResolveHelperModule(options, generator) != 0) return fail(options, generatorMissingText);
    if (CallHelperModule(options, generator, job.toString(), callback) != 0)
      return fail(options, processingFailedText);
    return 0u;
  });
}
