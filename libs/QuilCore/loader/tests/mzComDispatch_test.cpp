// The dispatch client, end to end: the host's dispatch objects are registered as running objects
// of the core library stand-in's engine and called by name from a plug-in module loaded the way
// the host loads plug-ins; and the client's calls inside this program.
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QuilCore/loader/mzComDispatchBase.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLastError.h"
#include "coreTestSupport.h"
#include "quilcore/quilcoreEngineControl.h"

namespace {

const bool installationSet = [] { return setenv("TAVORIN", QUIL_INST_DIR, 0) == 0; }();

const quilcoreEngineControlS* control() { return standInEngineControl(); }

// The host's object: properties "Name" (text) and "Count" (integer), the methods "Add" (one
// integer, answers the new count), "Join" (answers the texts of its arguments joined by ",") and
// "Fail" (status 5 with an exception). As a loop object its
// default member answers the object itself. Records the flags and argument count of each put.
class hostObjectC final : public mzComDispatchBaseC {
 public:
  explicit hostObjectC(bool loop = false) : loop_(loop) { ++live; }
  ~hostObjectC() override { --live; }

  unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                        mzComVariantC& result, mzComPtrT<mzIException>& exception) override {
    const std::string member = name.toStdString();
    if (flags == mzDispatchPropertyPut) puts += member + "/" + std::to_string(arguments.count()) + ";";
    if (loop_ && member.empty() && flags == mzDispatchMethod) {
      result = mzComVariantC(static_cast<mzComBaseC*>(this));
      return 0;
    }
    if (member == "Name" && flags == mzDispatchPropertyGet) {
      result = name_;
      return 0;
    }
    if (member == "Name" && flags == mzDispatchPropertyPut && arguments.count() == 1) {
      return mzComVariantC(arguments.at(0)).getExt(name_);
    }
    if (member == "Count" && flags == mzDispatchPropertyGet) {
      result = count_;
      return 0;
    }
    if (member == "Count" && flags == mzDispatchPropertyPut && arguments.count() == 1) {
      return mzComVariantC(arguments.at(0)).getExt(count_);
    }
    if (member == "Add" && flags == mzDispatchMethod && arguments.count() == 1) {
      int32_t add = 0;
      if (mzComVariantC(arguments.at(0)).getExt(add) != 0) return 1;
      count_ += add;
      result = count_;
      return 0;
    }
    if (member == "Join" && flags == mzDispatchMethod) {
      mzComStringC joined;
      for (int32_t k = 0; k < arguments.count(); ++k)
        joined += (k ? mzComStringC(",") : mzComStringC()) + mzComVariantC(arguments.at(k)).toString();
      result = joined;
      return 0;
    }
    if (member == "Self" && flags == mzDispatchPropertyGet) {
      result = mzComVariantC(static_cast<mzComBaseC*>(this));
      return 0;
    }
    exception = mzComMakeException(mzComStringC("HostObject"), mzComStringC("Failed on purpose"));
    return 5;
  }

  std::string puts;
  static inline int live = 0;

 private:
  bool loop_;
  mzComStringC name_{"host"};
  int32_t count_ = 0;
};

class dispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installationSet);
    ASSERT_NE(control(), nullptr) << "no core library in " QUIL_INST_DIR;
    control()->reset();
    host_ = new hostObjectC;
    hostRef_.attach(host_->getIUnknown());
    loopRef_.attach((new hostObjectC(true))->getIUnknown());
    ASSERT_EQ(control()->registerRunningObject("test.dispatchhost", hostRef_.iface(), &hostCookie_), 0u);
    ASSERT_EQ(control()->registerRunningObject("test.loophost", loopRef_.iface(), &loopCookie_), 0u);
  }
  void TearDown() override {
    mzComGetLastErrorSlot()->detach();
    (void)control()->revokeRunningObject(hostCookie_);
    (void)control()->revokeRunningObject(loopCookie_);
    hostRef_.detach();
    loopRef_.detach();
    control()->reset();
    EXPECT_EQ(hostObjectC::live, 0);
  }

  hostObjectC* host_ = nullptr;
  mzComPtrC hostRef_;
  mzComPtrC loopRef_;
  uint32_t hostCookie_ = 0;
  uint32_t loopCookie_ = 0;
};

// The probe module, loaded with RTLD_LOCAL as the host loads plug-ins; unloaded at the end.
class probeModuleC {
 public:
  probeModuleC() : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~probeModuleC() { unload(); }
  probeModuleC(const probeModuleC&) = delete;
  probeModuleC& operator=(const probeModuleC&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  unsigned offerCounter(bool offer) {
    return reinterpret_cast<unsigned (*)(bool)>(dlsym(handle_, "dispatchProbeOfferCounter"))(offer);
  }
  std::string run(const char* scenario) {
    auto fn = reinterpret_cast<bool (*)(const char*, char*, size_t)>(dlsym(handle_, "dispatchProbeRun"));
    char buffer[2048];
    if (!fn || !fn(scenario, buffer, sizeof buffer)) return "(no such scenario)";
    return buffer;
  }
  // Unloads the module; answers whether it is gone from the process: the last-error slots of
  // its threads must not keep it loaded.
  bool unload() { return unloadModule(handle_, path); }

 private:
  static constexpr const char* path = QUIL_TEST_BIN_DIR "/dispatch_modules/dispatch_probe.so";
  void* handle_;
};

struct scenarioS {
  const char* name;
  const char* report;
};

// In the reports "|" stands for a line break of the error chain text.
const scenarioS scenarios[] = {
    {"properties",
     "valid=1;name=host;set=0;name=changed;setCount=0;callDispatchI=0;count=7;add=10;count=10;error=null;"},
    {"emptyObject",
     "kind=0;workerError=|Dispatch Call|Empty Object;set=1;workerError=|Dispatch Call|Empty "
     "Object;ownError=null;"},
    {"nullObject", "status=1;exception=null;workerError=|Invoke|Call on NULL object;ownError=null;"},
    {"clearsEarlierError",
     "afterEmpty=|Dispatch Call|Empty Object;name=changed;afterSuccess=null;fail=5;"
     "afterFail=|HostObject|Failed on purpose;setCount=0;afterSuccess=null;"},
    {"symbolChain", "created=1;extract=0;reachedInner=1;value=42;error=null;"},
    {"selfReference",
     "plainIsLoop=1;plainError=|Dispatch Call|Default member chain does not end;put=0;resolvedIsSelf=1;"
     "symbolError=|Dispatch Call|Symbol chain does not end;valueIsSelf=1;"
     "valueError=|Dispatch Call|Symbol chain does not end;"},
};

TEST_F(dispatchTest, APlugInCallsTheHostsObjectsByName) {
  for (const scenarioS& s : scenarios) {
    SCOPED_TRACE(s.name);
    probeModuleC module;
    ASSERT_TRUE(module.loaded()) << dlerror();
    EXPECT_EQ(module.run(s.name), s.report);
    EXPECT_TRUE(module.unload()) << "the module stays loaded";
  }
  // Each put carried exactly its value: Name once, Count twice (properties, clearsEarlierError).
  EXPECT_EQ(host_->puts, "Name/1;Count/1;Count/1;");
}

TEST_F(dispatchTest, ClientCallsReportThroughTheLastErrorOfTheCallingThread) {
  mzIDispatchC host = mzIDispatchC::getActiveObject("test.dispatchhost", 0);
  ASSERT_TRUE(host.isValid());
  mzComPtrT<mzIException> own;
  mzComVariantC result;
  EXPECT_EQ(host.invoke("Fail", mzComVariantArrayC(), result, own), 5u);
  ASSERT_TRUE(own.isValid()) << "the exception goes to the given slot";
  EXPECT_FALSE(mzComGetLastError().isValid()) << "and not to the last error";
  EXPECT_EQ(host.invokeExt("Name", mzComVariantArrayC(), own), 5u) << "Name is no method";
  EXPECT_EQ(mzComExceptionText(own.iface(), mzComStringC("/")).toStdString(),
            "/HostObject/Failed on purpose");
  EXPECT_EQ(host.invoke("Fail", mzComVariantArrayC(), result), 5u);
  EXPECT_TRUE(mzComGetLastError().isValid());
  // The default call discards the callee's exception; defaultValue then answers empty.
  EXPECT_EQ(host.defaultCall(result), 5u);
  EXPECT_FALSE(mzComGetLastError().isValid());
  EXPECT_TRUE(host.defaultValue().isEmpty());
  EXPECT_EQ(host.defaultPut(mzComVariantC(int32_t{1})), 5u);
  EXPECT_FALSE(mzComGetLastError().isValid());
  // A failed read logs and still answers the (empty) result; the last error holds the exception.
  EXPECT_TRUE(host.getProperty("Missing").isEmpty());
  EXPECT_TRUE(mzComGetLastError().isValid());
  EXPECT_EQ(host.getDefaultProperty(result), 5u);
}

TEST_F(dispatchTest, CallStringAnswersTheResultAsText) {
  mzIDispatchC host = mzIDispatchC::getActiveObject("test.dispatchhost", 0);
  ASSERT_TRUE(host.isValid());
  mzComVariantArrayC two;
  two.append(mzComVariantC(mzComStringC("a")));
  two.append(mzComVariantC(mzComStringC("b")));
  mzComVariantArrayC one;
  one.append(mzComVariantC(int32_t{3}));
  struct caseS {
    const char* member;
    const mzComVariantArrayC* arguments;
    bool fails;
    const char* text;  // the answer, or the text left unchanged
  };
  for (const caseS& c : {caseS{"Join", &two, false, "a,b"}, caseS{"Add", &one, false, "3"},
                         caseS{"Fail", &one, true, "kept"}}) {
    mzComStringC text("kept");
    EXPECT_EQ(host.callString(c.member, *c.arguments, text) != 0, c.fails) << c.member;
    EXPECT_EQ(text.toStdString(), c.text) << c.member;
  }
}

TEST_F(dispatchTest, ObjectsInsideVariants) {
  mzIDispatchC host = mzIDispatchC::getActiveObject("test.dispatchhost", 0);
  const mzIDispatchC self = host.getObject("Self");
  EXPECT_EQ(self.iface(), host.iface());
  EXPECT_FALSE(host.getObject("Name").isValid()) << "a text holds no object";
  const mzComVariantC holding(host);
  EXPECT_TRUE(holding.isObject());
  EXPECT_TRUE(holding.isDispatch());
  EXPECT_EQ(holding.toDispatch().iface(), host.iface());
  const mzComVariantC number(int32_t{12});
  EXPECT_FALSE(number.isObject());
  EXPECT_FALSE(number.isDispatch());
  EXPECT_EQ(number.toPlainValue().toInt(), 12) << "no call for a plain value";
  // A failed extraction leaves the target as it was.
  mzComPtrT<mzIDispatch> target = host;
  EXPECT_NE(number.getExt(target), 0u);
  EXPECT_EQ(target.iface(), host.iface());
  mzComPtrT<mzScriptSymbolRefI> symbol;
  EXPECT_NE(holding.getExt(symbol), 0u) << "the host object is no symbol";
  EXPECT_FALSE(host.isSymbolRef());
  // The default member of the host fails: toPlainValue answers what the call left.
  EXPECT_TRUE(holding.toPlainValue().isEmpty());
}

TEST_F(dispatchTest, SymbolsHoldTheirValueAndFlags) {
  const mzComPtrT<mzScriptSymbolRefI> symbol = mzComSymbolCreate(mzComVariantC("text"));
  ASSERT_TRUE(symbol.isValid());
  mzIDispatchC asDispatch(symbol);
  EXPECT_TRUE(asDispatch.isSymbolRef());
  EXPECT_EQ(asDispatch.symbolValue().toString().toStdString(), "text");
  EXPECT_EQ(asDispatch.symbolFlags(), 0);
  const mzComVariantC holding(asDispatch);
  EXPECT_FALSE(holding.isValueSymbol());
  EXPECT_TRUE(holding.valueSymbolValue().isObject()) << "without bit 0 the one-step form answers a copy";
  EXPECT_EQ(asDispatch.setProperty("Flags", mzComVariantC(int32_t{1})), 0u);
  EXPECT_TRUE(holding.isValueSymbol());
  EXPECT_EQ(holding.valueSymbolValue().toString().toStdString(), "text");
  // resolveSymbols of a symbol whose value is no object answers the symbol itself.
  EXPECT_EQ(holding.resolveSymbols().toDispatch().iface(), asDispatch.iface());
  EXPECT_EQ(mzComSymbolCreateByName("no.such.class").iface(), nullptr);
}

TEST_F(dispatchTest, ReturnValueErrors) {
  mzIDispatchC host = mzIDispatchC::getActiveObject("test.dispatchhost", 0);
  mzIException* given = nullptr;
  EXPECT_EQ(callDispatchIRetValueError(host, "Count", 1, mzComVariantArrayC(), &given), 0);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(mzComExceptionText(given, mzComStringC("|")).toStdString(),
            "|Typeconversion|Error convert return value in method 'Count'");
  given->release();
  EXPECT_FALSE(mzComGetLastError().isValid());
  EXPECT_EQ(callDispatchIRetValueError(host, "Count", 1, mzComVariantArrayC(), nullptr), 0);
  mzComStringC text;
  EXPECT_TRUE(mzComGetLastErrorText(text));
  EXPECT_EQ(text.toStdString(), "\nTypeconversion\nError convert return value in method 'Count'");
}

// A call with values: they are the arguments in order; a result of another type than a variant
// gets the converting read of the answer, and an answer that does not convert is the call's
// conversion error. Each case answers the status and the result's text.
TEST_F(dispatchTest, AMethodCallWithValuesPassesThemInOrderAndReadsTheAnswer) {
  const mzIDispatchC host = mzIDispatchC::getActiveObject("test.dispatchhost", 0);
  ASSERT_TRUE(host.isValid());
  using runT = int32_t (*)(const mzIDispatchC& host, std::string& result);
  const struct {
    const char* name;
    runT run;
    bool succeeds;
    const char* result;
    const char* lastError;
  } cases[] = {
      {"values of each kind, in order",
       [](const mzIDispatchC& object, std::string& result) {
         mzComVariantC answer;
         const int32_t status = callDispatchMethod(object, "Join", answer, "a", int32_t{2}, mzComStringC("c"),
                                                   mzComVariantC("d"));
         result = answer.toString().toStdString();
         return status;
       },
       true, "a,2,c,d", nullptr},
      {"no values",
       [](const mzIDispatchC& object, std::string& result) {
         mzComVariantC answer;
         const int32_t status = callDispatchMethod(object, "Join", answer);
         result = answer.toString().toStdString();
         return status;
       },
       true, "", nullptr},
      {"an integer result",
       [](const mzIDispatchC& object, std::string& result) {
         int32_t count = 0;
         const int32_t status = callDispatchMethod(object, "Add", count, int32_t{3});
         result = std::to_string(count);
         return status;
       },
       true, "3", nullptr},
      {"an answer that is no integer",
       [](const mzIDispatchC& object, std::string&) {
         int32_t count = 0;
         return callDispatchMethod(object, "Join", count, "x");
       },
       false, "", "\nTypeconversion\nError convert return value in method 'Join'"},
      {"a failing method",
       [](const mzIDispatchC& object, std::string&) {
         mzComVariantC answer;
         return callDispatchMethod(object, "Fail", answer, int32_t{1});
       },
       false, "", "\nHostObject\nFailed on purpose"},
      {"an empty object",
       [](const mzIDispatchC&, std::string&) {
         mzComVariantC answer;
         return callDispatchMethod(mzIDispatchC(), "Add", answer, int32_t{1});
       },
       false, "", "\nInvoke\nCall on NULL object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mzComGetLastErrorSlot()->detach();
    std::string result;
    const int32_t status = c.run(host, result);
    EXPECT_EQ(status == 0, c.succeeds) << status;
    EXPECT_EQ(result, c.result);
    mzComStringC error;
    EXPECT_EQ(mzComGetLastErrorText(error), c.lastError != nullptr);
    if (c.lastError) {
      EXPECT_EQ(error.toStdString(), c.lastError);
    }
  }
}

// The module's clearLastErrorC empties its slots when the engine stops.
TEST_F(dispatchTest, TheEnginesStopEmptiesAPlugInsLastError) {
  probeModuleC module;
  ASSERT_TRUE(module.loaded()) << dlerror();
  ASSERT_EQ(module.run("setError"), "attached=1;error=|Dispatch Call|Empty Object;");
  ASSERT_EQ(control()->start(), 0u);
  EXPECT_EQ(module.run("readError"), "error=|Dispatch Call|Empty Object;") << "server init leaves it";
  ASSERT_EQ(control()->stop(), 0u);
  EXPECT_EQ(module.run("readError"), "error=null;");
}

// The host calls a plug-in's proxy object by name through the engine's running objects.
TEST_F(dispatchTest, TheHostCallsAPlugInsProxyObjectByName) {
  probeModuleC module;
  ASSERT_TRUE(module.loaded()) << dlerror();
  ASSERT_EQ(module.offerCounter(true), 0u);
  {
    mzIDispatchC counter = mzIDispatchC::getActiveObject("probe.counter", 0);
    ASSERT_TRUE(counter.isValid());
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(int32_t{20}));
    arguments.append(mzComVariantC("22"));
    EXPECT_EQ(counter.invoke("add", arguments).toInt(), 42);
    EXPECT_EQ(counter.setProperty("TOTAL", mzComVariantC(int32_t{5})), 0u);
    EXPECT_EQ(counter.getProperty("Total").toInt(), 5);
    mzComVariantC result;
    EXPECT_EQ(counter.getProperty("Missing", result), 4u);
    mzComStringC text;
    ASSERT_TRUE(mzComGetLastErrorText(text));
    EXPECT_EQ(text.toStdString(),
              "\nget 'Missing' is not member of object 'probeCounterC'\nObject call error");
  }
  // The error object is the module's: it goes before the module does, as at server done.
  mzComGetLastErrorSlot()->detach();
  EXPECT_EQ(module.offerCounter(false), 0u);
  EXPECT_TRUE(module.unload());
}

TEST_F(dispatchTest, CallIntAnswersTheResultAsAnIntegerAndATextThatIsNoneAsTheCallsTypeError) {
  mzIDispatchC host = mzIDispatchC::getActiveObject("test.dispatchhost", 0);
  ASSERT_TRUE(host.isValid());
  const mzComVariantArrayC texts = mzComArguments(mzComStringC("a"), mzComStringC("b"));
  const mzComVariantArrayC digits = mzComArguments(mzComStringC("42"));
  const mzComVariantArrayC one = mzComArguments(int32_t{3});
  struct caseS {
    const char* member;
    unsigned flags;
    const mzComVariantArrayC* arguments;
    bool fails;
    int32_t value;      // the answer, or the value left unchanged (-7)
    const char* error;  // the last error's chain afterwards
  };
  const mzComVariantArrayC none;
  for (const caseS& c : {
           caseS{"Count", mzDispatchPropertyGet, &none, false, 0, "null"},
           caseS{"Add", mzDispatchMethod, &one, false, 3, "null"},
           caseS{"Join", mzDispatchMethod, &digits, false, 42, "null"},  // the converting reading
           caseS{"Join", mzDispatchMethod, &texts, true, -7,
                 "/Typeconversion/Error convert return value in method 'Join'"},
           caseS{"Fail", mzDispatchMethod, &one, true, -7, "/HostObject/Failed on purpose"},
       }) {
    int32_t value = -7;
    EXPECT_EQ(mzIDispatchC::callInt(host, c.member, c.flags, *c.arguments, value) != 0, c.fails) << c.member;
    EXPECT_EQ(value, c.value) << c.member;
    const mzComPtrT<mzIException> error = mzComGetLastError();
    EXPECT_EQ(error.isValid() ? mzComExceptionText(error.iface(), mzComStringC("/")).toStdString() : "null",
              c.error)
        << c.member;
  }
  int32_t value = -7;
  EXPECT_NE(mzIDispatchC::callInt(mzIDispatchC(), "Add", mzDispatchMethod, one, value), 0u);
  EXPECT_EQ(value, -7);
}

}  // namespace
