// Plug-in descriptions: the add functions, the setters and the find-or-create reads.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "dllifaceTestSupport.h"

namespace {

// Used by both ways of building the description, since their trees are compared with the same
// file.
const char* const kDate = "Dec 19 2026:07:30:00";

// The description of description.psx through the add functions.
void addPairs(const mDllInterfaceC& root) {
  // Each input call returns its pair, and the outputs are added to that pair, so an output belongs
  // to the input it was called on.
  root.setInfo("testout", "1.0", "Test export", kDate);
  mIoPairC file = root.addFileInput("U3DFILE", "3DNATIVE", "u3d", "u3d.bmp", "U3D file");
  // VERSIONS and VERSIONSDESC are two lists that go together by position: "AP203" with "Edition
  // 1", "AP214" with "Edition 2". An entry added to one list alone would shift the descriptions.
  mOutFormatItemC step = file.addFileOutput("STEPFILE", "3DNATIVE", "stp", "stp.bmp", "STEP file");
  (void)step.getVersions().addStrItem("AP203");
  (void)step.getVersionsDesc().addStrItem("Edition 1");
  (void)step.getVersions().addStrItem("AP214");
  (void)step.getVersionsDesc().addStrItem("Edition 2");
  (void)file.addMetaOutput("META3DV2", "3DNATIVE", "ps3", "meta.bmp", "Neutral 3D");
  mIoPairC native = root.addNativeInput("ASM3D", "3DNATIVE", "", "asm.bmp", "Catalog assembly");
  // The add function has no argument for the hide flag, so it is set on the format that the call
  // returns.
  native.addCadOutput("METANATIVE", "3DNATIVE", "prt", "cad.bmp", "CAD part").setHideInGui(1);
}

// The same format fields one setter at a time, in the order of the add functions.
template <class FormatT>
void fill(const FormatT& format, const char* name, const char* ext, const char* bmp, const char* desc) {
  // Serves input and output formats alike, as both have these setters. For inputs the name has
  // been set before, and setting it again writes the same value.
  format.setName(name);
  format.setGroup("3DNATIVE");
  format.setFileExtension(ext);
  format.setToolbarBmp(bmp);
  format.setDesc(desc);
}

void setPairs(const mDllInterfaceC& root) {
  mDllIfaceInfoC info = root.getInfo();
  info.setName("testout");
  info.setVersion("1.0");
  info.setDesc("Test export");
  info.setDate(kDate);

  const mIoPairsC pairs = root.getIoPairs();
  mIoPairC file = pairs.addItem();
  mInFormatItemC in = file.getInParam();
  in.setName("U3DFILE");
  // The mode numbers can be read off against addPairs: 0 goes with the file functions, 1 with
  // addCadOutput, 2 with addMetaOutput and 3 with addNativeInput. Inputs get the mode right after
  // the name, outputs after all the fields of fill.
  in.setInputMode(0);
  fill(in, "U3DFILE", "u3d", "u3d.bmp", "U3D file");
  mOutFormatItemC step = file.getOutParams().addItem();
  fill(step, "STEPFILE", "stp", "stp.bmp", "STEP file");
  step.setOutputMode(0);
  pageMemC<mzComStringC, 8> versions;
  EXPECT_TRUE(versions.add("AP203"));
  EXPECT_TRUE(versions.add("AP214"));
  // Sets both versions at once from a list, where addPairs appends them one by one; the resulting
  // trees have to be the same.
  step.getVersions().setItems(versions);
  (void)step.getVersionsDesc().addStrItem("Edition 1");
  (void)step.getVersionsDesc().addStrItem("Edition 2");
  mOutFormatItemC meta = file.getOutParams().addItem();
  fill(meta, "META3DV2", "ps3", "meta.bmp", "Neutral 3D");
  meta.setOutputMode(2);

  mIoPairC native = pairs.addItem();
  in = native.getInParam();
  in.setName("ASM3D");
  in.setInputMode(3);
  fill(in, "ASM3D", "", "asm.bmp", "Catalog assembly");
  mOutFormatItemC cad = native.getOutParams().addItem();
  fill(cad, "METANATIVE", "prt", "cad.bmp", "CAD part");
  cad.setOutputMode(1);
  cad.setHideInGui(1);
}

}  // namespace

// Both trees are compared with the same root, so they also equal each other. The counts in between
// check reading the lists back: two pairs, the first with two outputs.
TEST(mDllInterfaceC, AddFunctionsAndSettersBuildTheSameDescription) {
  dllifaceFileC expected("description.psx");
  mDllInterfaceC added = mDllInterfaceC::create(1);
  addPairs(added);
  EXPECT_TRUE(sameTree(added, expected.root()));
  EXPECT_EQ(added.getIoPairs().countItems(), 2);
  EXPECT_EQ(added.getIoPairs().getItem(0).getOutParams().countItems(), 2);

  mDllInterfaceC stepwise = mDllInterfaceC::create(1);
  setPairs(stepwise);
  EXPECT_TRUE(sameTree(stepwise, expected.root()));
}

// With 0 the object does not release its tree when the block ends. The root has to be fetched
// before that, is still live afterwards, and is then the test's own to release.
TEST(mDllInterfaceC, CreateWithoutOwnershipHandsTheRootOn) {
  metaTreePtrT root = nullptr;
  {
    mDllInterfaceC handed = mDllInterfaceC::create(0);
    root = handed.getThis();
    EXPECT_TRUE(handed.isValidClass("DLLIFACE"));
  }
  EXPECT_TRUE(isLive(root));
  metaops::release(root);
}

// Small trees built from an empty root, each against the OUT of its case in builds.psx.
TEST(mDllInterfaceC, BuildCases) {
  metaFixtureC fixture(dllifaceCases("builds.psx"));
  // name is also the key of the case in builds.psx. The lambdas capture nothing, so a plain
  // function pointer can hold them.
  struct caseS {
    const char* name;
    void (*build)(const mDllInterfaceC&);
  };
  const caseS cases[] = {
      {"FILE_INPUT", [](const mDllInterfaceC& r) { (void)r.addFileInput("U3DFILE", "", "", "", ""); }},
      {"META_INPUT", [](const mDllInterfaceC& r) { (void)r.addMetaInput("M", "G", "", "", ""); }},
      {"SETINFO_TWICE",
       [](const mDllInterfaceC& r) {
         (void)r.setInfo("a", "b", "c", "d");
         (void)r.setInfo("e", "f", "g", "h");
       }},
      {"GETINFO", [](const mDllInterfaceC& r) { (void)r.getInfo(); }},
      {"SAME_NAME_TWICE",
       [](const mDllInterfaceC& r) {
         mIoPairC pair = r.getIoPairs().addItem();
         (void)pair.addNativeOutput("MESH", "", "", "", "");
         (void)pair.addNativeOutput("MESH", "", "", "", "");
       }},
      {"VERSIONS_ONLY",
       [](const mDllInterfaceC& r) {
         // VERSIONSDESC is not asked for here, so just the one list is filled.
         mOutFormatItemC out = r.getIoPairs().addItem().getOutParams().addItem();
         (void)out.getVersions().addStrItem("v1");
         (void)out.getVersions().addStrItem("v2");
       }},
      {"OTHER_KIND_KEPT",
       [](const mDllInterfaceC& r) {
         mOutFormatItemC out = r.getIoPairs().addItem().getOutParams().addItem();
         out.setOutputMode(1);
         out.setName("X");
         // Puts a text where setOutputMode(1) had put a number. The following setOutputMode(2)
         // thus meets a value of another kind, which by the name of the case is to be kept.
         metaObjStrC(out.getSafeAttr("OUTMODE"), false).set("text");
         out.setOutputMode(2);
       }},
  };
  for (const caseS& c : cases) {
    mDllInterfaceC root = mDllInterfaceC::create(1);
    c.build(root);
    EXPECT_TRUE(sameTree(root, fixture.expected(c.name))) << c.name;
  }
}

// One missing node is carried through the whole chain: the root gives an invalid pair, the pair
// gives an invalid output, and a missing list counts 0 items.
TEST(mDllInterfaceC, ViewsWithoutNodeChangeNothing) {
  const mDllInterfaceC none;
  EXPECT_FALSE(none.getInfo().isValidObj());
  EXPECT_FALSE(none.setInfo("a", "b", "c", "d").isValidObj());
  mIoPairC pair = none.addFileInput("U3DFILE", "", "", "", "");
  EXPECT_FALSE(pair.isValidObj());
  EXPECT_FALSE(pair.addCadOutput("X", "", "", "", "").isValidObj());
  EXPECT_FALSE(pair.getOutParams().isValidObj());
  EXPECT_EQ(none.getIoPairs().countItems(), 0);
  EXPECT_FALSE(mOutFormatItemC().getVersions().isValidObj());
}

// Reads of missing children append them empty; VERSIONSDESC only where it was asked for.
TEST(mDllInterfaceC, ReadingAppendsWhatWasRead) {
  dllifaceFileC file("read.psx");
  dllifaceFileC expected("read-after.psx");
  // A view without ownership: file keeps the tree, and whatever the reads append lands there,
  // where the last comparison finds it.
  const mDllInterfaceC root(file.root(), false);
  (void)root.getInfo();
  const mIoPairC pair = root.getIoPairs().getItem(0);
  EXPECT_EQ(pair.getOutParams().getItem(0).getVersions().countItems(), 1);
  // Asking the second output for its descriptions gives an empty list. The first output was not
  // asked, and the hasAttr test below, which itself appends nothing, shows that it got none.
  EXPECT_EQ(pair.getOutParams().getItem(1).getVersionsDesc().countItems(), 0);
  EXPECT_FALSE(pair.getOutParams().getItem(0).hasAttr("VERSIONSDESC"));

  // read.psx holds three trees side by side: the description and two option pages, reached as next
  // siblings.
  const mDllIfaceOptionPageC bare(metaops::nextSibling(file.root()), false);
  const mDllIfaceOptionPageC noIds(metaops::nextSibling(bare.getThis()), false);
  EXPECT_FALSE(bare.getOption("x").isValidObj());
  EXPECT_FALSE(noIds.getOption("x").isValidObj());
  // Compares the whole chain and not just the first tree, so that changes to the two pages count
  // as well.
  EXPECT_TRUE(sameChain(file.root(), expected.root()));
}
