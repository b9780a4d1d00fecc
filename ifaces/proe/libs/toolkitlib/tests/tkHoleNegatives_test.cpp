// The negative parts of a sub-assembly read from the attribute slots (the scripted seam answering
// the slot reads, its record naming the slots asked) or from the neutral description
// (data/hole/negatives.psx), as the host's "NegativePartMode" says.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "proe/tkHole.h"
#include "proe/tkseamScript.h"
#include "tkfeatQueriesSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

using namespace tkproetest;

// Drives ReadNegativeParts and ExtractDrillingFeatureFromPart and checks the parts, positions and
// return codes they give. A case writes a host script with its option lines, starts the host on
// it, then reads a sub-assembly parsed from text and looks at what the seam recorded. The mode
// comes from the running host, so startHost has to come before the read; the drilling test needs
// no host. The seam's answers and record are static and outlive a test, so they are reset around
// each one.
class tkHoleNegatives : public queriesFixture {
 protected:
  void SetUp() override {
    queriesFixture::SetUp();
    tkseamScript::reset();
  }
  void TearDown() override {
    // The drilling test never starts the host and the description test has already stopped it, so
    // both calls also run here on a host that is not running.
    host_.stop();
    host_.unloadModules();
    tkseamScript::reset();
    queriesFixture::TearDown();
  }
  // The host with the option lines of the case (none: the option unset).
  void startHost(const std::string& options) {
    // The script holds the document object first and the option lines after it; an empty options
    // string leaves the document alone.
    const std::string script = root_ + "host.psx";
    std::ofstream(script) << "OBJECT( NAME(\"document\") INTERFACE(\"prxMetaBaseI\") )\n" << options << "\n";
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  // The slot keys the seam was asked for, in order.
  static std::vector<std::string> keysAsked() {
    std::vector<std::string> keys;
    for (metaTreePtrT call = metaops::firstChild(tkseamScript::calls()); call;
         call = metaops::nextSibling(call)) {
      const metaTreePtrT key = metaObjectC(call, false).findAttr(mzComStringC("key"));
      std::string text;
      // A recorded call without a key text is passed over, so the list can be shorter than the
      // record but keeps its order.
      if (key && metaops::stringTextInto(metaops::firstChild(key), text)) keys.push_back(text);
    }
    return keys;
  }
  // An invalid part becomes "-" instead of being dropped, so an entry's index here stays its index
  // in parts.
  static std::vector<std::string> names(const pageMemC<m3dPartC, 8>& parts) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < parts.count(); ++i)
      out.push_back(parts[i].isValidObj()
                        ? metaops::utf8(parts[i].getName(metaObjectVirtualDataBaseC::ATTRVALUEREF))
                        : std::string("-"));
    return out;
  }
  zentrovaHostC host_;
};

TEST_F(tkHoleNegatives, AttributeSlotsAreReadUpToTheFirstMissingPair) {
  struct caseS {
    const char* label;
    int answered;  // slot reads that succeed before the first that fails
    size_t parts;
    std::vector<std::string> asked;
  };
  const caseS cases[] = {
      // NegPart_0, NegTrans_0 and NegPart_1, no NegTrans_1: one part.
      {"one pair and a half", 3, 1, {"NegPart_0", "NegTrans_0", "NegPart_1", "NegTrans_1"}},
      // No slot at index 0 (whatever index 1 holds): none.
      {"nothing at index 0", 0, 0, {"NegPart_0"}},
  };
  // Mode "0" selects the slots. The same sub-assembly yields bolt and pin when its description is
  // read, so the counts of 1 and 0 expected here can only come from the slots.
  startHost(R"(OPTION( SECTION("INTERFACE") KEY("NegativePartMode") VALUE("0") ))");
  ProMdl model = open("block", PRO_MDL_PART);
  // The file's text is wrapped in DOCS( ) so that the sub-assembly is the first child of a parsed
  // root. The wrapper sub points into that tree, so document has to stay alive as long as sub is
  // used.
  const metaObjectC document =
      metaObjectC::createFromString(mzComStringC(("DOCS( " +
                                                  [] {
                                                    std::ifstream in(testData + "hole/negatives.psx");
                                                    return std::string(std::istreambuf_iterator<char>(in),
                                                                       std::istreambuf_iterator<char>());
                                                  }() +
                                                  " )")
                                                     .c_str()),
                                    true, 0);
  const m3dAsmC sub(metaops::firstChild(document.getThis()), false);
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    // Without the reset the keys of the previous case would stand in front of this one's in the
    // record.
    tkseamScript::reset();
    // With 3 answers the reads of NegPart_0, NegTrans_0 and NegPart_1 succeed and NegTrans_1
    // fails; with 0 the loop adds nothing and the very first read fails.
    for (int k = 0; k < c.answered; ++k) tkseamScript::answer("ReadExternalParameter", PRO_TK_NO_ERROR);
    pageMemC<m3dPartC, 8> parts;
    pageMemC<matrixC4x4<double>, 8> positions;
    // A missing slot ends the list and is no error, so the result is 0 even when nothing was
    // found.
    EXPECT_EQ(ReadNegativeParts(model, sub, parts, positions), 0);
    EXPECT_EQ(parts.count(), c.parts);
    // The two lists stay parallel: NegPart_1 was read, but without its NegTrans_1 it adds neither
    // a part nor a position.
    EXPECT_EQ(positions.count(), c.parts);
    EXPECT_EQ(keysAsked(), c.asked);
  }
}

TEST_F(tkHoleNegatives, OtherModesReadTheNeutralDescription) {
  // The option unset, a value that is no number and "1" all lead to the description; of the values
  // tried in these tests only "0" leads to the slots.
  for (const char* options : {"", R"(OPTION( SECTION("INTERFACE") KEY("NegativePartMode") VALUE("x") ))",
                              R"(OPTION( SECTION("INTERFACE") KEY("NegativePartMode") VALUE("1") ))"}) {
    SCOPED_TRACE(options);
    startHost(options);
    std::ifstream in(testData + "hole/negatives.psx");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const metaObjectC document =
        metaObjectC::createFromString(mzComStringC(("DOCS( " + text + " )").c_str()), true, 0);
    const m3dAsmC sub(metaops::firstChild(document.getThis()), false);
    pageMemC<m3dPartC, 8> parts;
    pageMemC<matrixC4x4<double>, 8> positions;
    // The model is null because this path gets everything from sub.
    EXPECT_EQ(ReadNegativeParts(nullptr, sub, parts, positions), 0);
    EXPECT_EQ(names(parts), (std::vector<std::string>{"bolt", "pin"}));
    ASSERT_EQ(positions.count(), 2u);
    EXPECT_EQ(positions[1].getTranslation(), (vectorC3d<double>{7, 8, 9}));
    // An empty record shows that no slot was even tried before the description was read.
    EXPECT_EQ(metaops::firstChild(tkseamScript::calls()), nullptr);
    // The next pass starts the host again with other options, so this one has to be stopped and
    // its modules unloaded first.
    host_.stop();
    host_.unloadModules();
  }
}

TEST_F(tkHoleNegatives, ThePartsDrilling) {
  // The sketch in front and the second drilling show that the items are searched by type and that
  // the first drilling, D1, wins.
  const metaObjectC withDrilling =
      metaObjectC::createFromString(mzComStringC("PART( NAME(\"n\") ITEMS( SKETCH( NAME(\"S\") ) DRILLING( "
                                                 "NAME(\"D1\") ) DRILLING( NAME(\"D2\") ) ) )"),
                                    true, 0);
  const metaObjectC without = metaObjectC::createFromString(
      mzComStringC("PART( NAME(\"n\") ITEMS( SKETCH( NAME(\"S\") ) ) )"), true, 0);
  m3dFeatDrillingC drilling;
  EXPECT_EQ(ExtractDrillingFeatureFromPart(m3dPartC(withDrilling.getThis(), false), &drilling), 0);
  EXPECT_EQ(metaops::utf8(drilling.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)), "D1");
  // A part with items but no drilling gives -23, a code of its own and not the general -1.
  EXPECT_EQ(ExtractDrillingFeatureFromPart(m3dPartC(without.getThis(), false), &drilling), -23);
}

}  // namespace
