#include "nxlink.h"

#include <atomic>
#include <cstdint>
#include <exception>

#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/mzNamedLock.h"
#include "QuilCore/loader/mzComEnv.h"
#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/dlliface/mDllIfaceOpt.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/dlliface/mFormatItem.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "mNXOptionsAttr.h"
#include "quilcore/mzIResourceRegistry.h"
#include "translator/launcherSupport.h"
#include "translator/mzComAutoResource.h"
#include "translator/mzComAutoTranslator.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"

// The module's catalogs, compiled from nxlink_*.ts by the build.
extern const mzComResourceTableS nxlinkResources;

namespace {

mzComAutoResource autoResource(&nxlinkResources);
mzComAutoTranslator autoTranslator("nxlink");

// Whether the CAD environment has been loaded: false at load, true from the first conversion whose
// loading succeeds on.
std::atomic<bool> environmentLoaded{false};

// The response texts: German source texts (Latin-1), translated in the module's context.
constexpr const char* environmentBrokenText = "Cad-Umgebung defekt!";
constexpr const char* creationFailedText = "Beim Erzeugen ist ein Fehler aufgetreten.";
constexpr const char* rootMissingText = "Umgebungsvariable UGII_ROOT_DIR ist nicht gesetzt";
constexpr const char* cannotOpenText =
    "kann nicht ge\xf6"
    "ffnet werden";
constexpr const char* resultMissingText = "metafile konnte nicht gefunden werden";
constexpr const char* invalidDocumentText =
    "Fehlerhaftes Dokument wurde \xfc"
    "bergeben";
constexpr const char* jobNotWrittenText = "PS3 Datei konnte nicht geschrieben werden.";
constexpr const char* nxFolderMissingText = "path variable zu libnxopencpp.dll kann nicht gesetzt werden.";
constexpr const char* refusedVersionFailText =
    "Ung\xfc"
    "ltige Version";

mzComStringC translated(const char* text) {
  mzComStringC result;
  QuilCadComm::translateModuleText(result, text);
  return result;
}

void respond(const mDllIfaceExecuteIOC& options, const char* text) {
  options.setResponseText(translated(text));
}

// The separator of the folder list in PATH. Paths are written with "/" here, and the generator
// runs on this platform: a list joined with ";" would be one folder to it.
#if defined(_WIN32)
constexpr const char* pathListSeparator = ";";
#else
constexpr const char* pathListSeparator = ":";
#endif

// PATH of the generator run: the folder first, then the process's own list.
mzComStringC pathWithFirst(const mzComPathC& folder) {
  return folder.toString() + pathListSeparator + Resolve(mzComStringC("$PATH"));
}

// Fails the job when the release or the bitness is no plain version token, naming it; true then.
bool refusedRelease(const mDllIfaceExecuteIOC& options, const mzComStringC& inName) {
  const launcherVersionTokensS tokens = launcherVersionTokens(inName, 0);
  const mzComStringC refused = refusedVersionToken({tokens.version, tokens.bits});
  if (refused.isEmpty()) return false;
  options.setResponseText(refusedVersionText(translated(refusedVersionFailText), refused));
  return true;
}

// "\"text\"": a path on the logged command line.
mzComStringC quoted(const mzComStringC& text) { return mzComStringC("\"") + text + "\""; }

// The NX releases as their codes in names and version items and their labels in descriptions,
// newest first.
struct releaseS {
  const char* code;
  const char* label;
};
constexpr releaseS releases[] = {{"75", "7.5"}, {"7", "7"}, {"6", "6"}, {"5", "5"}, {"4", "4"}};
constexpr const char* bitnesses[] = {"64", "32"};

// The native file kinds: the variant word of the input name (none for NX part files) and the
// file extension.
struct variantS {
  const char* word;
  const char* extension;
};
constexpr variantS variants[] = {{"XB", "x_b"}, {"XT", "x_t"}, {"JT", "jt"}, {nullptr, "prt"}};

// "NX 7.5 64": the description of a release and bitness.
mzComStringC releaseDescription(const releaseS& release, const char* bits) {
  return mzComStringC("NX ") + release.label + " " + bits;
}

// The output to NX of the neutral pairs: name, description, the release and bitness versions with
// their display texts.
mOutFormatItemC addNxOutput(const mIoPairC& pair) {
  const mOutFormatItemC output = pair.getOutParams().addItem();
  output.setName(PNXPlugin::nxFormat);
  output.setDesc("Unigraphics NX");
  const mOutFormatItemVersionsListC versions = output.getVersions();
  const mOutFormatVersionsDescListC descriptions = output.getVersionsDesc();
  for (const releaseS& release : releases) {
    for (const char* bits : bitnesses) {
      (void)versions.addStrItem(mzComStringC(release.code) + " " + bits);
      (void)descriptions.addStrItem(releaseDescription(release, bits));
    }
  }
  return output;
}

// The NX option page on a new page element of the output's options.
void addNxPage(const mOutFormatItemC& output) {
  const mDllIfaceLocalOptionPagesC pages = output.getOptions().getTransferOptions();
  (void)mNXOptionsAttrC(pages.addItem(mDllIfaceOptionPageC::getClassKey()).getThis(), false);
}

}  // namespace

// The library's start, after its other registration objects.
extern const int nxlinkStarted;
const int nxlinkStarted = translatorPluginStart<PNXPlugin>("PNXPlugin");

bool addNativeIoPair(const mIoPairsC& pairs, const mzComStringC& inName, const mzComStringC& inExtension,
                     const mzComStringC& inDesc, const mzComStringC& outName, const mzComStringC& outDesc) {
  const mIoPairC pair = pairs.addItem();
  const mInFormatItemC input = pair.getInParam();
  input.setName(inName);
  input.setFileExtension(inExtension);
  input.setInputMode(0);
  input.setDesc(inDesc);
  const mOutFormatItemC output = pair.getOutParams().addItem();
  output.setName(outName);
  output.setDesc(outDesc);
  output.setOutputMode(2);
  addNxPage(output);
  return true;
}

unsigned PNXPlugin::getCaps(metaTreePtrT& outptr) {
  return launcherTraced("getCaps(outptr)", [&] {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    (void)description.setInfo("UgNX Translator", "1.0", "UgNX Translator", __DATE__ ":" __TIME__);
    const mIoPairsC pairs = description.getIoPairs();
    for (const variantS& variant : variants) {
      for (const char* bits : bitnesses) {
        for (const releaseS& release : releases) {
          mzComStringC name = mzComStringC("NATUGNXDOC ") + release.code + " " + bits;
          if (variant.word) name = name + " " + variant.word;
          const mzComStringC desc = releaseDescription(release, bits);
          (void)addNativeIoPair(pairs, name, variant.extension, desc, nativeFormat, desc);
        }
      }
    }
    // From a neutral 3D file.
    const mIoPairC filePair = pairs.addItem();
    const mInFormatItemC fileInput = filePair.getInParam();
    fileInput.setName(neutralFormat);
    fileInput.setFileExtension("ps3");
    fileInput.setInputMode(0);
    addNxOutput(filePair).setOutputMode(1);
    // From the neutral 3D model, with the NX option page.
    const mIoPairC modelPair = pairs.addItem();
    modelPair.getInParam().setName(neutralFormat);
    const mOutFormatItemC modelOutput = addNxOutput(modelPair);
    modelOutput.setGroup("3DNATIVE");
    modelOutput.setToolbarBmp("exportnx.bmp");
    modelOutput.setOutputMode(1);
    addNxPage(modelOutput);
    outptr = description.getThis();
    return 0u;
  });
}

unsigned PNXPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned PNXPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  const mDllIfaceExecuteIOC context(opts, false);
  try {
    return launcherTraced("convertMetaTree( opts, callback)", [&] {
      // While the load fails every conversion says so and goes on; a later text replaces it.
      if (!loadLauncherEnvironment(environmentLoaded, cadInterfaceName))
        respond(context, environmentBrokenText);
      if (context.getInName() == mzComStringC(neutralFormat)) return fromPs3(context);
      if (context.getName().contains(mzComStringC(nativeFormat))) return toMetaNative(context);
      return 1u;
    });
  } catch (...) {
    respond(context, creationFailedText);
    return 1;
  }
}

unsigned PNXPlugin::updateOptionPages(const mzComStringC&, int, const mzComStringC& outfmt, int,
                                      metaTreePtrT pages, const mzComPtrC&) {
  return launcherTraced("updateOptionPages(infmt ,inmode, outfmt,outmode, pages, manager)", [&] {
    if (!outfmt.contains(mzComStringC(nxFormat))) return 0u;
    const mDllIfaceOptItemC dependPath = mDllIfaceOptionPageListBaseC(pages, false)
                                             .findPage(mNXOptionsAttrC::pageId)
                                             .getOption(mNXOptionsAttrC::dependPathOption);
    const mzComPathC root(Resolve(mzComStringC("%UGII_ROOT_DIR%")));
    // Read without appending a missing value.
    const mzComPathC chosen(dependPath.hasValue() ? dependPath.getTextValue() : mzComStringC());
    // A folder the user chose and that exists stays.
    if (!chosen.exists() && root.exists()) dependPath.setTextValue(root.toString());
    return 0u;
  });
}

mzComPathC PNXPlugin::getUGExeName(const mzComStringC& inName) {
  return mzComTraceOperation("getUGExeName( inName )", [&] {
    const launcherVersionTokensS tokens = launcherVersionTokens(inName, 0);
    // A token that is no plain version names no program.
    if (!refusedVersionToken({tokens.version, tokens.bits}).isEmpty()) return mzComPathC();
    const mzComPathC stem = mzComPathC(mzComStringC("%TAVORIN%"))
                                .append("bin")
                                .append("%OSNAME%")
                                .append(tokens.bits)
                                .append("nxgen_v");
    return mzComPathC(Resolve(stem.toString() + tokens.version + ".exe"));
  });
}

unsigned PNXPlugin::callGenerator(const launcherCommandS& command, const mDllIfaceExecuteIOC& options) {
  return launcherTraced("callGenerator( commandLine, options )", [&] {
    const launcherRunS run = runLauncherCommand(command);
    if (run.succeeded()) return 0u;
    mzComStringC error;
    if (run.status != 0 && mzComGetLastErrorText(error)) {
      options.setResponseText(error);
    } else {
      respond(options, creationFailedText);
    }
    return 1u;
  });
}

unsigned PNXPlugin::fromPs3(const mDllIfaceExecuteIOC& options) {
  return launcherTraced("fromPs3( options )", [&] {
    m3dDocumentC document;
    if (options.getInMode() == 0) {
      const mzComStringC file = mDllIfaceFileNameC(options.getInputData(), false).getName();
      document.ovrThis(metaObjectC::createFromFile(file, false, 1).getThis(), true);
    } else {
      document = m3dDocumentC(options.getInputData(), false);
    }
    if (!document.isValidObj()) {
      respond(options, invalidDocumentText);
      return 1u;
    }
    // The version item up to a first ";" names the generator; the second field is a fallback NX
    // folder.
    mzComStringC version = options.getVersion();
    const mzComStringC release = version.takeToken(";");
    const mzComStringC versionFolder = version.takeToken(";");
    if (refusedRelease(options, release)) return 1u;
    setPoolPathOfDocuments(document.getThis(), options.getOutputLocation());
    const mzNamedLockC oneRun(generatorRunLock);
    // A job file of an earlier run must not pass for this one.
    const launcherTempFileC job("ps3Out.ps3");
    (void)job.unlink();
    (void)document.saveToFile(job.toString(), 1, 1);
    if (!job.exists()) {
      options.setResponseText(job.toString() + ":" + translated(jobNotWrittenText));
      return 1u;
    }
    const mzComPathC generator = getUGExeName(release);
    const launcherCommandS command{{generator.toString(), job.toString()},
                                   quoted(generator.toString()) + " " + quoted(job.toString())};
    mzLogMessage(generator.toString());
    mzLogMessage(job.toString());
    const mDllIfaceOptItemC dependPath = options.getCustomData()
                                             .getOptions()
                                             .getTransferOptions()
                                             .findPage(mNXOptionsAttrC::pageId)
                                             .getOption(mNXOptionsAttrC::dependPathOption);
    mzComPathC nxFolder(dependPath.hasValue() ? dependPath.getTextValue() : mzComStringC());
    if (!nxFolder.exists()) {
      nxFolder = mzComPathC(Resolve(versionFolder));
      if (!nxFolder.exists()) {
        respond(options, nxFolderMissingText);
        return 1u;
      }
    }
    mzLogMessage(nxFolder.toString());
    mzComEnvC block(mzComStringC("UG_STARTER"));
    (void)block.set(mzComStringC("PATH"), pathWithFirst(nxFolder));
    (void)block.set(mzComStringC("UGII_BASE_DIR"), nxFolder.getPath().toString());
    (void)block.set(mzComStringC("UGII_ROOT_DIR"), nxFolder.toString());
    (void)block.apply(1, 1);
    return callGenerator(command, options);
  });
}

unsigned PNXPlugin::toMetaNative(const mDllIfaceExecuteIOC& options) {
  return launcherTraced("toMetaNative( options )", [&] {
    const mzComPathC root(Resolve(mzComStringC("%UGII_ROOT_DIR%")));
    if (!root.exists()) {
      respond(options, rootMissingText);
      return 1u;
    }
    mzComStringC release = options.getInName();
    (void)release.replace(mzComStringC("NATUGNXDOC "), mzComStringC());
    if (refusedRelease(options, release)) return 1u;
    const mzNamedLockC oneRun(generatorRunLock);
    mzComEnvC block(mzComStringC("UG_STARTER"));
    (void)block.set(mzComStringC("PATH"), pathWithFirst(root));
    (void)block.apply(1, 1);
    const mzComPathC generator = getUGExeName(release);
    if (!generator.exists()) {
      options.setResponseText(generator.toString() + ":" + translated(cannotOpenText));
      return 1u;
    }
    const mzComStringC file =
        mzComPathC(mDllIfaceFileNameC(options.getInputData(), false).getName()).toString();
    const launcherCommandS command{{generator.toString(), file, mzComStringC(nativeFormat)},
                                   quoted(generator.toString()) + " " + quoted(file) + " " + nativeFormat};
    mzLogMessage(file);
    mzLogMessage(generator.toString());
    // A result of an earlier run must not pass for this one's.
    const launcherTempFileC result("header.io");
    (void)result.unlink();
    if (result.exists()) {
      respond(options, creationFailedText);
      return 1u;
    }
    if (callGenerator(command, options) != 0) return 1u;
    const metaObjectC description = metaObjectC::createFromFile(result.toString(), true, 1);
    if (!description.isValidObj()) {
      // Missing after the run, or no neutral-model text: nothing to hand to the host.
      respond(options, resultMissingText);
      return 1u;
    }
    options.setOutputData(pShellHeaderC(description.getThis(), false).getThis(), 1);
    return 0u;
  });
}
