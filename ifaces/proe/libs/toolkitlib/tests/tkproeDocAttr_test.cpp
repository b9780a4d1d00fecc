// Document attributes in a model's external data, against the Pro/TOOLKIT stand-in: written, saved
// with the model and read back in a new session; and each way the write or the read fails, with
// the attribute object left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "proe/tkproe.h"
#include "tkproeSessionSupport.h"

namespace {

using namespace tkproetest;

class tkproeDocAttr : public sessionFixture {
 protected:
  void SetUp() override {
    sessionFixture::SetUp();
    std::filesystem::copy_file(testData + "docattr/bracket.prt.1", root_ + "bracket.prt.1");
    ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
  }

  static metaObjectC fixture(const std::string& name) {
    return metaObjectVirtualDataBaseC::createFromFile(
        mzComStringC::fromLocal8Bit((testData + "docattr/" + name).c_str()), true, 0);
  }

  // Writes bytes of that size into the model's attribute slot, as a foreign writer could.
  void storeBytes(const char* bytes, int size) const {
    ProExtdataClass proClass;
    ProExtdataSlot slot;
    ASSERT_EQ(ProExtdataClassRegister(model_, u"QUIL", &proClass), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProExtdataSlotCreate(&proClass, u"GENERAL", &slot), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProExtdataSlotWrite(&slot, KEY_BY_NAME, PRO_STREAM_TYPE, size, bytes), PRO_TK_NO_ERROR);
  }

  ProMdl model_ = nullptr;
};

TEST_F(tkproeDocAttr, AttributesWrittenAndSavedReadBackEqualInANewSession) {
  const metaObjectC written = fixture("attributes.psx");
  ASSERT_TRUE(written.isValidObj());
  int32_t added = -1;
  const std::string addLog = logText([&] { added = addDocumentAttr(model_, written); });
  EXPECT_EQ(addLog, expected("docattr-add.log"));
  EXPECT_EQ(added, 0);
  ASSERT_EQ(ProMdlSave(model_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(proetest::sameTrees(root_ + "bracket.prt.2", testData + "docattr/bracket.prt.2.expected"));
  EXPECT_TRUE(journalIs("docattr-add.journal"));

  fresh();
  ProMdl again = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &again), PRO_TK_NO_ERROR);
  mProDocumentAttrC read;
  int32_t got = -1;
  const std::string getLog = logText([&] { got = getDocumentAttr(again, read); });
  EXPECT_EQ(getLog, expected("docattr-get.log"));
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(read.isEqualTree(written)) << read.toText().toUtf8();
  EXPECT_TRUE(journalIs("docattr-get.journal"));
}

TEST_F(tkproeDocAttr, ARefusedRegistrationOrAFailedWriteAnswersFailure) {
  const metaObjectC written = fixture("attributes.psx");
  // The write fails: the attribute is not stored.
  quilProeControl()->addRule("ProExtdataSlotWrite", 1, PRO_TK_GENERAL_ERROR);
  int32_t added = 0;
  const std::string failing = logText([&] { added = addDocumentAttr(model_, written); });
  EXPECT_EQ(failing, expected("docattr-write-failing.log"));
  EXPECT_EQ(added, -1);
  // The class is there now: a second write is refused at its registration.
  const std::string refused = logText([&] { added = addDocumentAttr(model_, written); });
  EXPECT_EQ(refused, expected("docattr-class-registered.log"));
  EXPECT_EQ(added, -1);
  EXPECT_TRUE(journalIs("docattr-refused.journal"));
}

TEST_F(tkproeDocAttr, AReadWithoutAStoredTreeAnswersFailureAndKeepsTheObject) {
  struct caseS {
    const char* what;
    const char* bytes;  // null: no slot
    int size;
    const char* log;
  };
  const caseS cases[] = {
      {"no slot", nullptr, 0, "docattr-no-slot.log"},
      {"a stored size of 0", "", 0, "docattr-empty-slot.log"},
      {"a text that is no tree", "PARTATTR( (", 12, "docattr-empty-slot.log"},
  };
  for (const caseS& c : cases) {
    fresh();
    ProMdl model = nullptr;
    ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    model_ = model;
    if (c.bytes) storeBytes(c.bytes, c.size);
    const metaObjectC kept = fixture("other.psx");
    mProDocumentAttrC attr(kept, -1);
    int32_t got = 0;
    const std::string log = logText([&] { got = getDocumentAttr(model, attr); });
    EXPECT_EQ(log, expected(c.log)) << c.what;
    EXPECT_EQ(got, -1) << c.what;
    EXPECT_TRUE(attr.isEqualTree(kept)) << c.what << ": " << attr.toText().toUtf8();
  }
}

}  // namespace
