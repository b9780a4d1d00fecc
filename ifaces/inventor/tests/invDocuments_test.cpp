// Document lookup and DWF publishing against the stand-in (documents.psx): the open document found
// by its file name, and the DWF export through the add-in whose text names DWF, its file and the
// stand-in's journal compared with the fixture; without such an add-in the document's save call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/build3d.h"

namespace {

using namespace invtoolstest;

// The fixture is a function-local static: documents.psx is loaded on the first call, and the same
// constant object then serves every test here.
const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "documents.psx");
  return f;
}

class invDocumentsTest : public invToolsTest {
 protected:
  // A new part saved under the name in the test's folder (the names follow the file).
  dispPtrT savedPart(const std::string& name) {
    // Names such as "a/bolt.ipt" carry a subfolder, which has to exist before SaveAs writes into
    // it; for an existing folder the call does nothing.
    std::filesystem::create_directories(std::filesystem::path(at(name)).parent_path());
    dispPtrT part = newDocument(12290);
    (void)ids::callById(part.get(), ids::document::saveAs, DISPATCH_METHOD,
                        {_variant_t(at(name).c_str()), ids::vbool(false)});
    return part;
  }
  // Keeps only the messages that begin with the prefix, in logged order; rfind with position 0
  // tests the start of the string and nothing further in.
  std::vector<std::string> loadedLines(const logCaptureC& log) const {
    std::vector<std::string> out;
    for (const std::string& message : log.messages())
      if (message.rfind("file is loaded: ", 0) == 0) out.push_back(message);
    return out;
  }
};

TEST_F(invDocumentsTest, AnOpenDocumentIsFoundByItsFileNameAtTheLowerPosition) {
  {
    const logCaptureC log;
    mzComStringC name("bolt.ipt");
    // The name is passed in and out: a failed lookup returns 0 and must leave the caller's text as
    // it was.
    EXPECT_EQ(IsDocLoaded(documents_.get(), name), 0) << "no document is open";
    EXPECT_EQ(name.toStdString(), "bolt.ipt");
    EXPECT_TRUE(loadedLines(log).empty());
  }
  // This document takes position 1 without ever being saved, so the first bolt.ipt is expected at
  // position 2, not 1.
  const dispPtrT unsaved = newDocument(12290);
  const dispPtrT first = savedPart("a/bolt.ipt");
  // The same file name in another folder, opened later: the lookup has to stop at the lower
  // position and report the path under "a".
  const dispPtrT second = savedPart("b/bolt.ipt");
  struct caseS {
    const char* name;
    int32_t position;
    std::string found;
  };
  // A match needs the whole file name, with extension and in the same case. The empty name must
  // not match the unsaved document either.
  const caseS cases[] = {
      {"bolt.ipt", 2, at("a/bolt.ipt")},
      {"Bolt.ipt", 0, "Bolt.ipt"},
      {"", 0, ""},
      {"bolt", 0, "bolt"},
  };
  for (const caseS& c : cases) {
    // Resetting and filtering anew for each case keeps the journal to this one lookup.
    control().reset();
    control().addJournalFilter("Documents", nullptr);
    const logCaptureC log;
    mzComStringC name(c.name);
    EXPECT_EQ(IsDocLoaded(documents_.get(), name), c.position) << c.name;
    EXPECT_EQ(name.toStdString(), c.found) << c.name;
    const std::vector<std::string> lines = loadedLines(log);
    if (c.position) {
      // Comparing the whole list also proves that the second bolt.ipt was not logged.
      EXPECT_EQ(lines, std::vector<std::string>{"file is loaded: " + c.found}) << c.name;
      // The count is read again before each position.
      EXPECT_TRUE(journalIs(fixture(), "FOUND_SECOND"));
    } else {
      EXPECT_TRUE(lines.empty()) << c.name;
    }
  }
  mzComStringC name("bolt.ipt");
  EXPECT_THROW(IsDocLoaded(nullptr, name), _com_error);
}

TEST_F(invDocumentsTest, AnInactiveDwfAddInIsActivatedAndWritesTheDwfWithTheFourOptions) {
  // The part is saved before the reset and the filters, so this SaveAs stays out of the compared
  // journal.
  const dispPtrT part = savedPart("bolt.ipt");
  control().reset();
  // Its text lacks "DWF", so the search has to pass over it to the next add-in.
  control().addAddIn("Translator: STEP", 1, 1, 1);
  // The 0 makes this add-in inactive, so the export has to activate it first.
  control().addAddIn("Translator: DWF", 1, 0, 1);
  control().addJournalFilter("AddIn", nullptr);
  control().addJournalFilter("TranslationContext", nullptr);
  control().addJournalFilter("DataMedium", nullptr);
  control().addJournalFilter("NameValueMap", nullptr);
  control().addJournalFilter("PartDocument", "SaveAs");
  saveAsDWF(mzComStringC(at("bolt.dwf").c_str()), part.get(), app_.get());
  EXPECT_TRUE(journalIs(fixture(), "DWF_ACTIVATED"));
  const metaObjectC written = readTree(at("bolt.dwf"));
  std::string text = canon(written.getThis());
  // The test folder's path is cut out of the text, leaving "bolt.ipt" of a full path, because the
  // fixture cannot know that folder.
  const std::string folder = dir_.string() + "/";
  // Each pass erases one occurrence and searches again from the start; the folder is never empty,
  // so the text shrinks and the loop ends.
  for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder))
    text.erase(at, folder.size());
  EXPECT_TRUE(sameTree(parseTree(text).getThis(), fixture().part("DWF_ACTIVATED", "FILE")));
}

TEST_F(invDocumentsTest, AnAddInWithoutOptionsWritesNothingAndReportsNoError) {
  const dispPtrT part = savedPart("bolt.ipt");
  control().reset();
  // The last argument, 0 here and 1 for the add-in that exports, leaves this one without options.
  control().addAddIn("DWF Publisher", 1, 1, 0);
  control().addJournalFilter("AddIn", nullptr);
  control().addJournalFilter("PartDocument", "SaveAs");
  EXPECT_NO_THROW(saveAsDWF(mzComStringC(at("bolt.dwf").c_str()), part.get(), app_.get()));
  // An add-in that was found but cannot export does not lead to the document's own save call, so
  // no file appears.
  EXPECT_FALSE(std::filesystem::exists(at("bolt.dwf")));
  EXPECT_TRUE(journalIs(fixture(), "DWF_NO_OPTIONS"));
}

TEST_F(invDocumentsTest, WithoutADwfAddInTheDocumentSavesACopyUnderTheTarget) {
  const dispPtrT part = savedPart("bolt.ipt");
  control().reset();
  // An item with "DWF" in its text but without the add-in interface, and an add-in of another text.
  control().addAddIn("DWF Viewer", 0, 1, 1);
  // The search for "DWF" is case-sensitive: lower-case "dwf" does not count, even on an active
  // add-in.
  control().addAddIn("Translator: dwf", 1, 1, 1);
  control().addJournalFilter("AddIn", nullptr);
  control().addJournalFilter("PlainAddIn", nullptr);
  control().addJournalFilter("AddIns", nullptr);
  control().addJournalFilter("PartDocument", "SaveAs");
  saveAsDWF(mzComStringC(at("bolt.dwf").c_str()), part.get(), app_.get());
  EXPECT_TRUE(journalIs(fixture(), "DWF_SAVE_CALL"));
  EXPECT_TRUE(std::filesystem::exists(at("bolt.dwf")));
  EXPECT_EQ(QuilCadWin::text(ids::getText(part.get(), ids::document::fullFileName)).toStdString(),
            at("bolt.ipt"))
      << "a copy: the document keeps its name";
  // A null application or a null document ends in _com_error, not in a silent return.
  EXPECT_THROW(saveAsDWF(mzComStringC(at("bolt.dwf").c_str()), part.get(), nullptr), _com_error);
  EXPECT_THROW(saveAsDWF(mzComStringC(at("bolt.dwf").c_str()), nullptr, app_.get()), _com_error);
}

}  // namespace
