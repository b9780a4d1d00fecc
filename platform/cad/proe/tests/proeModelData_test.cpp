// The Pro/TOOLKIT stand-in's configuration options, default layers, layers and external data:
// kept in session, written into model files and read back, and refused where a call or a file
// breaks their rules.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitData.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;
using proetest::sameTrees;

// Drives the configuration, layer and external data calls against a scratch copy of the modeldata
// files. SetUp resets the session, copies the files into a fresh directory and makes it the
// working directory, so models are retrieved by bare name and a save writes its new version there,
// not into the source data. The state under test lives in the session behind quilProeControl();
// the fixture keeps the path alone. A reset in the middle of a test therefore stands for a new
// session, after which the directory must be set and the model retrieved again before its data can
// be read from file.
class proeModelData : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-data-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // dir_ can be taken from it only after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const auto& entry : fs::directory_iterator(data + "modeldata"))
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    // With an error_code remove_all reports a failure instead of throwing, so cleaning up cannot
    // fail a test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_F(proeModelData, OptionsAreSetByNameInAnyCaseWithinTheirBuffers) {
  ProLine value{};
  EXPECT_EQ(ProConfigoptGet(u"display", value), PRO_TK_NOT_EXIST) << "never set";
  EXPECT_EQ(ProConfigoptSet(u"display", u"shade"), PRO_TK_NO_ERROR);
  // This replaces the value set as "display" rather than adding a second option: the read as
  // "Display" gives "wire".
  EXPECT_EQ(ProConfigoptSet(u"DISPLAY", u"wire"), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProConfigoptGet(u"Display", value), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(value), "wire");
  EXPECT_EQ(ProConfigoptSet(u"display", u""), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProConfigoptGet(u"display", value), PRO_TK_NO_ERROR) << "an empty value is a value";
  EXPECT_EQ(narrow(value), "");
  // The lengths sit on the limits: a name of 32 characters and a value of 81 are refused, while a
  // value of 80 is kept and read back whole, with its terminator as the 81st unit.
  const std::u16string name32(32, u'n'), value81(81, u'v'), value80(80, u'v');
  EXPECT_EQ(ProConfigoptSet(name32.c_str(), u"1"), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProConfigoptSet(u"", u"1"), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProConfigoptSet(u"long", value81.c_str()), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProConfigoptSet(u"long", value80.c_str()), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProConfigoptGet(u"long", value), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(value), std::string(80, 'v'));
  EXPECT_EQ(ProConfigoptGet(u"long", nullptr), PRO_TK_BAD_INPUTS);
  quilProeControl()->reset();
  EXPECT_EQ(ProConfigoptGet(u"long", value), PRO_TK_NOT_EXIST) << "a fresh session has no options";
}

TEST_F(proeModelData, DefaultLayersAreTheTypesEverSet) {
  ProName name{};
  EXPECT_EQ(ProLayerDefLayerGet(0, name), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProLayerDefLayerSet(0, u"DATUMS"), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProLayerDefLayerSet(1, u"AXES"), PRO_TK_NO_ERROR);
  // Emptying type 1 keeps its entry, so the read below answers with an empty name and not with
  // PRO_TK_E_NOT_FOUND.
  EXPECT_EQ(ProLayerDefLayerSet(1, u""), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProLayerDefLayerGet(0, name), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(name), "DATUMS");
  ASSERT_EQ(ProLayerDefLayerGet(1, name), PRO_TK_NO_ERROR) << "an emptied type stays";
  EXPECT_EQ(narrow(name), "");
  // Types 0 and 1 were set, so 2 is the first one not found. A negative type is a bad input
  // instead, which keeps the two answers apart for a caller counting up from 0.
  EXPECT_EQ(ProLayerDefLayerGet(2, name), PRO_TK_E_NOT_FOUND) << "after the last";
  EXPECT_EQ(ProLayerDefLayerGet(-1, name), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProLayerDefLayerSet(-1, u"X"), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProLayerDefLayerSet(3, std::u16string(32, u'x').c_str()), PRO_TK_BAD_INPUTS);
}

TEST_F(proeModelData, LayersAndExternalDataAreSavedWithTheModelAndReadBack) {
  ProMdl model = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"layered", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
  ProLayer layer{};
  EXPECT_EQ(ProMdlLayerGet(model, u"missing", &layer), PRO_TK_E_NOT_FOUND);
  ASSERT_EQ(ProMdlLayerGet(model, u"temp_axes", &layer), PRO_TK_NO_ERROR) << "any case";
  EXPECT_EQ(layer.type, PRO_LAYER);
  EXPECT_EQ(layer.id, 2);
  // Item 12 comes twice and the repeated add also succeeds; what the layer then holds is settled
  // by the comparison of the saved file below.
  for (const int id : {12, 13, 12}) {
    ProLayerItem item{};
    ASSERT_EQ(ProLayerItemInit(3, id, model, &item), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProLayerItemAdd(&layer, &item), PRO_TK_NO_ERROR);
  }
  EXPECT_EQ(ProLayerDisplaystatusSave(model), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProLayerDisplaystatusSave(nullptr), PRO_TK_BAD_INPUTS);

  ProExtdataClass owner{};
  ProExtdataSlot slot{}, empty{};
  EXPECT_EQ(ProExtdataInit(model), PRO_TK_NO_ERROR);
  // owner is still zeroed here, so its model is null; the class has to be registered before a slot
  // can be created in it.
  EXPECT_EQ(ProExtdataSlotCreate(&owner, u"GENERAL", &slot), PRO_TK_BAD_INPUTS) << "no model in the record";
  ASSERT_EQ(ProExtdataClassRegister(model, u"QUIL", &owner), PRO_TK_NO_ERROR);
  ProExtdataClass again{};
  // A refused registration leaves its output alone: again was zeroed, so its model is still null
  // afterwards.
  EXPECT_EQ(ProExtdataClassRegister(model, u"QUIL", &again), PRO_TK_BAD_INPUTS) << "the class exists";
  EXPECT_EQ(again.p_model, nullptr) << "unfilled";
  ASSERT_EQ(ProExtdataSlotCreate(&owner, u"GENERAL", &slot), PRO_TK_NO_ERROR);
  EXPECT_EQ(slot.slot_id, 1);
  EXPECT_EQ(ProExtdataSlotCreate(&owner, u"GENERAL", &empty), PRO_TK_BAD_INPUTS) << "the slot exists";
  ASSERT_EQ(ProExtdataSlotCreate(&owner, u"EMPTY", &empty), PRO_TK_NO_ERROR);
  // This record names a real model but a class that was not registered in it, which is answered as
  // not found rather than as bad input. The refused call must leave empty as it is, since the
  // write of no bytes below still uses it for the EMPTY slot.
  ProExtdataClass unregistered{model, u"OTHER"};
  EXPECT_EQ(ProExtdataSlotCreate(&unregistered, u"GENERAL", &empty), PRO_TK_E_NOT_FOUND);

  // The zero in front and the 0xff at the end show that the size rules, not a terminator: data
  // handled as a C string would end before its first byte.
  const char bytes[] = {0, 'Q', static_cast<char>(0xff)};
  // Each of these four writes has one wrong argument: the key, the stream type, the size, or null
  // data with a size of 3.
  EXPECT_EQ(ProExtdataSlotWrite(&slot, KEY_BY_NAME + 1, PRO_STREAM_TYPE, 3, bytes), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProExtdataSlotWrite(&slot, KEY_BY_NAME, PRO_STREAM_TYPE + 1, 3, bytes), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProExtdataSlotWrite(&slot, KEY_BY_NAME, PRO_STREAM_TYPE, -1, bytes), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProExtdataSlotWrite(&slot, KEY_BY_NAME, PRO_STREAM_TYPE, 3, nullptr), PRO_TK_BAD_INPUTS);
  ASSERT_EQ(ProExtdataSlotWrite(&slot, KEY_BY_NAME, PRO_STREAM_TYPE, 3, bytes), PRO_TK_NO_ERROR);
  // Null data is accepted with size 0, though it was refused with size 3 above.
  ASSERT_EQ(ProExtdataSlotWrite(&empty, KEY_BY_NAME, PRO_STREAM_TYPE, 0, nullptr), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(model), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "layered.prt.2").string(), data + "modeldata/layered.expected"));

  // A new session reads them from the file, with slot records made by hand.
  quilProeControl()->reset();
  // The reset also ended the old session's directory and models, so both are set up again and the
  // old model pointer is overwritten before it is used.
  ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"layered", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlLayerGet(model, u"TEMP_AXES", &layer), PRO_TK_NO_ERROR);
  // The slot id is 0 here although the slot was created with id 1, so the read has to find the
  // slot by its class and slot names.
  ProExtdataSlot made{{model, u"QUIL"}, u"GENERAL", 0};
  ProExtdataType type = 0;
  int size = -1;
  void* read = nullptr;
  ASSERT_EQ(ProExtdataSlotRead(&made, KEY_BY_NAME, &type, &size, &read), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, PRO_STREAM_TYPE);
  ASSERT_EQ(size, 3);
  // Both strings are built with a length of 3, so the comparison runs past the leading zero byte.
  EXPECT_EQ(std::string(static_cast<const char*>(read), 3), std::string(bytes, 3));
  EXPECT_EQ(ProExtdataFree(&read), PRO_TK_NO_ERROR);
  // The free clears the caller's pointer, which is why the second free below is refused instead of
  // releasing the block twice.
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(ProExtdataFree(&read), PRO_TK_BAD_INPUTS);
  // Six units are the five letters and the terminator. Without the terminator, EMPTY copied over
  // GENERAL would read EMPTYAL.
  std::char_traits<char16_t>::copy(made.slot_name, u"EMPTY", 6);
  ASSERT_EQ(ProExtdataSlotRead(&made, KEY_BY_NAME, &type, &size, &read), PRO_TK_NO_ERROR);
  EXPECT_EQ(size, 0);
  EXPECT_NE(read, nullptr) << "a block also for no bytes";
  EXPECT_EQ(ProExtdataFree(&read), PRO_TK_NO_ERROR);
  std::char_traits<char16_t>::copy(made.slot_name, u"NONE", 5);
  EXPECT_EQ(ProExtdataSlotRead(&made, KEY_BY_NAME, &type, &size, &read), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProExtdataSlotRead(&made, KEY_BY_NAME, &type, &size, nullptr), PRO_TK_BAD_INPUTS);
}

TEST_F(proeModelData, AnItemOfAnotherModelOrAForeignLayerIsRefused) {
  ProMdl model = nullptr, other = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"layered", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlCopy(model, u"copy", &other), PRO_TK_NO_ERROR);
  ProLayer layer{};
  ASSERT_EQ(ProMdlLayerGet(model, u"DATUMS", &layer), PRO_TK_NO_ERROR);
  ProLayerItem item{};
  // The item has an ordinary type and id; it differs from an acceptable one in the model it was
  // made for.
  ASSERT_EQ(ProLayerItemInit(3, 7, other, &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProLayerItemAdd(&layer, &item), PRO_TK_BAD_INPUTS);
  ProLayer made{PRO_LAYER, 3, model};
  // The item is made again for the right model, so the refusal below can come only from the layer
  // id 3.
  ASSERT_EQ(ProLayerItemInit(3, 7, model, &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProLayerItemAdd(&made, &item), PRO_TK_BAD_INPUTS) << "the model has two layers";
  EXPECT_EQ(ProLayerItemAdd(nullptr, &item), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProLayerItemInit(3, 7, nullptr, &item), PRO_TK_BAD_INPUTS);
}

TEST_F(proeModelData, BrokenLayersAndExternalDataAreRefusedWithTheirElement) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"layers-unknown", "LAYERS: unknown element SHEET"},
      {"item-without-id", "ITEM: ID is missing"},
      {"odd-data", "SLOT: DATA holds pairs of hexadecimal digits"},
      {"integer-slot", "SLOT: TYPE holds the stream type 4"},
      {"two-classes", "CLASS: two classes are named QUIL"},
      {"layers-after-extdata", "PROEMODEL: unknown element LAYERS"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    ProMdl model = nullptr;
    // A failed EXPECT lets the loop go on to the line that ends the stderr capture; an ASSERT
    // would return with the capture still open.
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(c.name).c_str(), PRO_MDL_PART, &model), PRO_TK_BAD_FILE)
        << c.name;
    const std::string message = ::testing::internal::GetCapturedStderr();
    // The whole of stderr is compared, so a refused file must print exactly one line: for
    // odd-data, "proe: ", the path of odd-data.prt.1, ": " and the message from the table.
    EXPECT_EQ(message,
              "proe: " + (dir_ / (std::string(c.name) + ".prt.1")).string() + ": " + c.message + "\n");
  }
}

}  // namespace
