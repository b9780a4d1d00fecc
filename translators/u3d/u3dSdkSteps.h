// The SDK step convention that the U3D exporter and importer share: the plug-in's log channel,
// the levels of its progress texts and failed calls, and the steps of one operation, each made
// only while the result code is not negative and stored there.
#pragma once

#include <utility>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "u3d/IFXCOM.h"
#include "u3d/IFXCoreServices.h"
#include "u3d/IFXDataTypes.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXSceneGraph.h"

namespace u3dsteps {

inline StaticLogger u3dLog("tavorin.libs.Translators.u3d");

inline constexpr int32_t progressLevel = 5000;
inline constexpr int32_t destinationLevel = 10000;
inline constexpr int32_t failedCallLevel = 40000;

// The SDK step convention of one operation: the operation's name logged on entry; each
// step runs only while the result code is not negative and stores its result there; a step on an
// object that is missing answers IFX_E_INVALID_POINTER, as the SDK answers a null; a failing step
// with a call text is reported as a checkpoint and at 40000.
class sdkStepsC {
 public:
  // function: the operation's __PRETTY_FUNCTION__, which its entries carry; operation: the text
  // logged on entry, none when null.
  sdkStepsC(IFXRESULT& result, const char* operation, const char* function,
            mzSourceLocation where = mzSourceLocation::current())
      : result_(result), function_(function) {
    if (operation) log(operation, where);
  }

  bool ok() const { return IFXSUCCESS(result_); }

  void log(const char* text, mzSourceLocation where = mzSourceLocation::current()) const {
    logAt(
        progressLevel, [&] { return mzComStringC(text); }, where);
  }
  template <class MakeText>
  void logAt(int32_t level, MakeText&& makeText, mzSourceLocation where = mzSourceLocation::current()) const {
    u3dLog.entry(level, function_, std::forward<MakeText>(makeText), where);
  }
  // A checkpoint and a log entry at 40000 of the text.
  void report(const mzComStringC& text, mzSourceLocation where = mzSourceLocation::current()) const {
    mzComCodeTrackRuntimeC::setCheckpoint(where.file_name(), mzLogLine(where), text);
    logAt(
        failedCallLevel, [&] { return text; }, where);
  }
  void logStatus(mzSourceLocation where = mzSourceLocation::current()) const {
    log(ok() ? "res ok" : "res fail", where);
  }

  // A step with a call text.
  template <class Call>
  void call(const char* callText, Call&& sdkCall, mzSourceLocation where = mzSourceLocation::current()) {
    if (!ok()) return;
    result_ = std::forward<Call>(sdkCall)();
    if (!ok()) failed(callText, where);
  }
  template <class I, class Call>
  void call(const char* callText, I* object, Call&& sdkCall,
            mzSourceLocation where = mzSourceLocation::current()) {
    call(
        callText, [&] { return object ? sdkCall(*object) : IFX_E_INVALID_POINTER; }, where);
  }
  // A step without a call text: a failure shows only in the result code.
  template <class Call>
  void quietCall(Call&& sdkCall) {
    if (ok()) result_ = std::forward<Call>(sdkCall)();
  }
  template <class I, class Call>
  void quietCall(I* object, Call&& sdkCall) {
    quietCall([&] { return object ? sdkCall(*object) : IFX_E_INVALID_POINTER; });
  }

 private:
  void failed(const char* callText, const mzSourceLocation& where) const {
    report(mzComStringC("call %1 failed with %2").arg(mzComStringC(callText)).arg(result_), where);
  }

  IFXRESULT& result_;
  const char* function_;
};

template <class I>
void** slot(I*& pointer) {
  return reinterpret_cast<void**>(&pointer);
}

// Core services of the base profile and their scene graph, each step with its call text.
inline void createCoreServices(sdkStepsC& steps, IFXCoreServices*& coreServices, IFXSceneGraph*& sceneGraph) {
  steps.call("IFXCreateComponent(CID_IFXCoreServices, IID_IFXCoreServices,(void**)&pCoreServices)", [&] {
    return IFXCreateComponent(CID_IFXCoreServices, IID_IFXCoreServices, slot(coreServices));
  });
  steps.call("pCoreServices->Initialize(IFXPROFILE_BASE)", coreServices,
             [](IFXCoreServices& services) { return services.Initialize(IFXPROFILE_BASE); });
  steps.call(
      "pCoreServices->GetSceneGraph(IID_IFXSceneGraph, (void**)&pSceneGraph)", coreServices,
      [&](IFXCoreServices& services) { return services.GetSceneGraph(IID_IFXSceneGraph, slot(sceneGraph)); });
}

}  // namespace u3dsteps
