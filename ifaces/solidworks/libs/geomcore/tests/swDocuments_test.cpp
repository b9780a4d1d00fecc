// The documents the SolidWorks stand-in has open, found by file name and path, files on disk,
// components that share a file, and the opening of a document by path with its view and fit.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/automation/autoValue.h"
#include "solidworks/swDocuments.h"
#include "swLinkTestSupport.h"

namespace {

namespace fs = std::filesystem;
using swtest::heldC;

// Test documents are made by copying this one part, so QUIL_SOURCE_DIR has to point at a readable
// source tree while the tests run.
const std::string fixture =
    std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/sketch.sldprt";

// Files are put in the test folder by partFile, while open goes straight to the application and so
// bypasses the code under test. What that code did is then read back from the journal through
// members and argumentsOf. The journal keeps growing until swControl().reset(), so a test that
// compares whole call lists resets it before each case.
class swDocumentsTest : public swtest::solidWorksTest {
 protected:
  // A copy of the fixture part at the test folder's name.
  std::string partFile(const std::string& name) {
    const std::string path = at(name);
    // Without overwrite_existing, copy_file throws when the name is already there, as it would be
    // for two names differing in case on a file system that ignores case.
    fs::copy_file(fixture, path, fs::copy_options::overwrite_existing);
    return path;
  }
  // Returns void because the ASSERT macros need it. A fatal failure leaves only this helper, not
  // the test that called it, so doc may still be empty there.
  void open(const std::string& path, LONG type, heldC<ISwModelDoc>& doc) {
    LONG errors = -1, warnings = -1;
    // The _bstr_t temporaries live until the whole expression has been evaluated, so the BSTR
    // pointers stay valid during the call.
    ASSERT_EQ(app_->OpenDocument(_bstr_t(path.c_str()).GetBSTR(), type, 1, _bstr_t(L"").GetBSTR(), &errors,
                                 &warnings, doc.out()),
              S_OK);
    ASSERT_TRUE(doc) << path;
  }
  // The members of the journal's calls in their order.
  std::vector<std::string> members() {
    std::vector<std::string> names;
    for (const swtest::journalCallS& call : journal()) names.push_back(call.member);
    return names;
  }
  // The argument at index (from 0) of each call of member in the journal.
  std::vector<std::string> argumentsOf(const std::string& member, int index) {
    return swlinktest::journalArguments(at("arguments.journal"), member, index);
  }
};

// The name passed to findOpenDocumentPath is both input and output: a hit replaces it with the
// full path, a miss leaves it as it was. That is why name is assigned anew before each later
// lookup.
TEST_F(swDocumentsTest, OpenDocumentsAreFoundByExactFileNameAndPathAndFilesOnDisk) {
  mzComStringC name("Bracket.sldprt");
  EXPECT_EQ(findOpenDocumentPath(app_.p, name), 0) << "no document is open";
  EXPECT_EQ(name, mzComStringC("Bracket.sldprt"));

  ASSERT_GT(newPart(), 0);  // a document without a path comes first in the walk
  const std::string path = partFile("Bracket.sldprt");
  // Stays on disk and is never opened, which separates the two questions asked in the table below.
  const std::string onDisk = partFile("Other.sldprt");
  heldC<ISwModelDoc> doc;
  open(path, 1, doc);

  name = mzComStringC("bracket.sldprt");
  EXPECT_EQ(findOpenDocumentPath(app_.p, name), 0) << "file names differ in case";
  EXPECT_EQ(name, mzComStringC("bracket.sldprt"));
  name = mzComStringC("Bracket.sldprt");
  EXPECT_EQ(findOpenDocumentPath(app_.p, name), 1);
  EXPECT_EQ(name, mzComStringC(path.c_str()));

  // The column open is the answer of isDocumentOpen, loadedOrPresent that of
  // isFileLoadedOrPresent. An open document counts for both, a file that merely exists only for
  // the second.
  struct caseS {
    const char* what;
    std::string path;
    int32_t open, loadedOrPresent;
  };
  // Open documents are matched by the text of the path. With the doubled separator the text
  // differs, so open is 0, yet the file system resolves it to the same file and the second answer
  // is 1. The row in other case expects 0 twice and so relies on a file system that distinguishes
  // case. A folder exists on disk but does not count as a file.
  const caseS cases[] = {
      {"the open path", path, 1, 1},
      {"the open path in other case", at("BRACKET.sldprt"), 0, 0},
      {"the open path with a doubled separator", dir_.string() + "//Bracket.sldprt", 0, 1},
      {"a file on disk that is not open", onDisk, 0, 1},
      {"neither open nor on disk", at("missing.sldprt"), 0, 0},
      {"a folder", dir_.string(), 0, 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    const mzComStringC text(c.path.c_str());
    EXPECT_EQ(isDocumentOpen(app_.p, text), c.open);
    EXPECT_EQ(isFileLoadedOrPresent(app_.p, text), c.loadedOrPresent);
    // The third argument must not change the answer in any of these rows.
    EXPECT_EQ(isFileLoadedOrPresent(app_.p, text, 7), c.loadedOrPresent);
  }
  // A null application raises E_POINTER instead of answering 0, so callers cannot mistake it for
  // "not open".
  try {
    (void)isDocumentOpen(nullptr, mzComStringC(path.c_str()));
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

TEST_F(swDocumentsTest, ADocumentIsOpenedByTheTypeOfItsExtensionAndShownOnlyWhenItOpened) {
  // The field made says whether the file is put on disk first; type is the number expected to
  // reach OpenDocument, whether or not the opening succeeds.
  struct caseS {
    const char* file;
    bool made;
    int type;
    bool opens;
  };
  // The extension is compared without regard to case, and .sldlfp is passed as type 1 just like
  // .sldprt. An extension without a part type, or no extension, gives 0. The call is made even
  // then, so refusal comes from OpenDocument and not from an earlier check.
  const caseS cases[] = {
      {"x.SLDPRT", true, 1, true},         {"y.sldlfp", true, 1, true}, {"z.slddrw", true, 0, false},
      {"missing.sldprt", false, 1, false}, {"", false, 0, false},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.file);
    // The empty name is kept as an empty path; sent through at() it would take on the test folder.
    const std::string path = !*c.file ? std::string() : c.made ? partFile(c.file) : at(c.file);
    // Empties the journal, so the exact comparisons below see only the calls of this case.
    swtest::swControl().reset();
    const long before = ledgerCount("app");
    swcom::swPtrC<ISwModelDoc> document;
    // A swPtrC built from a raw pointer takes over a reference without adding one. This AddRef
    // supplies the one that the temporary releases at the end of the call, which is why the count
    // must return to the value taken before it.
    app_->AddRef();
    Cquilswxaddin::openDocument(document, swcom::swPtrC<ISwApplication>(app_.p), mzComStringC(path.c_str()));
    EXPECT_EQ(ledgerCount("app"), before) << "the application reference is released";
    // Comparing with a list of one element also proves that OpenDocument was called just once.
    EXPECT_EQ(argumentsOf("OpenDocument", 1), std::vector<std::string>{std::to_string(c.type)});
    EXPECT_EQ(argumentsOf("OpenDocument", 2), std::vector<std::string>{"1"});
    EXPECT_EQ(static_cast<bool>(document), c.opens);
    // The order counts as well: the view is set and fitted after the document has opened, and a
    // refused opening must leave no view call at all.
    const std::vector<std::string> opened{"OpenDocument", "DocumentCall240", "ShowNamedView",
                                          "ViewZoomToFit"};
    const std::vector<std::string> refused{"OpenDocument"};
    EXPECT_EQ(members(), c.opens ? opened : refused);
    if (!document) continue;
    // GetType is journaled too, so it may be called only after members() has been compared.
    LONG type = 0;
    ASSERT_EQ(document->GetType(&type), S_OK);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(argumentsOf("ShowNamedView", 0), std::vector<std::string>{"*Isometric"});
    EXPECT_EQ(argumentsOf("ShowNamedView", 1), std::vector<std::string>{"7"});
    EXPECT_EQ(argumentsOf("DocumentCall240", 0), std::vector<std::string>{"BOOL(1)"});
  }
}

TEST_F(swDocumentsTest, ComponentsOfOneFileInDifferentCaseAreShared) {
  (void)partFile("bracket.sldprt");
  (void)partFile("BRACKET.sldprt");
  (void)partFile("plate.sldprt");
  // Writes a minimal assembly of two components whose FILE entries carry no folder; the parts lie
  // beside it in the test folder. The stream is a temporary, so the file is flushed and closed
  // before the path is returned.
  const auto assembly = [&](const std::string& name, const char* first, const char* second) {
    const std::string path = at(name);
    std::ofstream(path)
        << "SWASSEMBLY( TITLE(\"A\") FEATURES( SWFEATURE( NAME(\"Origin\") "
           "TYPE(\"OriginProfileFeature\") ) ) CONFIGURATIONS( SWCONFIGURATION( NAME(\"Default\") ) ) "
           "COMPONENTS( SWCOMPONENT( NAME(\"C-1\") FILE(\""
        << first << "\") ) SWCOMPONENT( NAME(\"C-2\") FILE(\"" << second << "\") ) ) )\n";
    return path;
  };
  struct caseS {
    const char* what;
    const char* first;
    const char* second;
    int32_t shared;
  };
  const caseS cases[] = {
      {"one file in different case", "bracket.sldprt", "BRACKET.sldprt", 1},
      {"one file twice", "bracket.sldprt", "bracket.sldprt", 1},
      {"two files", "bracket.sldprt", "plate.sldprt", 0},
  };
  int32_t made = 0;
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    heldC<ISwModelDoc> doc;
    // Counting made up gives a1.sldasm, a2.sldasm and a3.sldasm, so no case opens the path of an
    // earlier one.
    open(assembly("a" + std::to_string(++made) + ".sldasm", c.first, c.second), 2, doc);
    heldC<ISwConfiguration> configuration;
    ASSERT_EQ(doc->GetActiveConfiguration(configuration.out()), S_OK);
    heldC<ISwComponent> root;
    ASSERT_EQ(configuration->GetRootComponent(root.out()), S_OK);
    _variant_t children;
    ASSERT_EQ(root->GetChildren(&children), S_OK);
    // The array pointer below may be read only if the variant really holds an array of dispatch
    // pointers.
    ASSERT_EQ(children.vt, VT_ARRAY | VT_DISPATCH);
    LONG k = 0;
    IDispatch* first = nullptr;
    ASSERT_EQ(SafeArrayGetElement(children.parray, &k, &first), S_OK);
    const swcom::swPtrC<ISwComponent> component = swcom::queryAs<ISwComponent>(first);
    // SafeArrayGetElement added a reference of its own. The typed pointer holds another, so this
    // one is given back at once.
    first->Release();
    // The list contains the component itself. The 0 expected for two different files shows that
    // its own entry is not counted as sharing.
    EXPECT_EQ(isComponentFileSharedInList(children, component.get()), c.shared);
    // The component alone in its list shares with nothing.
    const _variant_t alone =
        cadauto::arrayOf(VT_DISPATCH, {_variant_t(static_cast<IDispatch*>(component.get()))});
    EXPECT_EQ(isComponentFileSharedInList(alone, component.get()), 0);
    // An entry that is not a component.
    const _variant_t mixed = cadauto::arrayOf(
        VT_DISPATCH, {_variant_t(static_cast<IDispatch*>(component.get())), _variant_t(doc.p)});
    // The component's own entry comes first and raised nothing when alone, so the error must stem
    // from the document in second place. ADD_FAILURE, unlike FAIL, lets the remaining cases run.
    try {
      (void)isComponentFileSharedInList(mixed, component.get());
      ADD_FAILURE() << "no error raised";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), E_POINTER);
    }
  }
}

TEST_F(swDocumentsTest, TheExchangeFileIsInTheFirstExistingFolder) {
  const char* kept = std::getenv("TEMP");
  // Copied before setenv, which may invalidate the pointer getenv returned; afterwards kept serves
  // only as a flag for whether TEMP was set.
  const std::string old = kept ? kept : "";
  ASSERT_EQ(setenv("TEMP", dir_.c_str(), 1), 0);
  // EXPECT and not ASSERT, so that a mismatch still reaches the lines restoring TEMP for later
  // tests in the process.
  EXPECT_EQ(exchangeFilePath().toStdString(), (dir_ / "tavorin.io").string());
  if (kept)
    setenv("TEMP", old.c_str(), 1);
  else
    unsetenv("TEMP");
}

}  // namespace
