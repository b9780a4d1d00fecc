// The host's own objects: the configuration file, the contexts and configurations of its
// services, the script manager's module collection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "hostTestSupport.h"

namespace {

// Exercises objects the host itself supplies: a configuration file, contexts and configurations
// handed out by services, and the defaults a script can withhold. Calls go by name through
// mzIDispatchC, with listOf building the arguments; they give back either the answer or, with a
// result variable passed, the status. Contexts and configurations carry state, so the order of
// calls on them is part of what is checked. After a refused call the last error text names the
// object and the reason.
class hostOwnObjectsTest : public hostSimulationTest {};

// Lets a call spell out its arguments in place; they keep the order in which they are written.
mzComVariantArrayC listOf(std::initializer_list<mzComVariantC> values) {
  mzComVariantArrayC list;
  for (const mzComVariantC& value : values) list.append(value);
  return list;
}

TEST_F(hostOwnObjectsTest, TheConfigurationFileObjectKeepsARealFile) {
  startWith("signals.psx");
  const std::filesystem::path folder = std::filesystem::path(QUIL_TEST_BIN_DIR) / "hostconfig";
  // Clears what an earlier run left: a remaining x.cfg would make the first LoadConfig succeed.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "x.cfg").string();
  mzIDispatchC config = mzIDispatchC::createObject("zkttools.config");
  ASSERT_TRUE(config.isValid());
  // Gives back the member's answer, not the status of the call. For the yes-or-no members used
  // here 1 is success and 0 is failure.
  const auto call = [&](const char* member, const mzComVariantArrayC& arguments) {
    return config.invoke(mzComStringC(member), arguments);
  };
  EXPECT_EQ(call("SetConfigName", listOf({mzComVariantC(path.c_str())})).toInt(), 1);
  EXPECT_EQ(call("LoadConfig", {}).toInt(), 0);  // no file yet
  EXPECT_EQ(call("EntryExists", listOf({mzComVariantC("S"), mzComVariantC("k")})).toInt(), 0);
  // A missing entry reads as empty text, the same as an entry without a value, so EntryExists is
  // what tells them apart.
  EXPECT_EQ(call("GetEntry", listOf({mzComVariantC("S"), mzComVariantC("k")})).toString().toStdString(), "");
  // A value of non-Latin text is written as UTF-8.
  const mzComStringC euro(L"5 \u20AC");
  // The blanks around the section name are dropped: " S " is stored as [S] in the file checked
  // below.
  EXPECT_EQ(call("AddEntry", listOf({mzComVariantC(" S "), mzComVariantC("k"), mzComVariantC(euro)})).toInt(),
            1);
  EXPECT_EQ(call("SaveConfig", {}).toInt(), 1);
  // Opened as binary so that the bytes are compared as they stand, including the bare line feeds.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "[S]\nk=5 \xE2\x82\xAC\n");
  // Read back by a new object, keys and sections in any case.
  mzIDispatchC other = mzIDispatchC::createObject("zkttools.config");
  EXPECT_EQ(other.invoke(mzComStringC("SetConfigName"), listOf({mzComVariantC(path.c_str())})).toInt(), 1);
  EXPECT_EQ(other.invoke(mzComStringC("LoadConfig"), {}).toInt(), 1);
  EXPECT_EQ(
      other.invoke(mzComStringC("EntryExists"), listOf({mzComVariantC("s"), mzComVariantC("K")})).toInt(), 1);
  EXPECT_EQ(other.invoke(mzComStringC("GetEntry"), listOf({mzComVariantC("s"), mzComVariantC("K")}))
                .toString()
                .toUtf16(),
            euro.toUtf16());
  // A file in a folder that does not exist is not written, and nothing is left behind.
  const std::string lost = (folder / "missing" / "y.cfg").string();
  // Setting the name does not touch the disk, so a path that cannot be written is accepted here
  // and fails at SaveConfig.
  EXPECT_EQ(other.invoke(mzComStringC("SetConfigName"), listOf({mzComVariantC(lost.c_str())})).toInt(), 1);
  EXPECT_EQ(other.invoke(mzComStringC("SaveConfig"), {}).toInt(), 0);
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files += entry.is_regular_file();
  // The one file is x.cfg. The count goes through subfolders, so a stray temporary file would show
  // up as well.
  EXPECT_EQ(files, 1u);
  // The member table is checked as every host object's.
  mzComVariantC result;
  mzComStringC text;
  EXPECT_EQ(config.invoke(mzComStringC("AddEntry"), listOf({mzComVariantC("S")}), result),
            hostBadArgumentCount);
  // Read right after the refused call, before another failure can put its own text in place.
  EXPECT_TRUE(mzComGetLastErrorText(text));
  EXPECT_EQ(text.toStdString(), "\nzkttools.config\nmember 'AddEntry' takes 3 arguments, not 1");
  EXPECT_EQ(config.getProperty(mzComStringC("LoadConfig"), result), hostWrongCallKind);
  EXPECT_TRUE(mzComGetLastErrorText(text));
  EXPECT_EQ(text.toStdString(), "\nzkttools.config\nmember 'LoadConfig' is no readable property");
  EXPECT_EQ(config.invoke(mzComStringC("Remove"), {}, result), hostUnknownMember);
}

TEST_F(hostOwnObjectsTest, ContextsAndConfigurationsRefuseCallsOutOfOrder) {
  startWith("signals.psx");
  mzIDispatchC contexts = mzIDispatchC::getActiveObject("iface.contextservice", 0);
  mzIDispatchC context = contexts.invoke(mzComStringC("CreateContext")).toDispatch();
  ASSERT_TRUE(context.isValid());
  // The first context is still held, so the new one cannot reuse its address and unequal pointers
  // mean two objects.
  EXPECT_NE(contexts.invoke(mzComStringC("CreateContext")).toDispatch().iface(), context.iface());
  mzComVariantC result;
  EXPECT_EQ(context.invoke(mzComStringC("Deactivate"), {}, result), hostOutOfOrder);
  EXPECT_EQ(context.invoke(mzComStringC("activate"), {}, result), 0u);
  // Activations are counted: two calls bring the count to 2, and the Deactivate below takes it
  // back to 1. With none outstanding, Deactivate is refused, as above.
  EXPECT_EQ(context.invoke(mzComStringC("Activate"), {}, result), 0u);
  EXPECT_EQ(result.toInt(), 2);
  EXPECT_EQ(context.invoke(mzComStringC("Deactivate"), {}, result), 0u);
  EXPECT_EQ(result.toInt(), 1);
  mzIDispatchC configs = mzIDispatchC::getActiveObject("iface.configservice", 0);
  mzIDispatchC config = configs.invoke(mzComStringC("GetConfig")).toDispatch();
  ASSERT_TRUE(config.isValid());
  const mzComVariantArrayC where = listOf({mzComVariantC("Placement"), mzComVariantC("PL_DisplayDialog")});
  // The same arguments are refused before Open and accepted after it, so the refusal is due to the
  // state alone.
  EXPECT_EQ(config.invoke(mzComStringC("GetGlobalOption"), where, result), hostOutOfOrder);
  mzComStringC text;
  EXPECT_TRUE(mzComGetLastErrorText(text));
  EXPECT_EQ(text.toStdString(), "\nconfiguration\nthe configuration is not open");
  EXPECT_EQ(config.invoke(mzComStringC("Open"), {}, result), 0u);
  // An option the script does not give is no error: the status is 0 and the result empty.
  EXPECT_EQ(config.invoke(mzComStringC("GetGlobalOption"), where, result), 0u);
  EXPECT_TRUE(result.isEmpty());  // the script gives no options
}

}  // namespace

namespace {

// Names in the script withhold running services and creatable classes alike, so both ways of
// getting an object are tried.
TEST_F(hostOwnObjectsTest, AScriptLeavesOutTheDefaultsItNamesAbsentAndKeepsTheOthers) {
  startWith("absent.psx");
  for (const char* name : {"iface.menuservice", "iface.contextservice"})
    EXPECT_FALSE(mzIDispatchC::getActiveObject(name, 0).isValid()) << name;
  EXPECT_FALSE(mzIDispatchC::createObject("scripting.dictionary").isValid());
  for (const char* name : {"iface.commservice", "iface.configservice", "iface.xchgservice"})
    EXPECT_TRUE(mzIDispatchC::getActiveObject(name, 0).isValid()) << name;
  EXPECT_TRUE(mzIDispatchC::createObject("zkttools.config").isValid());
  hostScriptS script;
  std::string error;
  EXPECT_FALSE(parseHostScript(store(), "ABSENT(1)", script, error));
  EXPECT_EQ(error, "ABSENT: ABSENT needs one string");
}

}  // namespace
