// The translator plug-in through which the host reaches Pro/ENGINEER Wildfire 3, 4 and 5. It
// offers the neutral 3D model ("META3DV2") to a native model ("Pro/ENGINEER Wildfire", six
// versions of Wildfire and bitness) and the native check-in of parts, assemblies and user-defined
// features ("NATWILDFIREPART 5 64", ... to "METANATIVE"). It does no CAD work in the host process:
// each conversion is handed to the generator program of the chosen Wildfire version.
//
// Every operation runs on the caller's thread. With tracing on, each runs inside a trace scope
// with its signature text and logs the status it answers.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mIoPair.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class ProEWildfirePlugin final
    : public translatorPluginT<ProEWildfirePlugin, mzITranslatorPluginV1, mzITranslatorDialogExt> {
 public:
  // The module name: the context of the module's translations.
  static constexpr const char* moduleName = "proelink";
  // The CAD-interface name under which the environment is loaded and check-ins are handed on.
  static constexpr const char* cadInterfaceName = "proeiface";
  // The input format of the neutral road, compared with regard to case.
  static constexpr const char* neutralFormat = "META3DV2";
  // The named lock (mzNamedLockC) a conversion holds from writing the job file until the
  // generator's result is read: the job and result files have fixed names, the generator's
  // contract. Named, so that every copy of the module loaded waits for it.
  static constexpr const wchar_t* generatorJobLock = L"proelink generator job";

  // A new description (19 io pairs) whose root the caller receives and releases. 0.
  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  // ok 1 for any job. 0.
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  // Loads the CAD environment until that once succeeds, then converts on the neutral road when
  // "INNAME" is "META3DV2" and on the native road otherwise: 0 success, 1 failure with a response
  // text in the context.
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;
  // Changes nothing. 0.
  [[nodiscard]] unsigned updateOptionPages(const mzComStringC& infmt, int inmode, const mzComStringC& outfmt,
                                           int outmode, metaTreePtrT pages,
                                           const mzComPtrC& manager) override;

  // Fill one new io pair: the neutral pair, and the native part, assembly and user-defined-feature
  // pairs of a Wildfire version (3, 4, 5) and bitness (32, 64). 0.
  unsigned GetMeta3dV2Caps(const mIoPairC& pair);
  unsigned GetNativePartCaps(const mIoPairC& pair, int32_t version, int32_t bits);
  unsigned GetNativeAsmCaps(const mIoPairC& pair, int32_t version, int32_t bits);
  unsigned GetUdfCaps(const mIoPairC& pair, int32_t version, int32_t bits);

  // The generator program of the job into outPath: "%TAVORIN%\bin\%OSNAME%\<bits>\wfgen<version>.exe",
  // version and bitness the first two tokens of "VERSION" for a neutral job, else the second and
  // third of "INNAME". 0 when the program exists, else 1 (outPath is set in both cases; empty when
  // a token is no plain version, isPlainVersionToken).
  unsigned ResolveHelperModule(const mDllIfaceExecuteIOC& options, mzComPathC& outPath);
  // Starts the generator with the job file ("-IOC" and its path, as an argument list that no shell
  // sees) through the host's "WScript.Shell" and waits for it. 0 only when it ends with exit code
  // 1. The job file's path is a text: the temporary folder's name as it is.
  unsigned CallHelperModule(const mDllIfaceExecuteIOC& options, const mzComPathC& generator,
                            const mzComStringC& jobFile, const mzComPtrT<mzITranslatorProgress>& callback);

  // The two conversions of one execution context: a native file to its neutral description (the
  // context's "OUTPUTDATA"), and a neutral 3D model to native files in "OUTPUTLOCATION". 0
  // success, 1 failure with a response text. The library runs one generator job at a time: the
  // job and result files have fixed names in the temporary folder.
  unsigned ConvertNative(const mDllIfaceExecuteIOC& options,
                         const mzComPtrT<mzITranslatorProgress>& callback);
  unsigned ConvertMeta3DV2(const mDllIfaceExecuteIOC& options,
                           const mzComPtrT<mzITranslatorProgress>& callback);
};
