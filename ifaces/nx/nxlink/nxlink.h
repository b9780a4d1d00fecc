// The translator plug-in through which the host reaches NX 4, 5, 6, 7 and 7.5. It offers the
// native check-in of NX part, JT and Parasolid files of each release and bitness
// ("NATUGNXDOC 75 64 JT", ... to "METANATIVE") and the neutral 3D model ("META3DV2") to an NX
// model ("UNIGRAPHICS_NX_3D", a release and bitness from its version list). It does no CAD work in
// the host process: each conversion is handed to the NX generator of the chosen release.
//
// Every operation runs on the caller's thread. With tracing on, getCaps, convertMetaTree,
// updateOptionPages and the two conversions run inside a trace scope with their signature text
// and log the status they answer.
#pragma once

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mIoPair.h"
#include "translator/launcherSupport.h"
#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class PNXPlugin final : public translatorPluginT<PNXPlugin, mzITranslatorPluginV1, mzITranslatorDialogExt> {
 public:
  // The CAD-interface name under which the environment is loaded.
  static constexpr const char* cadInterfaceName = "nxiface";
  // The input format of the road to NX, compared with regard to case.
  static constexpr const char* neutralFormat = "META3DV2";
  // The output format of the road to NX; a format name containing it has its option page updated.
  static constexpr const char* nxFormat = "UNIGRAPHICS_NX_3D";
  // The output format of the native check-in, found in the context's "NAME".
  static constexpr const char* nativeFormat = "METANATIVE";
  // The named lock (mzNamedLockC) a conversion holds from its first file in the temporary folder
  // to the release of its environment block: the files have fixed names and the block is put into
  // the process environment. Named, so that every copy of the module loaded waits for it.
  static constexpr const wchar_t* generatorRunLock = L"nxlink generator run";

  // A new description (42 io pairs) whose root the caller receives and releases. 0.
  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  // ok 1 for any job. 0.
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  // Loads the CAD environment until that once succeeds ("Cad-Umgebung defekt!" while it fails),
  // then converts to NX when "INNAME" is "META3DV2" and checks a native file in when "NAME"
  // contains "METANATIVE"; 1 without a text for any other job. 0 success, 1 failure with a
  // response text; an exception becomes 1 with "Beim Erzeugen ist ein Fehler aufgetreten.".
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;
  // For an output format containing "UNIGRAPHICS_NX_3D": the page "NXPAGE"'s "dependPath" takes
  // the NX root folder ("%UGII_ROOT_DIR%") when it names no existing path and the root exists.
  // Only outfmt and pages are read. 0.
  [[nodiscard]] unsigned updateOptionPages(const mzComStringC& infmt, int inmode, const mzComStringC& outfmt,
                                           int outmode, metaTreePtrT pages,
                                           const mzComPtrC& manager) override;

  // The two conversions of one execution context, each one run of the NX generator with the
  // variables of the environment block "UG_STARTER" in the process environment (given back when
  // the run is over). 0 success, 1 failure with a response text. The library runs one conversion
  // at a time from its files in the temporary folder to the block's release: the files have fixed
  // names and the block changes the whole process.
  //
  // fromPs3: the neutral 3D model (the input tree, or with "INMODE" 0 the file the input names)
  // with "OUTPUTLOCATION" as every document's "PoolPath" is saved as "ps3Out.ps3" in "%TEMP%",
  // whose path is the only argument of the generator of "VERSION" (up to its first ";"); the NX
  // folder is the page "NXPAGE"'s "dependPath", else the second ";" field of "VERSION".
  unsigned fromPs3(const mDllIfaceExecuteIOC& options);
  // toMetaNative: the native file (the input's "NAME") and "METANATIVE" go to the generator of
  // "INNAME" without its "NATUGNXDOC "; its result "$temp/header.io" (an earlier one removed
  // first) becomes "OUTPUTDATA". The NX root is "%UGII_ROOT_DIR%".
  unsigned toMetaNative(const mDllIfaceExecuteIOC& options);

  // The generator of a release text (the release code, a blank and the bitness; further words are
  // ignored): "%TAVORIN%/bin/%OSNAME%/<bitness>/nxgen_v<release code>.exe", resolved. Whether it
  // exists is not looked at.
  mzComPathC getUGExeName(const mzComStringC& inName);
  // Runs the command through the host's "WScript.Shell" and waits for it. 0 when the generator
  // ended with exit code 1; else 1 with the response text: the last error's text when the call
  // failed with one, otherwise "Beim Erzeugen ist ein Fehler aufgetreten.".
  unsigned callGenerator(const launcherCommandS& command, const mDllIfaceExecuteIOC& options);
};

// Appends a native check-in pair to pairs: its input (name, extension, input mode 0,
// description), one output (name, description, output mode 2) and on that output's options the
// NX option page. true.
bool addNativeIoPair(const mIoPairsC& pairs, const mzComStringC& inName, const mzComStringC& inExtension,
                     const mzComStringC& inDesc, const mzComStringC& outName, const mzComStringC& outDesc);
