// The generator's script objects as a host script reaches them: the scripting root, documents,
// models, features and windows on the Pro/TOOLKIT stand-in's session, called by name through the
// application proxy on the simulated host in process; the answers as text and the stand-in's
// journal compared with the cases of data/proxies/objects.psx.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "proe/QuilCadProxies.h"
#include "proe/proemodelproxy.h"
#include "proe/windchill.h"
#include "wfgenProxiesTestSupport.h"

namespace {

using namespace wfgenproxytest;

// The fixture object is made on the first call and then serves the later comparisons of the same
// process, so nothing is built while the program's globals are still being initialized.
const metaFixtureC& objects() {
  static const metaFixtureC fixture(dataFolder, "objects.psx");
  return fixture;
}

// Adds to the shared fixture the ways a script comes by an object: from GetObject, from another
// call's answer, or from a list. Objects that no member hands out here, such as features, are made
// directly and then called by name like the others.
class wfgenProxies : public proxiesFixture {
 protected:
  // A new scripting root, as GetObject("iface.cadapplication") hands it out.
  mzIDispatchC root() const { return objectNamed("iface.cadapplication"); }
  // An object made here and handed to the caller as a script sees it.
  template <class Proxy, class... A>
  static mzIDispatchC made(A&&... arguments) {
    // The holder keeps the new proxy alive while its dispatch interface is asked for; after the
    // return the caller's pointer does that. The check is an EXPECT because a fatal ASSERT cannot
    // stand in a function that returns a value.
    const mzComPtrC held((new Proxy(std::forward<A>(arguments)...))->getControllingObject());
    mzComPtrC dispatch;
    EXPECT_EQ(held->queryInterface(mzIDispatch::iid(), dispatch), 0u);
    return mzIDispatchC(dispatch);
  }
  static mzIDispatchC objectOf(const answerS& answer) { return answer.result.toDispatch(); }
  // The first element of a list answer.
  static mzIDispatchC firstOf(const answerS& answer) {
    mzComVariantArrayC list;
    // An answer that is not a list and a list without elements both give an invalid pointer, so
    // element 0 is read only when it exists.
    if (answer.result.getExt(list) != 0 || list.count() == 0) return mzIDispatchC();
    return list.at(0).toDispatch();
  }
  // A feature at the end of the model, as the stand-in's control makes one.
  static ProFeature featureOf(ProMdl model) {
    // Zeroed first, so that a failing addFeature leaves a defined value to return beside the
    // reported failure.
    ProFeature feature{};
    EXPECT_EQ(quilProeControl()->addFeature(model, 911, &feature), PRO_TK_NO_ERROR);
    return feature;
  }
};

// One row of the table below. The name picks the expected journal as well as labelling a failure,
// so it has to match a case of the fixture file.
struct objectCaseS {
  const char* name;  // the case of objects.psx
  // Run on a fresh session; answers what the calls gave, " | " between calls.
  std::function<std::string(const mzIDispatchC& root)> run;
  // Compared after the test folder's path has been replaced by $ROOT/, since that path differs
  // from run to run.
  const char* expected;
};

TEST_F(wfgenProxies, MembersCalledByNameAnswerFromTheSessionAsTheFixtureSays) {
  const auto document = [](const mzIDispatchC& root) {
    return getByName(root, "ActiveDocument").result.toDispatch();
  };
  // The calls inside a braced list run from left to right, as the language guarantees for such
  // lists. The journals depend on that order, so moving calls into ordinary function arguments
  // would make it unspecified.
  const objectCaseS cases[] = {
      {"ACTIVE_NONE", [](const mzIDispatchC& root) { return shownAll({getByName(root, "ActiveDocument")}); },
       "empty"},
      {"ACTIVE",
       [](const mzIDispatchC& root) {
         (void)bracket(true);
         return shownAll({getByName(root, "ActiveDocument")});
       },
       "object ProEDocumentProxy"},
      {"GET_DOCUMENT",
       [](const mzIDispatchC& root) {
         (void)bracket(false);
         // The model is in session without a window, and is found all the same. The answer is kept
         // so that its name can be asked without a second GetDocument; a name that is not in
         // session gives an empty result with status 0, not an error.
         const answerS found = callByName(root, "GetDocument", proxyKindMethod, {"bracket.prt"});
         return shownAll({found, getByName(objectOf(found), "Name"),
                          callByName(root, "GetDocument", proxyKindMethod, {"other.prt"})});
       },
       "object ProEDocumentProxy | string bracket | empty"},
      {"MODELS",
       [&](const mzIDispatchC& root) {
         (void)bracket(true);
         const mzIDispatchC doc = document(root);
         const answerS models = getByName(doc, "Models");
         const mzIDispatchC model = firstOf(models);
         return shownAll({models, callByName(model, "Name", proxyKindGet), getByName(model, "DisplayName"),
                          getByName(doc, "Name"), getByName(doc, "DisplayName"), getByName(doc, "FileName")});
       },
       "list 1 | string bracket | string bracket | string bracket | string bracket | string "
       "$ROOT/bracket.prt.1"},
      {"REGENERATE",
       [&](const mzIDispatchC& root) {
         (void)bracket(true);
         const mzIDispatchC doc = document(root);
         // The arguments 2 and 0 both answer 0, so the text cannot tell the two regenerations
         // apart; a difference in the toolkit call can show only in the journal.
         const answerS forced = callByName(doc, "Regenerate", proxyKindMethod, {2});
         const answerS plain = callByName(doc, "Regenerate", proxyKindMethod, {0});
         // Added after the first two calls have run, so the failure meets the third alone: the
         // toolkit error comes back as the result 1, while the call by name itself still succeeds.
         quilProeControl()->addRule("ProSolidRegenerate", 0, PRO_TK_GENERAL_ERROR);
         return shownAll({forced, plain, callByName(doc, "Regenerate", proxyKindMethod, {1})});
       },
       "int 0 | int 0 | int 1"},
      {"WINDOW",
       [&](const mzIDispatchC& root) {
         (void)bracket(true);
         // Goes from the document to its window and back again; the name at the end shows that the
         // way back leads to the same model.
         const answerS window = getByName(document(root), "Window");
         const answerS back = getByName(objectOf(window), "Document");
         return shownAll(
             {window, getByName(objectOf(window), "ID"), back, getByName(objectOf(back), "Name")});
       },
       "object ProEWindowProxy | int 1 | object ProEDocumentProxy | string bracket"},
      {"ATTRIBUTES",
       [&](const mzIDispatchC& root) {
         const ProMdl model = bracket(true);
         const mzIDispatchC doc = document(root);
         const mzIDispatchC window = getByName(doc, "Window").result.toDispatch();
         const mzIDispatchC feature = made<ProEFeatureProxy>(featureOf(model));
         // The first four answer a list with no elements, which is shown as "list 0" and not as
         // "empty". The scripting root does not inherit from cadObjectC, where Attributes is
         // declared, so there the call by name fails with status 4.
         return shownAll({getByName(doc, "Attributes"),
                          getByName(firstOf(getByName(doc, "Models")), "Attributes"),
                          getByName(feature, "Attributes"), getByName(window, "Attributes"),
                          getByName(root, "Attributes")});
       },
       "list 0 | list 0 | list 0 | list 0 | error 4: Object call error"},
      {"FEATURE",
       [](const mzIDispatchC&) {
         const mzIDispatchC feature = made<ProEFeatureProxy>(featureOf(bracket(false)));
         return shownAll({getByName(feature, "Name"), getByName(feature, "DisplayName")});
       },
       "string FEATURE_1 | string FEATURE_1"},
      {"FAILING_QUERIES",
       [&](const mzIDispatchC& root) {
         const ProMdl model = bracket(true);
         const mzIDispatchC doc = document(root);
         const mzIDispatchC window = getByName(doc, "Window").result.toDispatch();
         const mzIDispatchC feature = made<ProEFeatureProxy>(featureOf(model));
         // The rules come after the objects have been fetched: with ProMdlWindowGet failing, the
         // document's Window is already empty and there would be no window left to ask for its
         // Document. Text members then answer an empty string, hence "string " with nothing behind
         // it, and object members answer no value; neither is a failed call.
         for (const char* function :
              {"ProMdlNameGet", "ProModelitemNameGet", "ProMdlWindowGet", "ProWindowMdlGet"})
           quilProeControl()->addRule(function, 0, PRO_TK_GENERAL_ERROR);
         return shownAll({getByName(doc, "Name"), getByName(firstOf(getByName(doc, "Models")), "Name"),
                          getByName(feature, "Name"), getByName(doc, "Window"),
                          getByName(window, "Document")});
       },
       "string  | string  | string  | empty | empty"},
  };
  for (const objectCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts a new session and journal for each case, so that models retrieved by an earlier case
    // do not reach the next one.
    fresh();
    std::string answers = c.run(root());
    // The search goes on at the inserted text, which cannot contain the folder's path, so the loop
    // ends. The path's closing slash is part of what is replaced: <folder>/bracket.prt.1 becomes
    // $ROOT/bracket.prt.1.
    for (size_t at = answers.find(root_); at != std::string::npos; at = answers.find(root_, at))
      answers.replace(at, root_.size(), "$ROOT/");
    EXPECT_EQ(answers, c.expected);
    EXPECT_TRUE(journalIs(objects(), c.name));
  }
}

TEST_F(wfgenProxies, AWrongArgumentCountOrTypeIsTheMachinerysErrorAndReachesNoMember) {
  (void)bracket(true);
  const mzIDispatchC doc = getByName(root(), "ActiveDocument").result.toDispatch();
  // The document proxy is fetched first and the session renewed afterwards, so the journal no
  // longer holds the retrieval and display. Any toolkit call made by the three wrong calls would
  // stand out in it.
  fresh();
  // In turn: an argument missing, one too many, and a text where an int is expected.
  for (const answerS& answer : {callByName(root(), "GetDocument", proxyKindMethod),
                                callByName(doc, "Regenerate", proxyKindMethod, {1, 2}),
                                callByName(doc, "Regenerate", proxyKindMethod, {"force"})}) {
    EXPECT_EQ(answer.status, 4u);
    EXPECT_FALSE(answer.result.hasValue());
    EXPECT_TRUE(answer.exception.isValid());
  }
  EXPECT_TRUE(journalIs(objects(), "NO_CALL"));
}

TEST_F(wfgenProxies, TheActiveDocumentsFileNameIsItsNameAndTypeAndEmptyWithoutACurrentModel) {
  // Used as a C++ object, because ActiveDocumentFileName is not among the members that
  // cadScriptingRootC's table offers to scripts.
  ProEScriptingRootProxy root;
  EXPECT_EQ(root.ActiveDocumentFileName().toStdString(), "");
  (void)bracket(true);
  EXPECT_EQ(root.ActiveDocumentFileName().toStdString(), "bracket.prt");
  // With the model still displayed, a failing query gives the same empty text as having no current
  // model.
  quilProeControl()->addRule("ProMdlDataGet", 0, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(root.ActiveDocumentFileName().toStdString(), "");
  EXPECT_TRUE(journalIs(objects(), "FILE_NAME"));
}

TEST_F(wfgenProxies, TheApplicationProxyAnswersTheCadAndHandsOutTheSessionsObjects) {
  EXPECT_EQ(shown(getByName(application(), "CadName")), "string wildfire");
  EXPECT_EQ(shown(getByName(application(), "CadVersion")), "string 5");
  const mzIDispatchC connector = objectNamed("IFACE.PROEWINDCHILL");
  EXPECT_EQ(classOf(connector), "proEWindchillC");
  const mzIDispatchC first = objectNamed("iface.cadapplication");
  // The differing capitals show that GetObject ignores case in its names.
  const mzIDispatchC second = objectNamed("Iface.CadApplication");
  EXPECT_EQ(classOf(first), "ProEScriptingRootProxy");
  EXPECT_EQ(classOf(second), "ProEScriptingRootProxy");
  // Both objects are still held here, so different addresses do prove two objects; a released one
  // could have had its address used again.
  EXPECT_NE(first.iface(), second.iface());
  // The base answers other names: the host's running communication service.
  const mzIDispatchC service = objectNamed("iface.commservice");
  EXPECT_TRUE(service.isValid());
  // The question mark is classOf's answer for a valid object without the native pointer interface,
  // which tells the service apart from the proxies above.
  EXPECT_EQ(classOf(service), "?");
}

TEST_F(wfgenProxies, MessagesGoToTheHostsMessageBoxAsAnInformationAndTheReplyIsLeft) {
  ProEWildfireProxy proxy;
  // A value that the call would have to overwrite: finding 7 again shows that the reply was not
  // written.
  int32_t reply = 7;
  EXPECT_EQ(proxy.showMessageBox(mzComStringC("Part built"), 4, reply), 0u);
  EXPECT_EQ(reply, 7);
  EXPECT_EQ(proxy.showWindowMessage(mzComStringC("Done")), 0u);
  const metaObjectC journal(host_.simulation()->journalTree(), true);
  EXPECT_TRUE(sameTree(journal.getThis(), readTree(dataPath("messagebox.journal.psx")).getThis()));
}

TEST_F(wfgenProxies, AfterEngineStartTheClassesAreKnownByNameAndNoneIsMadeByName) {
  proxyFactoryC* factory = proxyFactoryC::instance();
  const std::pair<const char*, const proxyMemberDescListS*> classes[] = {
      {"cadObjectC", &QuilCadProxies::cadObjectC::descriptor},
      {"cadScriptingRootC", &QuilCadProxies::cadScriptingRootC::descriptor},
      {"cadDocumentC", &QuilCadProxies::cadDocumentC::descriptor},
      {"cadModelC", &QuilCadProxies::cadModelC::descriptor},
      {"cadPartC", &QuilCadProxies::cadPartC::descriptor},
      {"cadAssemblyC", &QuilCadProxies::cadAssemblyC::descriptor},
      {"cadWindowC", &QuilCadProxies::cadWindowC::descriptor},
      {"cadFeatureC", &QuilCadProxies::cadFeatureC::descriptor},
      {"cadCsysFeatureC", &QuilCadProxies::cadCsysFeatureC::descriptor},
      {"cadPlaneFeatureC", &QuilCadProxies::cadPlaneFeatureC::descriptor},
      {"ProEScriptingRootProxy", &ProEScriptingRootProxy::descriptor},
      {"ProEDocumentProxy", &ProEDocumentProxy::descriptor},
      {"ProEModelProxy", &ProEModelProxy::descriptor},
      {"ProEFeatureProxy", &ProEFeatureProxy::descriptor},
      {"ProEWindowProxy", &ProEWindowProxy::descriptor},
      {"ProEWildfireProxy", &ProEWildfireProxy::descriptor},
      {"proEWindchillC", &proEWindchillC::descriptor},
  };
  for (const auto& [name, descriptor] : classes) {
    SCOPED_TRACE(name);
    // Compares addresses, not contents: the factory has to know the very descriptor that the class
    // itself carries.
    EXPECT_EQ(factory->findClass(name), descriptor);
    EXPECT_FALSE(factory->canCreate(name));
    EXPECT_EQ(descriptor->alias, nullptr);
    EXPECT_EQ(descriptor->flags, 0u);
  }
  for (const char* name : {"cadDocumentC", "ProEDocumentProxy", "proEWindchillC"})
    EXPECT_EQ(factory->createObject(name), nullptr) << name;
  EXPECT_TRUE(factory->inherits("ProEDocumentProxy", "cadObjectC"));
  EXPECT_TRUE(factory->inherits("cadPlaneFeatureC", "cadFeatureC"));
  EXPECT_FALSE(factory->inherits("cadScriptingRootC", "cadObjectC"));
  // The checks include a class and its base's base as well as a negative case; the latter is why
  // the scripting root has no Attributes member.
  EXPECT_TRUE(factory->inherits("ProEWildfireProxy", "cadApplicationProxyC"));
  EXPECT_EQ(QuilCadProxies::classIdOf<QuilCadProxies::cadDocumentC>(), mzIIDS("cadDocumentC"));
}

// Each member's entry: its kind, argument count and signature (result first; a list is named by
// its C++ type, an object result by its class, shortened here to D and W).
TEST_F(wfgenProxies, TheMemberTablesHoldTheMembersInOrderWithKindCountAndTypes) {
  struct rowS {
    const proxyMemberDescListS* descriptor;
    std::vector<std::string> members;  // "Name kind count: result(arguments)"
  };
  // Turns a member table into text without calling a member: the invoker gets no object and an
  // empty argument list, and is used only for the type list it hands back. An entry without an
  // invoker ends the table.
  const auto table = [](const proxyMemberDescListS* d) {
    std::vector<std::string> rows;
    for (const proxyMemberDescS* m = d->members; m->invoker; ++m) {
      const proxyTypeC* types = nullptr;
      proxyArgListC none;
      proxyArgEntryS result;
      m->invoker(nullptr, none, result, &types, 0);
      std::string row = std::string(m->name) + " " + std::to_string(m->kind) + " " +
                        std::to_string(m->argumentCount) + ": " + types[0].getName().toStdString() + "(";
      // Entry 0 is the result's type, so the arguments start at 1 and run up to the entry whose
      // type is null.
      for (const proxyTypeC* t = types + 1; t->type; ++t)
        row += (t == types + 1 ? "" : ",") + t->getName().toStdString();
      rows.push_back(row + ")");
    }
    return rows;
  };
  using namespace QuilCadProxies;
  // Kind 2 stands on the members that are read as properties and kind 1 on those called as
  // methods. A table lists only the class's own members: ProEDocumentProxy's is empty, although
  // its objects answer Name and Window through the base.
  const rowS rows[] = {
      {&cadObjectC::descriptor, {"Attributes 2 0: mzComVariantArrayC*()"}},
      {&cadScriptingRootC::descriptor, {"ActiveDocument 2 0: D()", "GetDocument 1 1: D(string)"}},
      {&cadDocumentC::descriptor,
       {"Name 2 0: string()", "DisplayName 2 0: string()", "FileName 2 0: string()",
        "Regenerate 1 1: int(int)", "Models 2 0: mzComVariantArrayC*()", "Window 2 0: W()"}},
      {&cadModelC::descriptor, {"Name 2 0: string()", "DisplayName 2 0: string()"}},
      {&cadWindowC::descriptor, {"ID 2 0: int()", "Document 2 0: D()"}},
      {&cadFeatureC::descriptor, {"Name 2 0: string()", "DisplayName 2 0: string()"}},
      {&cadPartC::descriptor, {}},
      {&ProEDocumentProxy::descriptor, {}},
      {&ProEWildfireProxy::descriptor, {}},
  };
  for (const rowS& row : rows) {
    SCOPED_TRACE(row.descriptor->name);
    std::vector<std::string> found = table(row.descriptor);
    for (std::string& text : found) {
      for (const auto& [type, shortName] : {std::pair{"cadDocumentC", "D"}, std::pair{"cadWindowC", "W"}})
        if (const size_t at = text.find(": ");
            at != std::string::npos && text.find(type, at) != std::string::npos) {
          // Replaces whatever stands between the colon and the opening bracket, so Window's row
          // ends as "Window 2 0: W()" however the object type is spelled around its class name.
          const size_t open = text.find('(', at);
          text = text.substr(0, at + 2) + shortName + text.substr(open);
        }
    }
    EXPECT_EQ(found, row.members);
  }
}

}  // namespace
