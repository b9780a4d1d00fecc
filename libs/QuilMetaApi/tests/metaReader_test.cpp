// metaReaderC: dispatch by element name, the class-change hook, errors, log and trace entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/coreLoader.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "metaTestSupport.h"
#include "quilcore/quilcoreLogControl.h"

namespace {

// Its address also serves as the data pointer that the tests pass to the reader, so a handler can
// tell whether that pointer reached it unchanged.
std::vector<std::string> gCalls;
// Counts handler destructions across the whole program, so a test that checks it must set it to
// zero first.
int gDeleted = 0;

// Records "NAME content" and descends into the content, as a model builder's handler does.
class recordingComC : public metaComC {
 public:
  recordingComC(const char* name, const char* tag) : metaComC(name), tag_(tag) {}
  ~recordingComC() override { ++gDeleted; }
  // Null content is recorded as "-", and a data pointer other than &gCalls adds " (data lost)" to
  // the entry. Only the first content node is written, though the loop then visits its siblings
  // too.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    gCalls.push_back(tag_ + " " + (content ? canon(content) : std::string("-")) +
                     (data == &gCalls ? "" : " (data lost)"));
    // getNextSibling overwrites child, and a null there ends the loop. The 0 leaves unknown
    // elements unforced, so content without a handler, such as NAME or LINE, passes silently.
    for (metaTreePtrT child = content; child; (void)store().getNextSibling(child, &child)) {
      reader.exeNode(child, data, 0);
    }
  }

 private:
  std::string tag_;
};

// Keeps each class reported through the hook, in call order, so a test sees changes as well as
// their absence.
class classRecordingReaderC : public metaReaderC {
 public:
  std::vector<int32_t> classes;
  void onNodeClass(int32_t nodeClass) override { classes.push_back(nodeClass); }
};

// The reader takes ownership of the handlers. PART is added twice on purpose: the first one must
// win, so "SECOND PART" must never show up in gCalls.
void addHandlers(metaReaderC& reader) {
  reader.addCom(new recordingComC("PART", "PART"));
  reader.addCom(new recordingComC("SKETCH", "SKETCH"));
  reader.addCom(new recordingComC("BASE", "BASE"));
  reader.addCom(new recordingComC("PART", "SECOND PART"));
}

// Catches metaApiErrorC only; an exception of another type escapes and fails the test.
std::string messageOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const metaApiErrorC& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

// The log service of the core stand-in, writing to a file of the test.
class readerLogC {
 public:
  // When the log service can't be found, log_ stays null and ready() is false. A test must check
  // that before trace(), which uses log_ unchecked.
  readerLogC() {
    void* slot = nullptr;
    if (getCoreProcAddress("quilcoreLogControl", &slot) && slot)
      log_ = reinterpret_cast<quilcoreLogControlF>(slot)();
    path_ = testing::TempDir() + "/metaReader_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    // A file left by an earlier run would add its entries to this test's counts.
    std::remove(path_.c_str());
    if (log_) {
      log_->setOutputFile(path_.c_str());
      log_->setMessages(true);
    }
  }
  ~readerLogC() {
    if (log_) log_->reset();
    std::remove(path_.c_str());
  }
  bool ready() const { return log_ != nullptr; }
  void trace(bool on) { log_->setTracing(on); }
  // Entries whose text contains part, with the file and line part cut off.
  std::vector<std::string> entries(const std::string& kind) const {
    // kind must open the line, and the text after the first ": " is kept: a line ending in ":
    // ExeNode Name=PART" gives "ExeNode Name=PART".
    std::vector<std::string> found;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(kind, 0) != 0 || line.find("metaReader.cpp:") == std::string::npos) continue;
      found.push_back(line.substr(line.find(": ") + 2));
    }
    return found;
  }

 private:
  const quilcoreLogControlS* log_ = nullptr;
  std::string path_;
};

using linesT = std::vector<std::string>;

}  // namespace

TEST(metaReaderC, DispatchesEachNodeToTheFirstHandlerOfItsName) {
  metaFixtureC fixture("reader.psx");
  readerLogC log;
  ASSERT_TRUE(log.ready());
  gCalls.clear();
  gDeleted = 0;
  {
    classRecordingReaderC reader;
    addHandlers(reader);
    reader.execute(fixture.part("DOC", "IN"), &gCalls);
    EXPECT_EQ(gCalls, (linesT{"PART NAME(\"p\")", "SKETCH LINE", "BASE TYP(EXTRUDE)", "PART -"}));
    // The hook reports changes only, and a run over elements alone causes none.
    EXPECT_EQ(reader.classes, std::vector<int32_t>{});
    EXPECT_EQ(reader.findCommand("SKETCH"), reader.findCommand("SKETCH"));
    EXPECT_NE(reader.findCommand("PART"), nullptr);
    // Names are matched with regard to case, and a name without a handler gives null.
    EXPECT_EQ(reader.findCommand("part"), nullptr);
    EXPECT_EQ(reader.findCommand("NAME"), nullptr);
  }
  // Checked after the inner scope, because the reader deletes its four handlers, including the
  // second PART that never ran, when it is destroyed.
  EXPECT_EQ(gDeleted, 4);
  // Only handled elements leave a message: NAME, LINE and TYP are missing here.
  EXPECT_EQ(log.entries("[message]"),
            (linesT{"ExeNode Name=PART", "ExeNode Name=SKETCH", "ExeNode Name=BASE", "ExeNode Name=PART"}));
}

TEST(metaReaderC, ThrowsForNullNodesValueNodesAndForcedUnknownElements) {
  metaFixtureC fixture("reader.psx");
  classRecordingReaderC reader;
  addHandlers(reader);
  metaTreePtrT part = fixture.part("DOC", "IN");
  metaTreePtrT unknown = nullptr;
  // The fixture places UNKNOWN directly after PART.
  ASSERT_EQ(store().getNextSibling(part, &unknown), 0u);
  metaTreePtrT name = nullptr;
  ASSERT_EQ(store().getFirstChild(part, &name), 0u);
  metaTreePtrT text = nullptr;
  ASSERT_EQ(store().getFirstChild(name, &text), 0u);
  gCalls.clear();

  EXPECT_EQ(messageOf([&] { reader.exeNode(nullptr, nullptr, 0); }), "Exe to a NULL node");
  EXPECT_EQ(messageOf([&] { reader.execute(nullptr, nullptr); }), "Run to empty Node");
  EXPECT_EQ(messageOf([&] { reader.exeNode(unknown, nullptr, 1); }), "unknown commando:UNKNOWN");
  EXPECT_EQ(messageOf([&] { reader.exeNode(unknown, nullptr, 0); }), "(nothing thrown)");
  // The class comparison runs before the key test: a string node changes the class to 1.
  EXPECT_EQ(messageOf([&] { reader.exeNode(text, nullptr, 0); }), "non name token");
  // The change to the string class remains although exeNode threw afterwards, so the next update
  // with the same node adds nothing.
  EXPECT_EQ(reader.classes, std::vector<int32_t>{metaNodeString});
  reader.updateNodeClass(text);
  EXPECT_EQ(reader.classes, std::vector<int32_t>{metaNodeString});
  reader.updateNodeClass(name);
  EXPECT_EQ(reader.classes, (std::vector<int32_t>{metaNodeString, metaNodeKey}));
  // None of the calls above reached a handler, the unforced one included.
  EXPECT_EQ(gCalls, linesT{});
  // The input object of an element is its first child; a string node has none.
  EXPECT_EQ(metaComC::getInputObject(name), text);
  EXPECT_EQ(metaComC::getInputObject(text), nullptr);
}

TEST(metaReaderC, TracesExecuteAndExeNodeAndLogsExceptionsPassingThrough) {
  metaFixtureC fixture("reader.psx");
  readerLogC log;
  ASSERT_TRUE(log.ready());
  metaReaderC reader;
  // With SKETCH as the only handler, BASE passes silently inside execute and throws once it is
  // forced.
  reader.addCom(new recordingComC("SKETCH", "SKETCH"));
  metaObjectC part(fixture.part("DOC", "IN"), false);
  metaTreePtrT sketch = part.findAttr("SKETCH");
  gCalls.clear();
  log.trace(true);
  reader.execute(sketch, &gCalls);
  EXPECT_EQ(messageOf([&] { reader.exeNode(part.findAttr("BASE"), nullptr, 1); }), "unknown commando:BASE");
  log.trace(false);
  // execute over SKETCH and BASE: SKETCH, LINE (from the SKETCH handler), BASE; then BASE forced.
  const std::string exe = "exeNode(node,data,forceClass)";
  EXPECT_EQ(log.entries("[trace] 0"), (linesT{"execute(root,data)", exe, exe, exe, exe}));
  // As many as the "0" entries, so the call left by the exception is traced here too.
  EXPECT_EQ(log.entries("[trace] 1").size(), 5u);
  EXPECT_EQ(gCalls, (linesT{"SKETCH LINE"}));
  EXPECT_EQ(log.entries("[exception]").size(), 1u);
}
