// Any text as a job: the execution context's fields read as the plug-ins read them (NAME, INNAME,
// INMODE, VERSION, OUTPUTLOCATION, the FILE of INPUTDATA, the option pages and section entries of
// CUSTOMDATA), and the launchers' splitting of VERSION and INNAME into the tokens that name a
// generator. A read never crashes; the tokens come back in the text's order; a generator path made
// of tokens the launchers accept never leaves the generators' folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../fuzzTree.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mIni.h"
#include "translator/launcherSupport.h"

namespace {

using fuzztree::check;

// The launchers' split of the text (after skipping tokens) and what they then accept.
void checkSplit(const mzComStringC& text, int32_t skipped) {
  const launcherVersionTokensS tokens = launcherVersionTokens(text, skipped);
  const std::string whole = text.toUtf8(), version = tokens.version.toUtf8(), bits = tokens.bits.toUtf8();
  // A token is a run without blanks; the version stands where the skipped tokens end, the bitness
  // after it and one blank.
  check(version.find(' ') == std::string::npos && bits.find(' ') == std::string::npos);
  if (!version.empty()) check(whole.find(version) != std::string::npos);
  if (!bits.empty()) check(whole.find(version + " " + bits) != std::string::npos);
  const mzComStringC refused = refusedVersionToken({tokens.version, tokens.bits});
  if (!refused.isEmpty()) {
    check(refused.toUtf8() == version || refused.toUtf8() == bits);
    check(!isPlainVersionToken(refused));
    return;
  }
  // Accepted: the path of either launcher's generator stays below the generators' folder.
  for (const std::string& name : {"/inst/bin/x86/" + bits + "/wfgen" + version + ".exe",
                                  "/inst/bin/x86/" + bits + "/nxgen_v" + version + ".exe"}) {
    const std::string normal = std::filesystem::path(name).lexically_normal().string();
    check(normal.rfind("/inst/bin/x86/", 0) == 0);
    check(name.find_first_of("\\%$") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const metaObjectC tree = fuzztree::treeOf(data, size);
  if (!tree.isValidObj()) return 0;
  const mDllIfaceExecuteIOC job(tree.getThis(), false);
  const mzComStringC name = job.getName();
  const mzComStringC inName = job.getInName();
  const mzComStringC version = job.getVersion();
  (void)job.getOutputLocation();
  (void)job.getInMode();
  if (const metaTreePtrT input = job.getInputData()) (void)mDllIfaceFileNameC(input, false).getName();
  const mDllIfaceCustomDataC custom = job.getCustomData();
  const mDllIfaceLocalOptionPagesC pages = custom.getOptions().getTransferOptions();
  for (const char* page : {"OPTPAGEBATCHEXPORT", "PROEWILDFIREPAGE", "NXPAGE", "THREADPAGE", "CUTPAGE"}) {
    const mDllIfaceOptionPageC found = pages.findPage(mzComStringC(page));
    for (const char* option : {"batchrestartlimit", "batchmode", "proeExeDir", "dependPath", "threadModus",
                               "useCut1", "cutAxis1", "moveAxis1"}) {
      const mDllIfaceOptItemC item = found.getOption(mzComStringC(option));
      if (item.hasValue()) {
        (void)item.getValue();
        (void)item.getTextValue();
      }
    }
  }
  (void)custom.getSectionEntries().getEntryTextDef(mzComStringC("ThreadInDialog"), mzComStringC("0"));
  // The Pro/ENGINEER launcher: VERSION of a neutral job, INNAME after its stem otherwise. The NX
  // launcher: VERSION up to its first ";", INNAME without "NATUGNXDOC ".
  checkSplit(version, 0);
  checkSplit(inName, 1);
  mzComStringC fields = version;
  checkSplit(fields.takeToken(mzComStringC(";")), 0);
  mzComStringC release = inName;
  (void)release.replace(mzComStringC("NATUGNXDOC "), mzComStringC());
  checkSplit(release, 0);
  (void)name.contains(mzComStringC("METANATIVE"));
  return 0;
}
