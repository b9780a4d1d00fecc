// The execution context of a conversion.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/metaObjValue.h"
#include "dllifaceTestSupport.h"

namespace {

metaTreePtrT addInt(const metaObjectC& element, int32_t value) {
  metaTreePtrT node = nullptr;
  // EXPECT is used because the ASSERT macros work only in functions returning void, and this one
  // returns the appended node.
  EXPECT_EQ(store().newIntNode(value, &node), 0u);
  return element.appendAttr(node);
}

// A conversion read the way convertMetaTree reads its job: which conversion, the input file, an
// option value by page and item, the batch settings and an ini entry; it answers with a result
// tree and a response text, 0 on success.
int32_t convertJob(const mDllIfaceExecuteIOC& job) {
  const mzComStringC output = job.getName();
  // Both refusals return before any output is set, so a rejected job gains a response text but no
  // result tree.
  if (job.getInName() != "U3DFILE" || output != "STEPFILE") {
    job.setResponseText("unknown conversion");
    return 1;
  }
  if (job.getInMode() != 0) {
    job.setResponseText("the input must be a file");
    return 1;
  }
  const mzComStringC input = mDllIfaceFileNameC(job.getInputData(), 0).getName();
  // For "in/part.u3d" the last slash is at 2, so mid(3) gives "part.u3d"; its last dot is at 4, so
  // left(4) gives "part". Cutting at the last dot keeps earlier ones: "a.b.u3d" becomes "a.b".
  mzComStringC base = input.mid(input.lastIndexOf("/") + 1);
  base = base.left(base.lastIndexOf("."));

  const mDllIfaceCustomDataC custom = job.getCustomData();
  const mDllIfaceOptionsC options = custom.getOptions();
  const mDllIfaceOptionPageC page = options.getTransferOptions().findPage("optpagestep");
  const double tolerance = page.getOption("TOLERANCE").getValue();
  const mzComStringC schema = page.getOption("schema").getTextValue();

  metaObjectC result = metaObjectVirtualDataBaseC::create("RESULT", true);
  // The path is only composed and stored in the result; no file is written here.
  metaObjStrC(result.addAttr("FILE"), false).set(job.getOutputLocation() + "/" + base + ".stp");
  metaObjStrC(result.addAttr("FROM"), false).set(input);
  const metaObjListStrContainerC format(result.addAttr("FORMAT"), false);
  (void)format.addStrItem(output);
  (void)format.addStrItem(job.getVersion());
  metaObjDoubleC(result.addAttr("TOLERANCE"), false).set(tolerance);
  metaObjStrC(result.addAttr("SCHEMA"), false).set(schema);
  // The two numbers appended here carry no names, so their order identifies them: batch mode
  // first, restart limit second.
  const metaObjectC batch(result.addAttr("BATCH"), false);
  (void)addInt(batch, mDllBatchExportPageC::getBatchMode(options));
  (void)addInt(batch, mDllBatchExportPageC::getBatchRestartLimit(options));
  metaObjStrC(result.addAttr("COLOR"), false)
      .set(custom.getSectionEntries().getEntryTextDef("color", "black"));

  // The 1 asks for a copy, so the local result can be released on return. The tree has to be
  // complete by now, since later additions would not reach the copy.
  job.setOutputData(result.getThis(), 1);
  job.setResponseText(output + " written");
  return 0;
}

}  // namespace

TEST(mDllIfaceExecuteIOC, ConvertsTheSampleJob) {
  metaObjectC job = metaObjectVirtualDataBaseC::createFromFile(
      mzComStringC::fromLocal8Bit((std::string(QUIL_SOURCE_DIR) + "/samples/jobs/convert-file.psx").c_str()),
      true, 0);
  ASSERT_TRUE(job.isValidObj());
  dllifaceFileC expected("convert-file-after.psx");
  // The context works on the job's own nodes, so what convertJob sets appears in job and can be
  // compared with the expected tree.
  const mDllIfaceExecuteIOC context(job.getThis(), 0);
  EXPECT_EQ(convertJob(context), 0);
  EXPECT_TRUE(sameTree(job, expected.root()));
  // The variable starts with the opposite of the expected state, so the check below passes only if
  // the call really sets it.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  EXPECT_EQ(context.getResponseText(state).toStdString(), "STEPFILE written");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrFound);
}

TEST(mDllIfaceExecuteIOC, ContextCases) {
  metaFixtureC fixture(dllifaceCases("contexts.psx"));
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  {
    SCOPED_TRACE("two OUTPUTDATA give one, last, holding a copy of the tree alone");
    metaObjectC job = fixture.input("TWO_OUTPUTS");
    const mDllIfaceExecuteIOC context(job.getThis(), 0);
    const metaTreePtrT with = fixture.part("TWO_OUTPUTS", "WITH");
    // With 1 the source must survive where it was: still live, still under WITH and still followed
    // by NEXT. The output holds the tree without that sibling.
    context.setOutputData(with, 1);
    EXPECT_TRUE(sameTree(job, fixture.expected("TWO_OUTPUTS")));
    EXPECT_TRUE(isLive(with));
    EXPECT_EQ(metaops::parentOf(with), metaObjectC(fixture.caseNode("TWO_OUTPUTS"), false).findAttr("WITH"));
    EXPECT_EQ(keyOf(metaops::nextSibling(with)), "NEXT");
  }
  {
    SCOPED_TRACE("copy 0 takes the tree alone out of its chain");
    metaObjectC job = fixture.input("TWO_OUTPUTS");
    const mDllIfaceExecuteIOC context(job.getThis(), 0);
    metaObjectC given(metaObjectC(fixture.caseNode("TWO_OUTPUTS"), false).findAttr("WITH"), false);
    // The case's WITH is duplicated first, because copy 0 moves the node it is given and later
    // blocks still need the fixture's original.
    metaObjectC withCopy(given.dup(1, 0), true);
    metaTreePtrT taken = metaops::firstChild(withCopy);
    context.setOutputData(taken, 0);
    EXPECT_TRUE(sameTree(job, fixture.expected("TWO_OUTPUTS")));
    // The very node passed in now hangs under OUTPUTDATA, and NEXT has moved up to be the first
    // child of the place it left.
    EXPECT_EQ(metaops::parentOf(taken), context.findAttr("OUTPUTDATA"));
    EXPECT_EQ(keyOf(metaops::firstChild(withCopy)), "NEXT");
  }
  {
    SCOPED_TRACE("the current output given again, as a copy and as itself");
    metaObjectC job = fixture.input("TWO_OUTPUTS");
    const mDllIfaceExecuteIOC context(job.getThis(), 0);
    context.setOutputData(fixture.part("TWO_OUTPUTS", "WITH"), 1);
    // The source lies inside the output that is being replaced, so it has to be copied before the
    // old content goes. With 0, below, the node itself must be taken out first for the same
    // reason.
    context.setOutputData(metaops::firstChild(context.findAttr("OUTPUTDATA")), 1);
    EXPECT_TRUE(sameTree(job, fixture.expected("TWO_OUTPUTS")));
    context.setOutputData(metaops::firstChild(context.findAttr("OUTPUTDATA")), 0);
    EXPECT_TRUE(sameTree(job, fixture.expected("TWO_OUTPUTS")));
  }
  {
    SCOPED_TRACE("copy 0 with a detached tree, and with the context itself");
    metaObjectC job = fixture.input("TWO_OUTPUTS");
    const mDllIfaceExecuteIOC context(job.getThis(), 0);
    metaTreePtrT detached = metaObjectC(fixture.part("TWO_OUTPUTS", "WITH"), false).dup(1, 0);
    context.setOutputData(detached, 0);
    EXPECT_TRUE(sameTree(job, fixture.expected("TWO_OUTPUTS")));
    // The context cannot become a child of its own OUTPUTDATA, as that would close a loop in the
    // tree. The job stays a live root, and the tree set just before is gone from the output.
    context.setOutputData(job.getThis(), 0);
    EXPECT_TRUE(isLive(job.getThis()));
    EXPECT_EQ(metaops::parentOf(job.getThis()), nullptr);
    EXPECT_EQ(metaops::firstChild(context.findAttr("OUTPUTDATA")), nullptr);
  }
  {
    SCOPED_TRACE("reads of an empty context");
    metaObjectC job = fixture.input("EMPTY");
    const mDllIfaceExecuteIOC context(job.getThis(), 0);
    EXPECT_EQ(context.getInputData(), nullptr);
    // Asking for missing input data must not create the attribute as a side effect.
    EXPECT_FALSE(context.hasAttr("INPUTDATA"));
    EXPECT_TRUE(context.getName(state).isEmpty());
    EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
    // A missing mode reads as 0, the same value convertJob accepts as file input. Only the state
    // tells an absent mode from a stored 0.
    EXPECT_EQ(context.getInMode(state), 0);
    EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
    // Options are available even from an empty context. The comparison that follows pins down what
    // these reads may leave in the job.
    EXPECT_TRUE(context.getCustomData().getOptions().isValidObj());
    EXPECT_TRUE(sameTree(job, fixture.expected("EMPTY")));
  }
  {
    SCOPED_TRACE("an empty INPUTDATA and setOutputData without tree");
    metaObjectC job = fixture.input("EMPTY_INPUT");
    const mDllIfaceExecuteIOC context(job.getThis(), 0);
    EXPECT_EQ(context.getInputData(), nullptr);
    // Passing no tree still leaves an OUTPUTDATA attribute, with nothing in it.
    context.setOutputData(nullptr, 1);
    EXPECT_TRUE(context.hasAttr("OUTPUTDATA"));
    EXPECT_EQ(metaops::firstChild(context.findAttr("OUTPUTDATA")), nullptr);
  }
  // A context on no node must tolerate the same calls. Unlike the empty context above, it has no
  // valid custom data to offer.
  const mDllIfaceExecuteIOC none;
  none.setOutputData(nullptr, 0);
  EXPECT_EQ(none.getInputData(), nullptr);
  EXPECT_FALSE(none.getCustomData().isValidObj());
}
