// The simulated host in-process and as a program: scripted answers, the journal, call-backs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "hostTestSupport.h"
#include "quilcore/mzIComAppFramework.h"
#include "zentrova/hostReport.h"
#include "zentrova/prxMetaBaseI.h"
#include "zentrova/zentrovaHost.h"

namespace {

// One call and its expected outcome. In the first test, object is a short key for a handle the
// test holds; in the second, it is the name the object is looked up or created by.
struct callCaseS {
  const char* object;
  const char* member;
  // 'M' method, 'G' property read, 'P' property write (the one argument the value).
  char kind;
  // A bare ARGS stands for no arguments. A property read ignores them and a property write uses
  // the first, so a 'P' case needs at least one.
  const char* arguments;  // ARGS(...) in the neutral-model text
  unsigned status;
  // Read in two ways depending on status: as value text to be parsed when 0 is expected, else as
  // the plain error text, compared character by character.
  const char* result;  // the result's value node; for failures the last error's text
};

// Makes the call of the case on target and checks its status and its result or last error.
void expectCall(hostSimulationC& host, mzIDispatchC& target, const callCaseS& c) {
  // The arguments go from text to node, to hostValueS, to a variant. That lets the tables use the
  // value notation of the scripts, with #E, BOOL, ARRAY and OBJECT.
  mzComVariantArrayC arguments;
  metaTreePtrT args = parse(c.arguments);
  metaTreePtrT item = nullptr;
  // Without children item stays null and the loop does not run, which leaves the argument list
  // empty.
  for ((void)store().getFirstChild(args, &item); item;) {
    hostValueS value;
    std::string error;
    // A fatal check in this helper ends expectCall but not the calling test, so the cases after a
    // bad one still run.
    ASSERT_TRUE(readHostValue(store(), item, value, error)) << error;
    arguments.append(systemValue(host.toVariant(value)));
    metaTreePtrT next = nullptr;
    (void)store().getNextSibling(item, &next);
    item = next;
  }
  (void)store().releaseNode(args);
  // A property write does not touch result, so it stays empty and the 'P' case in the table
  // expects "#E".
  mzComVariantC result;
  unsigned status = 1;
  if (c.kind == 'M') {
    status = target.invoke(mzComStringC(c.member), arguments, result);
  } else if (c.kind == 'G') {
    status = target.getProperty(mzComStringC(c.member), result);
  } else {
    // Reached for a kind other than 'M' and 'G'; a mistyped letter would therefore be run as a
    // property write.
    status = target.setProperty(mzComStringC(c.member), arguments.at(0));
  }
  EXPECT_EQ(status, c.status);
  // The expected status decides, not the actual one. A call that fails against expectation is
  // reported above and then still has its result compared.
  if (c.status != 0) {
    mzComStringC text;
    EXPECT_TRUE(mzComGetLastErrorText(text));
    // The text is a line feed, the source, a line feed and the description, as in "\nconn\nunknown
    // member 'Unknown'". The comparison is exact, so a change of wording in the host shows up
    // here.
    EXPECT_EQ(text.toStdString(), c.result);
    return;
  }
  metaTreePtrT expected = parse(c.result);
  // The result goes the way of the arguments backwards, from variant to host value to node, so
  // that two trees are compared. Both trees belong to this function, which releases them below.
  metaTreePtrT actual = host.valueNode(host.fromVariant(hostValue(result)));
  EXPECT_TRUE(sameTree(actual, expected));
  (void)store().releaseNode(actual);
  (void)store().releaseNode(expected);
}

// The cases share four objects that live for the whole test, and they build on each other:
// "Register" answers 1, then 0, then 0 again, and "ServerCount" gives 3 because three of these
// calls came before it. Moving a case can change what later ones must expect.
TEST_F(hostSimulationTest, AnswersTheCallsOfItsScript) {
  startWith("table.psx");
  // These two are objects of the script: their errors carry the script's names "conn" and
  // "config", not the class or service name used here. The dictionary and the exchange service
  // below report under the names they are asked for by.
  mzIDispatchC conn = mzIDispatchC::createObject("zkttools.remotecadconn");
  mzIDispatchC config = mzIDispatchC::getActiveObject("iface.configservice", 0);
  ASSERT_TRUE(conn.isValid());
  ASSERT_TRUE(config.isValid());
  mzIDispatchC dict = mzIDispatchC::createObject("scripting.dictionary");
  ASSERT_TRUE(dict.isValid());
  mzIDispatchC xchg = mzIDispatchC::getActiveObject("iface.xchgservice", 0);
  ASSERT_TRUE(xchg.isValid());
  // In the dictionary block, reading a missing key adds it: after "a" is removed, Item("c")
  // answers #E and Keys then gives "b" and "c". Keys keep their case, so "A" is not found where
  // "a" is, while member names do not: "register" continues the answers of "Register".
  const callCaseS cases[] = {
      // a sequence of answers, whose last one repeats; members found without regard to case
      {"conn", "Register", 'M', "ARGS(\"x\")", 0, "1"},
      {"conn", "Register", 'M', "ARGS(\"x\")", 0, "0"},
      {"conn", "register", 'M', "ARGS(\"x\")", 0, "0"},
      // put, then get
      {"conn", "CadName", 'G', "ARGS", 0, "\"none\""},
      {"conn", "CadName", 'P', "ARGS(\"mine\")", 0, "#E"},
      {"conn", "CadName", 'G', "ARGS", 0, "\"mine\""},
      {"conn", "GetServerApplications", 'M', "ARGS", 0, "ARRAY(\"a\" 2 1.5 BOOL(1) #E)"},
      // a known member without an answer; the connection's count of registrations (three
      // "Register" so far) is the host's answer
      {"conn", "ServerCount", 'G', "ARGS", 0, "3"},
      // a member called in two forms
      {"conn", "CheckFormat", 'M', "ARGS(\"psx\" \"1\")", 0, "1"},
      {"conn", "CheckFormat", 'M', "ARGS(\"psx\")", hostBadArgumentCount,
       "\nconn\nmember 'CheckFormat' takes 0 or 2 arguments, not 1"},
      // an answer, then a failure with the script's texts
      {"conn", "Remove", 'M', "ARGS(1)", 0, "1"},
      {"conn", "Remove", 'M', "ARGS(1)", 5, "\nremotecadconn\nnot registered"},
      // the member table broken
      {"conn", "Unknown", 'M', "ARGS", hostUnknownMember, "\nconn\nunknown member 'Unknown'"},
      {"conn", "Register", 'M', "ARGS", hostBadArgumentCount,
       "\nconn\nmember 'Register' takes 1 argument, not 0"},
      {"conn", "ServerCount", 'P', "ARGS(3)", hostWrongCallKind,
       "\nconn\nmember 'ServerCount' is no writable property"},
      {"config", "GetGlobalOption", 'M', "ARGS(\"Units\" \"mm\")", 0, "\"on\""},
      {"config", "GetGlobalOption", 'M', "ARGS(\"Units\" \"mm\")", 0, "2.5"},
      // another host object
      {"conn", "GetService", 'M', "ARGS", 0, "OBJECT(\"config\")"},
      // the dictionary
      {"dict", "Add", 'M', "ARGS(\"a\" 1)", 0, "#E"},
      {"dict", "Add", 'M', "ARGS(\"a\" 2)", hostKeyExists,
       "\nscripting.dictionary\nthe key 'a' is already in the dictionary"},
      {"dict", "Exists", 'M', "ARGS(\"a\")", 0, "BOOL(1)"},
      {"dict", "Exists", 'M', "ARGS(\"A\")", 0, "BOOL(0)"},
      {"dict", "Item", 'M', "ARGS(\"a\")", 0, "1"},
      {"dict", "Add", 'M', "ARGS(\"b\" \"two\")", 0, "#E"},
      {"dict", "Count", 'G', "ARGS", 0, "2"},
      {"dict", "Keys", 'M', "ARGS", 0, "ARRAY(\"a\" \"b\")"},
      {"dict", "Items", 'M', "ARGS", 0, "ARRAY(1 \"two\")"},
      {"dict", "Remove", 'M', "ARGS(\"a\")", 0, "#E"},
      {"dict", "Remove", 'M', "ARGS(\"a\")", hostKeyMissing,
       "\nscripting.dictionary\nthe key 'a' is not in the dictionary"},
      {"dict", "Item", 'M', "ARGS(\"c\")", 0, "#E"},
      {"dict", "Keys", 'M', "ARGS", 0, "ARRAY(\"b\" \"c\")"},
      // a service every host offers, with the member table of its callers
      {"xchg", "ExecuteCallback", 'M', "ARGS(1)", hostBadArgumentCount,
       "\niface.xchgservice\nmember 'ExecuteCallback' takes 2 arguments, not 1"},
      {"xchg", "ExecuteCallback", 'M', "ARGS(\"onSave\" 1)", 0, "#E"},
      // the script's object replaces the default one whole: no member of the default is left
      {"config", "GetConfig", 'M', "ARGS", hostUnknownMember, "\nconfig\nunknown member 'GetConfig'"},
      {"dict", "Count", 'M', "ARGS(1)", hostBadArgumentCount,
       "\nscripting.dictionary\nmember 'Count' takes 0 arguments, not 1"},
  };
  hostSimulationC& host = *host_.simulation();
  for (const callCaseS& c : cases) {
    SCOPED_TRACE(std::string(c.object) + "." + c.member + " " + c.arguments);
    const std::string object = c.object;
    // A name that is none of the first three falls through to the dictionary, so a new object in
    // the table needs its own branch here.
    mzIDispatchC& target = object == "conn"     ? conn
                           : object == "config" ? config
                           : object == "xchg"   ? xchg
                                                : dict;
    expectCall(host, target, c);
  }
  // The file holds the journal of the complete table, so changing the cases above calls for
  // changing it as well.
  EXPECT_TRUE(journalIs(host, "table.journal.psx"));
}

TEST_F(hostSimulationTest, CallsItsDefaultServicesAndClassesAsTheSystemCallsThem) {
  startWith("defaults.psx");
  // Calls with the right number of arguments and the right kind answer empty, "#E"; the others
  // show the member table refusing a wrong count, a wrong kind or an unknown name. CheckFormat
  // shows that a count between two permitted ones is refused: 0 and 2 pass, 1 does not.
  const callCaseS cases[] = {
      {"iface.xchgservice", "ExecuteCallback", 'M', "ARGS(\"onSave\" 1)", 0, "#E"},
      {"iface.xchgservice", "NativeCheckin", 'M', "ARGS", hostBadArgumentCount,
       "\niface.xchgservice\nmember 'NativeCheckin' takes 1 argument, not 0"},
      {"iface.xchgservice", "ExportFileFromZentrova", 'M', "ARGS(\"psx\" \"1\" \"/tmp/a.psx\")", 0, "#E"},
      {"iface.metaoptionservice", "SetupObjectWithConfigName", 'M', "ARGS(1 \"seiface\")", 0, "#E"},
      {"iface.metaoptionservice", "SetupObject", 'M', "ARGS(1 \"seiface\")", hostBadArgumentCount,
       "\niface.metaoptionservice\nmember 'SetupObject' takes 1 argument, not 2"},
      // the context, the configuration and the module collection are objects the host's own
      // services hand out, not the services
      {"iface.contextservice", "activate", 'M', "ARGS", hostUnknownMember,
       "\niface.contextservice\nunknown member 'activate'"},
      {"iface.configservice", "GetGlobalOption", 'M', "ARGS(\"Placement\" \"PL_DisplayDialog\")",
       hostUnknownMember, "\niface.configservice\nunknown member 'GetGlobalOption'"},
      {"iface.menuservice", "translateresourcetext", 'M', "ARGS(\"Mittels CAD\")", 0, "#E"},
      {"iface.menuservice", "GetMenu", 'G', "ARGS", hostWrongCallKind,
       "\niface.menuservice\nmember 'GetMenu' is no readable property"},
      {"iface.menuservice.callback", "CallbackStartAssistant", 'M', "ARGS(\"iface.assistant.placeManager\")",
       0, "#E"},
      {"iface.commservice", "ShowMessageBox", 'M', "ARGS(\"Title\" \"Text\" \"ok\" \"information\")", 0,
       "#E"},
      {"iface.commservice", "ShowMessageBox", 'M', "ARGS(\"Title\" \"Text\" \"ok\")", hostBadArgumentCount,
       "\niface.commservice\nmember 'ShowMessageBox' takes 4 arguments, not 3"},
      {"iface.commservice", "EvalVBSExpression", 'M', "ARGS(\"1+1\")", 0, "#E"},
      // "CheckFormat" is called in two forms
      {"zkttools.remotecadconn", "CheckFormat", 'M', "ARGS", 0, "#E"},
      {"zkttools.remotecadconn", "CheckFormat", 'M', "ARGS(\"psx\" \"1\")", 0, "#E"},
      {"zkttools.remotecadconn", "CheckFormat", 'M', "ARGS(\"psx\")", hostBadArgumentCount,
       "\nzkttools.remotecadconn\nmember 'CheckFormat' takes 0 or 2 arguments, not 1"},
      {"zkttools.remotecadconn", "Register", 'M', "ARGS(4)", 0, "#E"},
      {"zkttools.remotecadconn", "OutFormat", 'M', "ARGS", hostWrongCallKind,
       "\nzkttools.remotecadconn\nmember 'OutFormat' is no method"},
      {"zkttools.metaobjectfactory", "Create", 'M', "ARGS(\"PART\")", 0, "#E"},
      {"zkttools.scriptmanager", "Load", 'M', "ARGS(\"code\" \"module\")", hostUnknownMember,
       "\nzkttools.scriptmanager\nunknown member 'Load'"},
      {"zkttools.config", "GetEntry", 'M', "ARGS(\"Batchhost\")", hostBadArgumentCount,
       "\nzkttools.config\nmember 'GetEntry' takes 2 arguments, not 1"},
  };
  hostSimulationC& host = *host_.simulation();
  for (const callCaseS& c : cases) {
    SCOPED_TRACE(std::string(c.object) + "." + c.member + " " + c.arguments);
    const std::string name = c.object;
    // rfind with position 0 tests for a prefix. "iface.menuservice.callback" is thus looked up as
    // a running object, while "zkttools.config" is created from its class.
    mzIDispatchC target = name.rfind("iface.", 0) == 0 ? mzIDispatchC::getActiveObject(c.object, 0)
                                                       : mzIDispatchC::createObject(c.object);
    ASSERT_TRUE(target.isValid());
    expectCall(host, target, c);
  }
  EXPECT_TRUE(journalIs(host, "defaults.journal.psx"));
}

TEST_F(hostSimulationTest, HandsOutMetaObjectsThatTakeANodeThroughTheirHostInterface) {
  startWith("meta.psx");
  mzIDispatchC factory = mzIDispatchC::createObject("zkttools.metaobjectfactory");
  ASSERT_TRUE(factory.isValid());
  // Asks the factory for the object of a key. The status is checked with EXPECT because the fatal
  // checks of the test library cannot be used in a function that returns a value.
  auto create = [&](const char* key) {
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(key));
    mzComVariantC answer;
    EXPECT_EQ(factory.invoke(mzComStringC("Create"), arguments, answer), 0u);
    mzComPtrC object;
    (void)answer.getExt(object);  // an empty answer leaves it empty
    return object;
  };
  mzComPtrC object = create("PART");
  // Building the typed pointer asks the object for the interface. If the object does not offer it,
  // the pointer is invalid and no error is raised, as the "NOTE" object shows further down.
  mzComPtrT<prxMetaBaseI> meta(object);
  ASSERT_TRUE(meta.isValid());
  // the interface part counts with the object
  const unsigned viaObject = object->addRef();
  EXPECT_EQ(meta->addRef(), viaObject + 1);
  (void)meta->release();
  (void)object->release();
  // The node remains the test's own after attachNode: its text is read again for the journal
  // check, and it is released here.
  metaTreePtrT node = parse("PART( NAME(\"bolt\") ITEMS( BASE( TYP(EXTRUDE) ) ) )");
  EXPECT_EQ(meta->attachNode(node, 0), 0u);
  // A null node, a second argument other than 0 and the reserved operation are refused with status
  // 1.
  EXPECT_EQ(meta->attachNode(nullptr, 0), 1u);
  EXPECT_EQ(meta->attachNode(node, 1), 1u);
  EXPECT_EQ(meta->reservedOperation3(), 1u);
  // the node's text in the journal is the store's own
  const std::vector<hostJournalEntryS> journal = host_.simulation()->journal();
  // One Create, three attachNode and one reservedOperation3 make five, so refused calls count as
  // well. Entry 1 is the first attachNode, the one that succeeded. The list is a copy taken here,
  // without the two Create calls that follow.
  ASSERT_EQ(journal.size(), 5u);
  EXPECT_EQ(journal[1].arguments.at(0).textValue, canon(node));
  (void)store().releaseNode(node);
  // an object of the script that does not name the interface, then no object
  mzComPtrC plain = create("NOTE");
  EXPECT_TRUE(mzIDispatchC(plain).isValid());
  EXPECT_FALSE(mzComPtrT<prxMetaBaseI>(plain).isValid());
  // For an unknown key the call itself succeeds, which create checks; it is the answer that is
  // empty.
  EXPECT_FALSE(create("UNKNOWN").isValid());
  EXPECT_TRUE(journalIs(*host_.simulation(), "meta.journal.psx"));
}

TEST_F(hostSimulationTest, OffersItsFrameworkThroughTheEngine) {
  startWith("framework.psx");
  mzComPtrT<mzIComEngine> engine;
  ASSERT_EQ(mzComGetEngine(engine), 0u);
  mzComPtrC object;
  ASSERT_EQ(engine->getFramework(object), 0u);
  // The three typed pointers come from the same object, so the one framework has to offer each of
  // these interfaces itself.
  mzComPtrT<mzIComAppFramework> framework(object);
  mzComPtrT<mzIComAppMessageIface> messages(object);
  mzComPtrT<mzIComAppMessageIfaceExt> extended(object);
  ASSERT_TRUE(framework.isValid());
  ASSERT_TRUE(messages.isValid());
  ASSERT_TRUE(extended.isValid());
  const mzComStringC name("ProE");
  const mzComStringC version("1.0");
  // the scripted statuses in sequence; operations without answers succeed
  EXPECT_EQ(
      framework->registerApplicationInfo(name, version, mzComStringC("quil"), mzComStringC("ifaces"), name),
      0u);
  // The same call with the same arguments now gives 3: the status follows the script's sequence
  // and not the input.
  EXPECT_EQ(
      framework->registerApplicationInfo(name, version, mzComStringC("quil"), mzComStringC("ifaces"), name),
      3u);
  EXPECT_EQ(framework->registerApplicationObject(nullptr, 128), 0u);
  EXPECT_EQ(framework->initApplication(0), 7u);
  EXPECT_EQ(framework->setParentWindow(1, 2), 0u);
  mzComPtrC application;
  ASSERT_EQ(framework->getApplication(application), 0u);
  mzIDispatchC app(application);
  mzIDispatchC running = mzIDispatchC::getActiveObject("Zentrova.application", 0);
  // Compares the interface pointers: the framework must hand out the very application that is
  // found as the running object, not a second one of the same class.
  EXPECT_EQ(app.iface(), running.iface());
  // the texts shown, and the scripted reply
  int32_t reply = 0;
  EXPECT_EQ(messages->showMessageBox(mzComStringC("Save?"), 4, reply), 0u);
  // reply was 0 before the call, so the 6 has to come from the host.
  EXPECT_EQ(reply, 6);
  EXPECT_EQ(messages->showWindowMessage(mzComStringC("done")), 0u);
  // The smart pointer holds the exception while showException gets the bare interface from it, so
  // it has to outlive that call.
  mzComPtrT<mzIException> error = mzComMakeException(mzComStringC("link"), mzComStringC("failed"));
  EXPECT_EQ(extended->showException(error.iface(), mzComStringC()), 0u);
  EXPECT_TRUE(journalIs(*host_.simulation(), "framework.journal.psx"));
}

TEST_F(hostSimulationTest, OffersTheDefaultServicesAndClassesWhereTheScriptGivesNone) {
  startWith("start.psx");
  for (const char* name :
       {"iface.xchgservice", "iface.metaoptionservice", "iface.contextservice", "iface.configservice",
        "iface.menuservice.callback", "iface.commservice", "Zentrova.application"}) {
    EXPECT_TRUE(mzIDispatchC::getActiveObject(name, 0).isValid()) << name;
  }
  // "Zentrova.application" is in both lists: it has to be found as a running object and also be
  // creatable by its class name.
  for (const char* name :
       {"zkttools.remotecadconn", "zkttools.metaobjectfactory", "scripting.dictionary",
        "Zentrova.application", "comadapter.dspwrapper", "zkttools.scriptmanager", "zkttools.config"}) {
    EXPECT_TRUE(mzIDispatchC::createObject(name).isValid()) << name;
  }
  // The character-set converter factory answers its own interface.
  mzComPtrC factory;
  // This factory is asked for its own interface by id and not for a dispatch interface, which is
  // why it is not in the list above.
  EXPECT_EQ(mzComCreateObjectById(mzIIDS{"mzICharsetFactory"}, mzIIDS{"mzICharsetFactory"}, factory), 0u);
  EXPECT_TRUE(factory.isValid());
  // the remote CAD connection keeps what its callers write
  mzIDispatchC conn = mzIDispatchC::createObject("zkttools.remotecadconn");
  // Status 0 from the write alone would not show that the value is kept; reading it back does.
  ASSERT_EQ(conn.setProperty(mzComStringC("OutFormat"), mzComVariantC("psx")), 0u);
  mzComVariantC value;
  ASSERT_EQ(conn.getProperty(mzComStringC("OutFormat"), value), 0u);
  EXPECT_EQ(value.toString().toStdString(), "psx");
}

TEST_F(hostSimulationTest, DeletesAMetaObjectWithItsLastReference) {
  startWith("meta.psx");
  hostSimulationC& host = *host_.simulation();
  // The host may already hold objects of its own, so the test compares with this number and not
  // with zero.
  const size_t before = host.liveObjects();
  {
    // The block ends the life of both smart pointers before the last count. The temporary from
    // createObject is gone after this statement, so from here on meta alone keeps the object.
    mzComPtrT<prxMetaBaseI> meta(mzIDispatchC::createObject("test.metaobject"));
    ASSERT_TRUE(meta.isValid());
    mzIDispatchC dispatch(meta);
    EXPECT_TRUE(dispatch.isValid());
    // Two pointers but one more object: dispatch is a second reference to what meta holds. A
    // reference that was not given back would keep the count here after the block too.
    EXPECT_EQ(host.liveObjects(), before + 1);
  }
  EXPECT_EQ(host.liveObjects(), before);
}

TEST_F(hostSimulationTest, CallsTheOwnerBackOnItsOwnThreadWhileThatPumps) {
  startWith("ping.psx");
  const pingOwnedConnectionS connection = connectionOwnedByPing();
  ASSERT_TRUE(connection.conn.isValid());
  mzIDispatchC conn = connection.conn;
  // A plain pointer that keeps nothing alive by itself; connection therefore stays in scope for
  // the whole test.
  pingC* const owner = connection.owner;
  mzComVariantC result;
  ASSERT_EQ(conn.invoke(mzComStringC("Register"), mzComVariantArrayC(), result), 0u);
  // The call-back reaches the owner only through this thread's event processing; bounded
  // generously (10 minutes of empty pumps).
  for (int round = 0; round < 6000 && owner->pinged == 0; ++round) (void)mzComProcessEvents(100, 0, 0);
  EXPECT_EQ(owner->pinged, 7);
  // Shows that the call-back was carried over to this thread and did not run on one of the host's.
  EXPECT_EQ(owner->thread, std::this_thread::get_id());
  // pinged is set inside the call-back, before its result can be back at the host. Without this
  // wait the journal could be compared before the entry is complete.
  host_.simulation()->waitForCallbacks();
  EXPECT_TRUE(journalIs(*host_.simulation(), "ping.journal.psx"));
}

TEST_F(hostSimulationTest, CallsBackTheReceiverHandedOverAsAnArgument) {
  startWith("argument.psx");
  mzIDispatchC app = mzIDispatchC::getActiveObject("Zentrova.application", 0);
  ASSERT_TRUE(app.isValid());
  // The test does not delete this object: hold takes charge of it below and keeps receiver valid
  // for the loop and the checks.
  auto* receiver = new pingC;
  mzComPtrC hold;
  hold.attach(receiver->getControllingObject());
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC("guiInitialized()"));
  arguments.append(mzComVariantC(static_cast<proxyObjectC*>(receiver)));
  arguments.append(mzComVariantC("OnGuiInitialized"));
  mzComVariantC result;
  ASSERT_EQ(app.invoke(mzComStringC("connectsignal"), arguments, result), 0u);
  // The loop ends as soon as the call-back has arrived. As in the test above, 6000 rounds of 100
  // ms keep a missing call-back from hanging the test.
  for (int round = 0; round < 6000 && receiver->pinged == 0; ++round) (void)mzComProcessEvents(100, 0, 0);
  EXPECT_EQ(receiver->pinged, 3);
  host_.simulation()->waitForCallbacks();
  const std::vector<hostJournalEntryS> journal = host_.simulation()->journal();
  // The connectsignal call comes first and the call-back second. The result 3 in the second entry
  // equals the receiver's pinged, so the receiver's answer found its way back to the host.
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_TRUE(journal[1].callback);
  EXPECT_EQ(journal[1].status, 0u);
  EXPECT_EQ(journal[1].result.integerValue, 3);
}

// Scripts the reader refuses, with the message that names the fault.
TEST(hostScript, RefusesBadScriptsWithAMessageNamingTheElement) {
  const struct {
    const char* text;
    // Compared in full, so the wording and the place are part of what is checked. In "OBJECT(" the
    // bracket is the seventh character and is reported as column 7, so columns count from 1.
    // MEMBER names "m" and "M" clash because case does not matter.
    const char* message;
  } cases[] = {
      {"OBJECT(", "line 1, column 7: '(' is not closed"},
      {"THING",
       "script: unknown element 'THING' (the script holds OBJECT, RULE, FRAMEWORK, OPTION, MODULE, "
       "METAOBJECT and ABSENT elements)"},
      {"OBJECT(CLASS(\"x\"))", "OBJECT: NAME is missing"},
      {"OBJECT(NAME(\"a\")) OBJECT(NAME(\"a\"))",
       "OBJECT(a): the name is given twice, or is the host framework's"},
      {"OBJECT(NAME(\"framework\"))",
       "OBJECT(framework): the name is given twice, or is the host framework's"},
      {"OBJECT(NAME(\"a\") MEMBER(NAME(\"m\") KIND(9)))",
       "OBJECT(a) MEMBER(m): KIND 9 is out of the range 1 to 7"},
      {"OBJECT(NAME(\"a\") MEMBER(NAME(\"m\")) MEMBER(NAME(\"M\")))", "OBJECT(a): member 'M' is given twice"},
      {"OBJECT(NAME(\"a\") MEMBER(NAME(\"m\") ARGS(0 2 3)))",
       "OBJECT(a) MEMBER(m): ARGS needs one or two integers"},
      {"OBJECT(NAME(\"a\") MEMBER(NAME(\"m\") ARGS(0 65)))",
       "OBJECT(a) MEMBER(m): ARGS 65 is out of the range 0 to 64"},
      {"OBJECT(NAME(\"a\") INTERFACE(\"mzIDispatchWrapper\"))",
       "OBJECT(a): the host offers no interface 'mzIDispatchWrapper'"},
      {"OBJECT(NAME(\"a\") MEMBER(NAME(\"m\") ANSWER(OBJECT(\"b\"))))",
       "OBJECT(\"b\") names no host object of the script"},
      {"OBJECT(NAME(\"a\") MEMBER(NAME(\"m\") FAIL(SOURCE(\"s\"))))",
       "OBJECT(a) MEMBER(m) FAIL: STATUS is missing"},
      {"OBJECT(NAME(\"a\") MEMBER(NAME(\"m\") ANSWER(LIST(1))))",
       "OBJECT(a) MEMBER(m) ANSWER: unknown value LIST (a value is a number, a string, #E, BOOL, ARRAY or "
       "OBJECT)"},
      {"RULE(START CALL(\"x\"))", "RULE: TARGET is missing"},
      {"OBJECT(NAME(\"a\")) RULE(AFTER(\"a\" \"m\" 0) TARGET(OBJECT(\"a\")) CALL(\"x\"))",
       "RULE AFTER: the call count must be at least 1"},
      {"RULE(START TARGET(OBJECT(\"z\")) CALL(\"x\"))", "RULE: TARGET names no host object 'z'"},
      {"FRAMEWORK(MEMBER(NAME(\"launch\")))", "FRAMEWORK: the framework has no operation 'launch'"},
      {"FRAMEWORK(APPLICATION(\"app\"))", "FRAMEWORK: APPLICATION names no host object 'app'"},
      {"METAOBJECT(OBJECT(\"a\"))", "METAOBJECT: KEY is missing"},
      {"METAOBJECT(KEY(\"PART\"))", "METAOBJECT(PART): OBJECT is missing"},
      {"METAOBJECT(KEY(\"PART\") OBJECT(\"a\"))", "METAOBJECT(PART): OBJECT names no host object 'a'"},
      {"METAOBJECT(KEY(\"PART\") NAME(\"a\"))", "METAOBJECT: unknown element 'NAME'"},
      {"ABSENT(1)", "ABSENT: ABSENT needs one string"},
      {"OBJECT(NAME(\"a\")) RULE(DURING(\"a\" \"m\" 1) DELAY(5) TARGET(OBJECT(\"a\")) CALL(\"x\"))",
       "RULE: DURING takes no DELAY and no ENDLOOP"},
      {"RULE(DURING(\"z\" \"m\" 1) TARGET(OBJECT(\"z\")) CALL(\"x\"))",
       "RULE: DURING names no host object 'z'"},
      {"OBJECT(NAME(\"a\") MEMBER(NAME(\"m\") WRITE(1)))", "OBJECT(a) MEMBER(m): WRITE needs one string"},
  };
  for (const auto& c : cases) {
    // A fresh script and message per case keep an earlier refusal from passing for the current
    // one.
    hostScriptS script;
    std::string error;
    EXPECT_FALSE(parseHostScript(store(), c.text, script, error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

// A report run's answers that do not read say where: the element, the dialog and the widget.
TEST_F(hostSimulationTest, BadReportAnswersNameTheirPlace) {
  // The place in a message is as exact as what has been read allows. Without a NAME it is
  // "DIALOG", with NAME("d") it is "DIALOG(d)", and a fault in a widget's value adds "SET(a)".
  // SET(1 2) has no text to name the widget by and so stops at "SET".
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"DIALOG(SET(\"a\" 1))", "DIALOG: NAME is missing"},
      {"DIALOG(NAME(\"\"))", "DIALOG: the NAME is empty"},
      {"DIALOG(NAME(\"d\") NAME(\"e\"))", "DIALOG(d): NAME is given twice"},
      {"DIALOG(NAME(\"d\") SET(\"a\"))", "DIALOG(d): SET needs a widget's name and one value"},
      {"DIALOG(NAME(\"d\") SET(1 2))", "DIALOG(d) SET: the widget's name must be a string"},
      {"DIALOG(NAME(\"d\") SET(\"a\" LIST(1)))",
       "DIALOG(d) SET(a): value: unknown value LIST (a value is a number, a string, #E, BOOL, ARRAY or "
       "OBJECT)"},
      {"DIALOG(NAME(\"d\") SET(\"a\" #E))", "DIALOG(d) SET(a): the value must be a number, a string or BOOL"},
      {"DIALOG(NAME(\"d\") SELECT())", "DIALOG(d): SELECT needs a widget's name and a tree path or more"},
      {"DIALOG(NAME(\"d\") BUTTON(\"ok\") BUTTON(\"cancel\"))", "DIALOG(d): BUTTON is given twice"},
      {"DIALOG(NAME(\"d\") WAIT(1))", "DIALOG(d): unknown element 'WAIT'"},
      {"RULE(START)", "RULE: is no answer (the answers are DIALOG and MESSAGE elements)"},
  };
  for (const auto& c : cases) {
    reportAnswersS answers;
    std::string error;
    EXPECT_FALSE(parseReportAnswers(store(), c.text, answers, error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

TEST(hostProgram, WritesTheJournalOfARuleThatFiresAtStart) {
  const std::filesystem::path journal = std::filesystem::path(QUIL_TEST_BIN_DIR) / "start.journal.out";
  // A journal left by an earlier run would hide that the program wrote none; without it the read
  // below fails.
  std::filesystem::remove(journal);
  // The program runs in a process of its own through the system's shell. The single quotes keep
  // paths with blanks in one piece, and as its output is dropped, only the exit status and the
  // journal file tell how it went.
  const std::string command = "'" QUIL_INST_DIR "/bin/x86/64/zentrova' --module samplelink --host-script '" +
                              dataPath("start.psx") + "' --host-journal '" + journal.string() +
                              "' >/dev/null 2>&1";
  // system answers the status in the form wait uses; 0 means that the program ended normally with
  // exit code 0.
  ASSERT_EQ(std::system(command.c_str()), 0);
  metaTreePtrT actual = nullptr;
  metaTreePtrT expected = nullptr;
  ASSERT_EQ(store().readFile(journal.c_str(), &actual), 0u);
  ASSERT_EQ(store().readFile(dataPath("start.journal.psx").c_str(), &expected), 0u);
  // Both files are read into trees first, so the comparison is between nodes and not between the
  // bytes of the files.
  EXPECT_TRUE(sameTree(actual, expected));
  (void)store().releaseNode(actual);
  (void)store().releaseNode(expected);
}

}  // namespace
