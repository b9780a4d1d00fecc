// The log client against the core library stand-in's log service (loaded from the installation
// tree), the built-in log service, and logging without any core library (in a child process).

#include "QuilCore/loader/mzComLog.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCadSystem/mzRuntimeLog.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzResolveText.h"
#include "coreTestSupport.h"
#include "quilcore/quilcoreLogControl.h"

namespace {

// A file that does not exist gives no lines, so a test in which nothing was written sees an empty
// list.
std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// "file:line" as an entry gives the place.
std::string placeOf(const mzSourceLocation& where) {
  return std::string(where.file_name()) + ':' + std::to_string(where.line());
}

// Entries of one test go to a file of their own; settings are back to the environment's after.
class LogServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inChild("standin")) GTEST_SKIP() << "runs in the child of LogClient.RunsAgainstTheStandIn";
    // The control table is looked up as an export of the loaded library, so the tests can steer
    // the service directly while the entries go through the log client.
    control_ = coreExport<quilcoreLogControlF>("quilcoreLogControl");
    ASSERT_NE(control_, nullptr) << "the core library stand-in is not loaded";
    log_ = control_();
    path_ = testing::TempDir() + "/mzComLog_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    // Lines left by an earlier run would otherwise spoil the exact line counts.
    std::remove(path_.c_str());
    ASSERT_TRUE(log_->setOutputFile(path_.c_str()));
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, and log_ is still null then.
    if (log_) log_->reset();
    std::remove(path_.c_str());
  }
  // Reads the whole file afresh, so each call gives all entries written since SetUp, not just the
  // new ones.
  std::vector<std::string> entries() const { return readLines(path_); }

  quilcoreLogControlF control_ = nullptr;
  const quilcoreLogControlS* log_ = nullptr;
  std::string path_;
};

TEST_F(LogServiceTest, ChannelWritesTheLevelsAtOrAboveItsThresholdAndBuildsNoTextBelow) {
  // Set before the channel exists: the StaticLogger takes its threshold over when it registers.
  log_->setChannelThreshold("test.log.threshold", 10000);
  StaticLogger channel("test.log.threshold");
  EXPECT_EQ(channel.currentThreshold(), 10000);

  struct Case {
    int32_t level;
    bool written;
  };
  // The threshold itself counts as written and one below it does not: 10000 and 30000 pass, 5000
  // and 9999 are dropped. That leaves two built texts and two lines.
  const Case cases[] = {{5000, false}, {10000, true}, {30000, true}, {9999, false}};
  int built = 0;
  for (const Case& c : cases) {
    // The text is passed as a callable, which runs only if the level passes the threshold. The
    // counter inside it shows that a dropped entry costs no text.
    channel.entry(c.level, __PRETTY_FUNCTION__, [&] {
      ++built;
      return mzComStringC(("entry " + std::to_string(c.level)).c_str(), -1);
    });
  }
  EXPECT_EQ(built, 2);
  const std::vector<std::string> lines = entries();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(contains(lines[0], "[channel] test.log.threshold 10000 ")) << lines[0];
  EXPECT_TRUE(contains(lines[0], "mzComLog_test.cpp:")) << lines[0];
  EXPECT_TRUE(contains(lines[0], ": entry 10000")) << lines[0];
  EXPECT_TRUE(contains(lines[1], ": entry 30000")) << lines[1];
}

namespace logplace {

struct Shelf {
  // The unnamed parameters and the const are there for their spelling: g++ and clang place the
  // blanks around * and & differently in __PRETTY_FUNCTION__.
  int32_t stock(StaticLogger& channel, const char*, int*) const {
    channel.entry(mzLogLevelInfo, __PRETTY_FUNCTION__, [] { return mzComStringC("stock", -1); });
    return 0;
  }
};

template <class T>
void put(StaticLogger& channel, T) {
  // In a template, __PRETTY_FUNCTION__ also lists the template arguments, which the two compilers
  // write as "[with T = double]" and "[T = double]".
  channel.entry(mzLogLevelInfo, __PRETTY_FUNCTION__, [] { return mzComStringC("put", -1); });
}

}  // namespace logplace

// The function text of a channel entry is the calling function's whole declaration, spelt alike
// under g++ and clang.
TEST_F(LogServiceTest, AnEntryNamesTheCallingFunctionsFullDeclaration) {
  log_->setChannelThreshold("test.log.place", 0);
  StaticLogger channel("test.log.place");
  (void)logplace::Shelf().stock(channel, "bolt", nullptr);
  logplace::put(channel, 2.5);
  const std::vector<std::string> lines = entries();
  ASSERT_EQ(lines.size(), 2u);
  const std::string expected[] = {
      "int32_t {anonymous}::logplace::Shelf::stock(StaticLogger&, const char*, int*) const: stock",
      "void {anonymous}::logplace::put(StaticLogger&, T) [with T = double]: put",
  };
  for (size_t i = 0; i < 2; ++i) {
    // Skips the place, whose directory depends on the build. After ".cpp:" come the line number
    // and a blank, and the rest is the function and the text.
    const size_t at = lines[i].find(".cpp:");
    ASSERT_NE(at, std::string::npos) << lines[i];
    const size_t blank = lines[i].find(' ', at);
    ASSERT_NE(blank, std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].substr(blank + 1), expected[i]);
  }
}

TEST(mzLogFunctionSignature, SpellsClangsPrettyNamesAsGxxDoes) {
  // Clang's spelling is turned into that of g++, and a name already spelt that way must come
  // through unchanged. The function that returns a function pointer shows that a "(*" is left
  // alone.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"const char *(anonymous namespace)::Probe::run(const std::string &, int *) const",
       "const char* {anonymous}::Probe::run(const std::string&, int*) const"},
      {"const char* {anonymous}::Probe::run(const std::string&, int*) const",
       "const char* {anonymous}::Probe::run(const std::string&, int*) const"},
      {"void shop::tmpl(T) [T = int]", "void shop::tmpl(T) [with T = int]"},
      {"void shop::tmpl(T) [with T = int]", "void shop::tmpl(T) [with T = int]"},
      {"char **g(int &&, const int *const)", "char** g(int&&, const int* const)"},
      {"int (*f())(int)", "int (*f())(int)"},
  };
  for (const auto& c : cases) EXPECT_EQ(mzLogFunctionSignature(c.in), c.out) << c.in;
  // A null name gives an empty text, so callers need not check first.
  EXPECT_EQ(mzLogFunctionSignature(nullptr), "");
}

TEST_F(LogServiceTest, OffChannelWritesNothingAndIsNotHandedBack) {
  log_->setChannelThreshold("test.log.off", mzLogChannelOff);
  log_->setChannelThreshold("test.log.on", 0);
  // The number of registered channels depends on what else the program has registered, so only the
  // difference is checked.
  const int32_t before = log_->registeredChannels();
  {
    StaticLogger off("test.log.off");
    EXPECT_EQ(off.currentThreshold(), mzLogChannelOff);
    bool built = false;
    // Even the failure level does not get through a channel that is off, and its text is not
    // built.
    off.entry(mzLogLevelFailure, __PRETTY_FUNCTION__, [&] {
      built = true;
      return mzComStringC("never", -1);
    });
    EXPECT_FALSE(built);
    StaticLogger on("test.log.on");
    // Two loggers exist but the count rose by one: the service does not keep a record for the
    // channel that is off.
    EXPECT_EQ(log_->registeredChannels(), before + 1);
  }
  // Both loggers are destroyed by now, but only the registered one may be handed back. Handing
  // back the other too would bring the count below its starting value.
  EXPECT_EQ(log_->registeredChannels(), before);
  EXPECT_TRUE(entries().empty());
}

TEST_F(LogServiceTest, SettingsComeFromTheEnvironmentAndBadItemsAreSkipped) {
  setenv("QUILCORE_LOG_LEVEL", "10000", 1);
  // Both ';' and ',' separate items. "bad" has no '=', "=3" has no name and "test.env.c=abc" has
  // no number, so these three are skipped and the others still count.
  setenv("QUILCORE_LOG_CHANNELS", "test.env.a=5000;test.env.b=off,bad,=3,test.env.c=abc", 1);
  setenv("QUILCORE_LOG_FILE", path_.c_str(), 1);
  setenv("QUILCORE_LOG_TRACE", "1", 1);
  // The service reports each skipped item on stderr while reset reads the variables.
  testing::internal::CaptureStderr();
  log_->reset();
  const std::string complaints = testing::internal::GetCapturedStderr();
  // The variables are removed at once, so that the reset in TearDown does not read them again.
  unsetenv("QUILCORE_LOG_LEVEL");
  unsetenv("QUILCORE_LOG_CHANNELS");
  unsetenv("QUILCORE_LOG_FILE");
  unsetenv("QUILCORE_LOG_TRACE");

  struct Case {
    const char* name;
    int32_t threshold;
  };
  // test.env.c, whose item was bad, and test.env.d, which has none, both get the general level of
  // 10000.
  const Case cases[] = {
      {"test.env.a", 5000}, {"test.env.b", mzLogChannelOff}, {"test.env.c", 10000}, {"test.env.d", 10000}};
  for (const Case& c : cases) {
    StaticLogger channel(c.name);
    EXPECT_EQ(channel.currentThreshold(), c.threshold) << c.name;
  }
  EXPECT_TRUE(mzLogIsTracing());
  for (const char* bad : {"\"bad\"", "\"=3\"", "\"test.env.c=abc\""})
    EXPECT_TRUE(contains(complaints, bad)) << complaints;
  // This single entry shows that the file and the trace setting were both taken from the
  // environment.
  mzLogTrace(mzLogTraceEnter, "x()");
  ASSERT_EQ(entries().size(), 1u);
}

TEST_F(LogServiceTest, UnregisteredRecordRegistersOnItsFirstEntry) {
  log_->setChannelThreshold("test.log.lazy", 10000);
  StaticLogger channel("test.log.lazy");
  channel.threshold = mzLogChannelUnregistered;  // as before its static initialiser ran
  // The unregistered value lets the entry through to registration, which fetches the real
  // threshold of 10000. The info level equals it, so this first entry is written and not lost.
  channel.entry(mzLogLevelInfo, __PRETTY_FUNCTION__, [] { return mzComStringC("late", -1); });
  EXPECT_EQ(channel.currentThreshold(), 10000);
  ASSERT_EQ(entries().size(), 1u);
}

TEST_F(LogServiceTest, TracedOperationThatThrowsLogsEnterLeaveExceptionAndRethrowsTheSameException) {
  log_->setTracing(true);
  ASSERT_TRUE(mzLogIsTracing());
  // Not derived from std::exception, so the tracing has to cope with a type it knows nothing
  // about.
  struct failure {
    int id;
  };
  const void* thrown = nullptr;
  const void* caught = nullptr;
  try {
    mzComTraceOperation("convert(options, callback)", [&]() -> int {
      // The inner try notes the address of the exception object as it leaves the body. The outer
      // handler catches by reference, so an equal address proves that the same object was passed
      // on and not a copy.
      try {
        throw failure{17};
      } catch (failure& f) {
        thrown = &f;
        throw;
      }
    });
  } catch (failure& f) {
    caught = &f;
    EXPECT_EQ(f.id, 17);
  }
  EXPECT_NE(caught, nullptr);
  EXPECT_EQ(caught, thrown);
  const std::vector<std::string> lines = entries();
  // The order is enter, leave, exception. The leave entry comes even though the body threw, which
  // keeps enter and leave in pairs.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(contains(lines[0], "[trace] 0 ") && contains(lines[0], ": convert(options, callback)"))
      << lines[0];
  EXPECT_TRUE(contains(lines[1], "[trace] 1 ")) << lines[1];
  // There is no result to show, so the entry ends right after the colon and blank.
  EXPECT_TRUE(lines[1].ends_with(": ")) << lines[1];
  EXPECT_TRUE(contains(lines[2], "[exception] ")) << lines[2];
}

TEST_F(LogServiceTest, TracedOperationRunsItsBodyOnceWhateverTheSwitchSays) {
  for (bool tracing : {false, true}) {
    log_->setTracing(tracing);
    int runs = 0;
    // Gives 10 after one run; a body that was run twice would give 20.
    const int result = mzComTraceOperation("count()", [&] { return ++runs * 10; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(result, 10);
  }
  const std::vector<std::string> lines = entries();
  ASSERT_EQ(lines.size(), 2u);  // only the traced run writes, enter and leave
  EXPECT_TRUE(contains(lines[0], ": count()"));
}

TEST_F(LogServiceTest, CallTraceWritesTheResultTextByType) {
  log_->setTracing(true);
  struct object {
    int x;
  };
  EXPECT_EQ(mzComTraceCall("isOpen()", [] { return true; }), true);
  EXPECT_EQ(mzComTraceCall("isClosed()", [] { return false; }), false);
  EXPECT_EQ(mzComTraceCall("count()", [] { return int32_t{-42}; }), -42);
  EXPECT_EQ(mzComTraceCall("name()", [] { return mzComStringC("bolt", -1); }).toStdString(), "bolt");
  // A type the trace has no text for is logged as "unknown", and the object still reaches the
  // caller intact.
  EXPECT_EQ(mzComTraceCall("object()", [] { return object{3}; }).x, 3);
  mzComTraceCall("lockUI()", [] {});
  const std::vector<std::string> lines = entries();
  // Six calls with two entries each: call i has its enter entry at 2 * i and its leave entry at 2
  // * i + 1.
  ASSERT_EQ(lines.size(), 12u);
  // In the order of the calls above: the bools as 1 and 0, the number, the string, the type
  // without a text, and nothing for void.
  const char* const results[] = {"1", "0", "-42", "bolt", "unknown", ""};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(contains(lines[2 * i], "[trace] 0 ")) << lines[2 * i];
    EXPECT_TRUE(contains(lines[2 * i + 1], "[trace] 1 ")) << lines[2 * i + 1];
    EXPECT_TRUE(lines[2 * i + 1].ends_with(std::string(": ") + results[i])) << lines[2 * i + 1];
  }
}

TEST_F(LogServiceTest, TraceAliasesWriteAndHandTheResultBack) {
  log_->setTracing(true);
  int32_t status = 7;
  bool done = true;
  // One place is handed to all four calls, so their entries can be compared whole.
  const mzSourceLocation here = mzSourceLocation::current();
  // The int and bool forms take a pointer, log the value it points to and return the same pointer,
  // so they can be wrapped around an expression without changing it.
  EXPECT_EQ(traceReturnInt(&status, here), &status);
  EXPECT_EQ(traceReturnBool(&done, here), &done);
  EXPECT_EQ(traceReturnValue(mzComStringC("ok", -1), here).toStdString(), "ok");
  mzLogTrace(mzLogTraceEnter, "step()", here);
  const std::vector<std::string> lines = entries();
  ASSERT_EQ(lines.size(), 4u);
  const std::string place = placeOf(here);
  EXPECT_EQ(lines[0], "[trace] 1 " + place + ": 7");
  EXPECT_EQ(lines[1], "[trace] 1 " + place + ": 1");
  EXPECT_EQ(lines[2], "[trace] 1 " + place + ": ok");
  EXPECT_EQ(lines[3], "[trace] 0 " + place + ": step()");
}

TEST_F(LogServiceTest, MessagesAndExceptionEntries) {
  log_->setMessages(true);
  // With messages on, setting a checkpoint writes a message entry with the file and line it was
  // given.
  mzComCodeTrackRuntimeC::setCheckpoint("util.cpp", 12, mzComStringC("FileExists:/tmp/a=1", -1));
  // The line break is written as a backslash and an n, so that one entry stays one line in the
  // file.
  mzLogMessage("util.cpp", 13, "two\nlines");
  const mzSourceLocation here = mzSourceLocation::current();
  try {
    throw std::runtime_error("disk full");
  } catch (...) {
    // Takes its text from the exception being handled, so it has to be called inside the handler.
    mzLogException(here);
  }
  // Writes no entry of its own; the three lines come from the calls before it.
  mzLogSetMode(0);
  const std::vector<std::string> lines = entries();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[message] util.cpp:12: FileExists:/tmp/a=1");
  EXPECT_EQ(lines[1], "[message] util.cpp:13: two\\nlines");
  EXPECT_EQ(lines[2], "[exception] " + placeOf(here) + ": disk full");
}

// A fault (an exception stopped at the module's edge) is an exception entry and a failure entry
// that names the module; the service hands each exception entry made inside a handler, with the
// module whose code made it, to its fault observer, whatever the thresholds are.
TEST_F(LogServiceTest, AFaultNamesTheModuleAndReachesTheFaultObserver) {
  std::vector<std::pair<std::string, std::string>> faults;
  log_->setFaultObserver(
      [](void* context, const char* module, const char* description) {
        // A lambda without captures converts to the plain function pointer the service takes, so
        // the vector comes in through the context pointer.
        static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(module,
                                                                                              description);
      },
      &faults);
  const mzSourceLocation outside = mzSourceLocation::current();
  // It still writes an exception entry, which says that no exception is being handled, but the
  // observer is not called.
  mzLogException(outside);  // outside a handler: no fault
  struct caseS {
    int32_t threshold;
    bool written;
  } cases[] = {{mzLogLevelFailure, true}, {mzLogChannelOff, false}};
  for (const caseS& c : cases) {
    // The threshold holds back only the channel entry. The exception entry and the call of the
    // observer come in both passes.
    log_->setChannelThreshold(mzComModuleFaultChannel, c.threshold);
    try {
      throw std::runtime_error("listener failed");
    } catch (...) {
      mzRuntimeLogFault("a test call");
    }
  }
  // faults is a local of this test, so the service must let go of its address before the test
  // returns.
  log_->setFaultObserver(nullptr, nullptr);
  const std::vector<std::string> lines = entries();
  // One entry from outside a handler, two from the first pass (exception and channel) and one from
  // the second, where the channel is off.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[exception] " + placeOf(outside) + ": no exception is being handled");
  const std::string text = "QuilCore_loader_tests: a test call failed with an exception: listener failed";
  EXPECT_TRUE(contains(lines[1], "[exception] ") && contains(lines[1], ": listener failed")) << lines[1];
  EXPECT_EQ(lines[2].rfind("[channel] tavorin.libs.QuilCore.mzcom.module 30000 ", 0), 0u) << lines[2];
  EXPECT_TRUE(contains(lines[2], ": " + text)) << lines[2];
  EXPECT_TRUE(contains(lines[3], "[exception] ") && contains(lines[3], ": listener failed")) << lines[3];
  // The service names the program as it was started (a link to the test program here).
  const std::pair<std::string, std::string> fault{program_invocation_short_name, "listener failed"};
  // Two equal faults, one for each pass; the call outside a handler added none.
  EXPECT_EQ(faults, (std::vector<std::pair<std::string, std::string>>{fault, fault}));
}

// Every form of the log client writes its entries at the file and line of its call here, not at
// a place inside the log client. Each case answers the line of its log call.
TEST_F(LogServiceTest, EntriesCarryTheFileAndLineOfTheirCall) {
  log_->setTracing(true);
  log_->setChannelThreshold("test.log.where", 0);
  StaticLogger channel("test.log.where");
  using lineT = uint_least32_t;
  // Each write function takes its own line number and adds one, so the log call must stay on the
  // very next line. A line put between the two breaks the case.
  const struct {
    const char* kind;
    // How many entries the call writes: 2 for the forms that log both enter and leave, otherwise
    // 1.
    size_t entries;
    lineT (*write)(StaticLogger& channel);
  } cases[] = {
      {"[message] ", 1,
       [](StaticLogger&) {
         const lineT line = mzSourceLocation::current().line() + 1;
         mzLogMessage("text");
         return line;
       }},
      {"[message] ", 1,
       [](StaticLogger&) {
         const lineT line = mzSourceLocation::current().line() + 1;
         mzLogMessage(mzComStringC("string", -1));
         return line;
       }},
      {"[trace] 0 ", 1,
       [](StaticLogger&) {
         const lineT line = mzSourceLocation::current().line() + 1;
         mzLogTrace(mzLogTraceEnter, "step()");
         return line;
       }},
      {"[trace] ", 2,
       [](StaticLogger&) {
         const lineT line = mzSourceLocation::current().line() + 1;
         // Writes enter when built and leave when destroyed at the end of the lambda. Both are in
         // the file before it is read, and both must carry the line of this declaration.
         const mzComTraceScopeC scope("scope()");
         return line;
       }},
      {"[trace] 1 ", 1,
       [](StaticLogger&) {
         const lineT line = mzSourceLocation::current().line() + 1;
         (void)traceReturnInt(3);
         return line;
       }},
      {"[trace] ", 2,
       [](StaticLogger&) {
         const lineT line = mzSourceLocation::current().line() + 1;
         (void)mzComTraceCall("count()", [] { return 4; });
         return line;
       }},
      {"[trace] ", 2,
       [](StaticLogger&) {
         const lineT line = mzSourceLocation::current().line() + 1;
         mzComTraceOperation("run()", [] {});
         return line;
       }},
      {"[exception] ", 1,
       [](StaticLogger&) {
         // Declared outside the try so that the value set in the handler is still there for the
         // return.
         lineT line = 0;
         try {
           throw std::runtime_error("failed");
         } catch (...) {
           line = mzSourceLocation::current().line() + 1;
           mzLogException();
         }
         return line;
       }},
      {"[channel] test.log.where 10000 ", 1,
       [](StaticLogger& channel) {
         const lineT line = mzSourceLocation::current().line() + 1;
         channel.entry(mzLogLevelInfo, __PRETTY_FUNCTION__, [] { return mzComStringC("entry", -1); });
         return line;
       }},
  };
  // The file grows from case to case. seen counts the lines already checked, so each case looks
  // only at its own.
  size_t seen = 0;
  for (const auto& c : cases) {
    // The call of write runs the case, so the entries must be read after this line.
    const std::string place = "/mzComLog_test.cpp:" + std::to_string(c.write(channel));
    const std::vector<std::string> lines = entries();
    ASSERT_EQ(lines.size(), seen + c.entries) << c.kind;
    for (; seen < lines.size(); ++seen) {
      const std::string& line = lines[seen];
      EXPECT_TRUE(line.starts_with(c.kind)) << line;
      const size_t at = line.find(place);
      ASSERT_NE(at, std::string::npos) << place << " in " << line;
      EXPECT_TRUE(line[at + place.size()] == ':' || line[at + place.size()] == ' ') << line;
    }
  }
}

TEST(mzILogServiceFallback, DoesNothingAndLeavesTheTracingByteAlone) {
  mzILogService* fallback = loggerFallback();
  ASSERT_NE(fallback, nullptr);
  // A value that is neither 0 nor 1, so a write of either would show.
  uint8_t tracing = 0x5a;
  EXPECT_EQ(fallback->isTracing(&tracing), 0u);
  EXPECT_EQ(tracing, 0x5a);
  mzLogChannelS record{mzLogChannelUnregistered, "x", 0};
  EXPECT_EQ(fallback->registerChannel(&record), 0u);
  // The fallback answers 0 but leaves the record unregistered, so a channel that uses it keeps the
  // unregistered threshold.
  EXPECT_EQ(record.threshold, mzLogChannelUnregistered);
  EXPECT_EQ(fallback->channelEntry(&record, 1, "f", "g", 2, mzComStringC("t", -1)), 0u);

  mzComPtrC out;
  EXPECT_EQ(fallback->queryInterface(mzIIDS("mzILogService"), out), 0u);
  // The query hands out the fallback object itself, not another one made for the caller.
  EXPECT_EQ(out.iface(), static_cast<mzIUnknown*>(fallback));
  mzComPtrC unknown;
  EXPECT_EQ(fallback->queryInterface(mzIIDS("mzIUnknown"), unknown), 0u);
  EXPECT_TRUE(unknown.isValid());
  mzComPtrC none;
  // An interface it does not have gives 1 and an empty pointer.
  EXPECT_EQ(fallback->queryInterface(mzIIDS("mzIDispatch"), none), 1u);
  EXPECT_FALSE(none.isValid());
}

TEST(mzComServiceSlot, MissingExportUsesTheFallbackOnce) {
  // constinit makes the compiler reject the slot if it needed code at start-up, so it is ready
  // before any static initialiser could use it.
  static constinit mzComServiceSlotT<mzILogService> slot{"getNoSuchLogService", &loggerFallback};
  mzILogService* first = slot.get();
  ASSERT_NE(first, nullptr);
  // The second call gives the same fallback object.
  EXPECT_EQ(slot.get(), first);
}

TEST(mzComServiceSlot, MissingServiceWithoutFallbackShowsTheStartupErrorAtEveryUse) {
  // With no fallback given, a missing export leaves nothing to hand out, and get answers null.
  static constinit mzComServiceSlotT<mzIVariantService> slot{"getNoSuchVariantService"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(slot.get(), nullptr);
  EXPECT_EQ(slot.get(), nullptr);
  const std::string shown = testing::internal::GetCapturedStderr();
  const std::string text = "Error Load Service:getNoSuchVariantService";
  const size_t first = shown.find(text);
  ASSERT_NE(first, std::string::npos) << shown;
  // Searches on behind the first hit: the error has to appear twice, once for each get, so a
  // failed lookup is not passed over silently later.
  EXPECT_NE(shown.find(text, first + text.size()), std::string::npos) << shown;
  EXPECT_TRUE(contains(shown, "Fatal QUIL Startup Error")) << shown;
}

TEST(mzComServiceSlotStandIn, ServicesOfTheStandInResolveOnceAndStay) {
  if (!inChild("standin")) GTEST_SKIP();
  mzILogService* log = getLogServiceInstance();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(getLogServiceInstance(), log);
  // Shows that the service came from the library; the two checks before it would hold for the
  // fallback too.
  EXPECT_NE(log, loggerFallback());
}

TEST(LogClient, RunsAgainstTheStandIn) {
  // The marker is set in a child, so a child that reaches this test does not start another child.
  if (std::getenv(childMarker)) GTEST_SKIP();
  // The service tests, which skip themselves in the parent, run here for real. A result of 0 means
  // that the child's tests passed.
  EXPECT_EQ(runInChild("standin", "LogServiceTest.*:mzComServiceSlotStandIn.*", standInInstallation()), 0);
}

TEST(LogWithoutCore, IsSilentAndNeverTraces) {
  if (!inChild("nocore")) GTEST_SKIP() << "runs in the child of LogClient.IsANoOpWithoutCoreLibrary";
  // Makes sure that no core library is loaded; with one, the checks below would not test the case
  // they are meant for.
  ASSERT_EQ(coreExport<quilcoreLogControlF>("quilcoreLogControl"), nullptr);
  EXPECT_FALSE(mzLogIsTracing());
  EXPECT_EQ(mzComProxyObjLog.currentThreshold(), mzLogChannelUnregistered);
  StaticLogger channel("test.nocore");
  int built = 0;
  // The channel cannot get a threshold from the do-nothing service, so the entry is not filtered
  // and its text is built, though nothing is written.
  channel.entry(mzLogLevelFailure, __PRETTY_FUNCTION__, [&] {
    ++built;
    return mzComStringC("x", -1);
  });
  EXPECT_EQ(built, 1);  // the do-nothing service leaves the threshold at -2
  EXPECT_EQ(channel.currentThreshold(), mzLogChannelUnregistered);
  int runs = 0;
  // Without a service the operation still runs once, and its exception reaches the caller
  // unchanged in type.
  EXPECT_THROW(mzComTraceOperation("f()",
                                   [&] {
                                     ++runs;
                                     throw std::logic_error("x");
                                   }),
               std::logic_error);
  EXPECT_EQ(runs, 1);
  mzLogMessage("f.cpp", 1, "m");
  mzLogSetMode(0);
  // The tracking call hands its argument through, so code wrapped in it works the same without a
  // log service.
  EXPECT_EQ(mzComCodeTrackFunctionCall(5), 5);
  EXPECT_EQ(mzComStringC("still works", -1).toStdString(), "still works");
}

TEST(LogClient, IsANoOpWithoutCoreLibrary) {
  if (std::getenv(childMarker)) GTEST_SKIP();
  EXPECT_EQ(runInChild("nocore", "LogWithoutCore.*", noCoreInstallation()), 0);
}

TEST(ServicesAfterUnload, LogFallsBackAndOtherServicesAreGoneWithoutABox) {
  if (!inChild("closing")) GTEST_SKIP() << "runs in the child of LogClient.StopsUsingTheCoreOnceItIsUnloaded";
  // The three services are fetched before the clean-up, so their slots are filled and the test
  // shows that filled slots are emptied, not just that a first lookup fails.
  mzILogService* log = getLogServiceInstance();
  ASSERT_NE(log, loggerFallback());
  ASSERT_NE(getVariantServiceInstance(), nullptr);
  ASSERT_NE(getResolverServiceInstance(), nullptr);
  mzRunGlobalCleanupAll();  // what unloading the module does: the core library is freed
  EXPECT_EQ(getLogServiceInstance(), loggerFallback());
  EXPECT_FALSE(mzLogIsTracing());
  // After the unload a missing service is expected: get answers null without the start-up error
  // that a missing export shows.
  testing::internal::CaptureStderr();
  EXPECT_EQ(getVariantServiceInstance(), nullptr);
  EXPECT_EQ(getResolverServiceInstance(), nullptr) << "the resolver slot is emptied with the others";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A logger made this late, as in a static destructor, must still accept an entry although the
  // library behind the service has gone.
  StaticLogger late("test.late");
  late.entry(mzLogLevelFailure, __PRETTY_FUNCTION__, [] { return mzComStringC("after unload", -1); });
}

TEST(LogClient, StopsUsingTheCoreOnceItIsUnloaded) {
  if (std::getenv(childMarker)) GTEST_SKIP();
  // Needs a child of its own, because the clean-up frees the core library for the whole process
  // and other service tests there would lose it.
  EXPECT_EQ(runInChild("closing", "ServicesAfterUnload.*", standInInstallation()), 0);
}

}  // namespace
