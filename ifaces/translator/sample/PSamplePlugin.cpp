/*
 * Offers the host two conversions and carries them out only in appearance: the output is a tree
 * that records what the job passed in. Loading the library registers its catalogs and its
 * translation domain, then starts the plug-in. From there the methods share no state of their own:
 * each reads the job or page tree it is given, and the job's ini entries choose between success,
 * failure and an exception. The page and option that getCaps declares are the ones
 * updateOptionPages later looks up.
 */
#include "PSamplePlugin.h"

#include <stdexcept>
#include <string>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/metaObject.h"
#include "quilcore/mzIResourceRegistry.h"
#include "translator/mzComAutoResource.h"
#include "translator/mzComAutoTranslator.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"

// The module's catalogs, compiled from psample_*.ts by the build.
extern const mzComResourceTableS psampleResources;

namespace {

mzComAutoResource autoResource(&psampleResources);
mzComAutoTranslator autoTranslator(PSamplePlugin::moduleName);

// The German source text is itself the lookup key, in the context of the module name that
// autoTranslator registers.
mzComStringC tr(const char* text) {
  return mzComStringC::translate(mzComStringC(text), mzComStringC(PSamplePlugin::moduleName));
}

mzComStringC entry(const mDllIfaceExecuteIOC& context, const char* key) {
  return context.getCustomData().getSectionEntries().getEntryText(mzComStringC(key));
}

}  // namespace

// The library's start, after its other registration objects.
extern const int psampleStarted;
// Objects of one file are initialised in the order of their definitions, so this line must stay
// below autoResource and autoTranslator. The extern declaration gives the const external linkage.
const int psampleStarted = translatorPluginStart<PSamplePlugin>("PSamplePlugin");

unsigned PSamplePlugin::getCaps(metaTreePtrT& outptr) {
  const mDllInterfaceC description = mDllInterfaceC::create(0);
  (void)description.setInfo(mzComStringC("PSamplePlugin"), mzComStringC("1.0"),
                            mzComStringC("Sample translator plug-in"), mzComStringC(__DATE__ ":" __TIME__));
  const mOutFormatItemC step =
      description
          .addFileInput(mzComStringC("U3DFILE"), mzComStringC("3D"), mzComStringC("u3d"), mzComStringC(""),
                        mzComStringC("U3D file"))
          .addFileOutput(mzComStringC("STEPFILE"), mzComStringC("3D"), mzComStringC("stp"), mzComStringC(""),
                         mzComStringC("STEP file"));
  // The chain above ends with addFileOutput, so the page belongs to the STEPFILE output and not to
  // the U3DFILE input.
  const mDllIfaceOptItemC pair = step.getOptions()
                                     .getTransferOptions()
                                     .addPage(mzComStringC(pageId), mzComStringC("Sample"))
                                     .addOption(mzComStringC(pairOption));
  pair.setDesc(mzComStringC("Updated for"));
  pair.setTyp(mzComStringC("str"));
  pair.setTextValue(mzComStringC(""));
  (void)description
      .addMetaInput(mzComStringC("META3DV2"), mzComStringC("3D"), mzComStringC(""), mzComStringC(""),
                    mzComStringC("Neutral 3D model"))
      .addMetaOutput(mzComStringC("SAMPLETREE"), mzComStringC("3D"), mzComStringC(""), mzComStringC(""),
                     mzComStringC("Sample tree"));
  outptr = description.getThis();
  return 0;
}

unsigned PSamplePlugin::testPrecondition(metaTreePtrT& inout, int& ok) {
  const mDllIfaceExecuteIOC context(inout, false);
  // Only the exact text "0" refuses the job. The refusal travels in ok, while the method's own
  // status stays 0.
  ok = entry(context, "samplePrecondition") == mzComStringC("0") ? 0 : 1;
  return 0;
}

unsigned PSamplePlugin::convertMetaTree(const metaTreePtrT& opts,
                                        const mzComPtrT<mzITranslatorProgress>& callback) {
  const mDllIfaceExecuteIOC context(opts, false);
  const mzComStringC answer = entry(context, "sampleAnswer");
  // Reported before the answer is looked at, so a failing or throwing job has also shown 50, but
  // never 100. The callback may be missing.
  if (callback.isValid()) (void)callback->setProgress(50, tr(progressText));
  // Nothing here catches it, so the job is left without response text or output data.
  if (answer == mzComStringC("throw")) throw std::runtime_error("the sample conversion throws on request");
  if (answer == mzComStringC("1")) {
    context.setResponseText(tr(failedText));
    return 1;
  }
  // What the conversion was given: the formats, where the output goes, the input (a copy).
  const metaObjectC result = metaObjectC::create(mzComStringC("SAMPLEOUT"), false);
  metaObjStrC(result.getSafeAttr(mzComStringC("FROM")), false).set(context.getInName());
  metaObjStrC(result.getSafeAttr(mzComStringC("TO")), false).set(context.getName());
  metaObjStrC(result.getSafeAttr(mzComStringC("WHERE")), false).set(context.getOutputLocation());
  if (const metaTreePtrT input = context.getInputData()) {
    (void)metaObjectC(result.getSafeAttr(mzComStringC("INPUT")), false).appendAttr(input, 1);
  }
  context.setOutputData(result.getThis(), 0);
  if (callback.isValid()) (void)callback->setProgress(100, tr(doneText));
  context.setResponseText(tr(doneText));
  return 0;
}

unsigned PSamplePlugin::updateOptionPages(const mzComStringC& infmt, int inmode, const mzComStringC& outfmt,
                                          int outmode, metaTreePtrT pages, const mzComPtrC&) {
  // Tested before the page is looked for, so a negative output mode throws even when the page is
  // missing.
  if (outmode < 0) throw std::invalid_argument("no output mode " + std::to_string(outmode));
  const mDllIfaceOptionPageC page = mDllIfaceLocalOptionPagesC(pages, false).findPage(mzComStringC(pageId));
  if (!page.isValidObj()) return 1;
  // For "U3DFILE", 0, "STEPFILE" and 0 the option reads "U3DFILE 0 -> STEPFILE 0".
  page.getOption(mzComStringC(pairOption))
      .setTextValue(infmt + " " + mzComStringC::number(inmode, 10) + " -> " + outfmt + " " +
                    mzComStringC::number(outmode, 10));
  return 0;
}
