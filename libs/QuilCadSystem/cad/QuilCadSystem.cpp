/*
 * Offers helpers for installation variables, files, module names, user texts and automation
 * properties as free functions. Each file, module or text helper gets its result first and then
 * logs it together with the argument, so an entry shows what the caller received. Translate
 * depends on CurrentModulName through a module-wide context built on first use. The two property
 * reads turn a null object or a failed read into an empty text or 0, while a _com_error from the
 * conversion passes through to the caller.
 */
#include "QuilCadSystem/cad/QuilCadSystem.h"

#include "QuilCadSystem/mzModule.h"
#include "QuilCadSystem/mzModuleWide.h"
#include "QuilCadSystem/mzSourceLocation.h"
#include "QuilCadWin/dispatchInvoker.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzResolveText.h"

namespace {

// The place is taken where the helper is called, because a default argument is evaluated there; an
// explicit argument would replace it.
void logLine(const mzComStringC& text, mzSourceLocation where = mzSourceLocation::current()) {
  mzComCodeTrackRuntimeC::setCheckpoint(where.file_name(), static_cast<int32_t>(where.line()), text);
}

// "1" or "0".
mzComStringC flagText(bool value) { return mzComStringC::number(value ? 1 : 0, 10); }

// The translation context: created by the first Translate, released with the module's other
// module-wide objects (before the core's services go).
struct translationContextS {
  // Filled once when the context is created, so later translations neither look the name up nor
  // log it again.
  mzComStringC moduleName = CurrentModulName();
};
using translationContextT = mzModuleWideT<translationContextS, -1000>;

}  // namespace

mzComStringC Resolve(const mzComStringC& text) {
  // Logged before the work starts, so the input is on record even if resolving does not return
  // normally.
  logLine("Resolve Input =" + text);
  const mzComStringC result = mzResolveText(text, 63);
  logLine("Resolve Output=" + result);
  return result;
}

bool FileExists(const mzComStringC& path) {
  const mzComPathC file(path);
  const bool result = file.exists() && file.isFile();
  logLine("FileExists:" + path + "=" + flagText(result));
  return result;
}

bool PathExists(const mzComStringC& path) {
  const mzComPathC folder(path);
  // A file exists as well, so the folder test decides: for "part.psx" the entry ends in "=0".
  const bool result = folder.exists() && folder.isDirectory();
  logLine("PathExists:" + path + "=" + flagText(result));
  return result;
}

bool CopyFile(const mzComStringC& source, const mzComStringC& target) {
  const bool result = mzComPathC(source).copyTo(target);
  logLine("CopyFile:" + source + "->" + target + "=" + flagText(result));
  return result;
}

bool deleteFile(const mzComStringC& path) {
  const bool result = mzComPathC(path).unlink();
  logLine("deleteFile:" + path + "=" + flagText(result));
  return result;
}

mzComStringC CurrentModulName() {
  const mzComStringC result(mzThisModuleBaseName());
  logLine("CurrentModulName=" + result);
  return result;
}

mzComStringC CurrentModulPath() {
  const mzComStringC result(mzThisModuleFileName());
  logLine("CurrentModulPath=" + result);
  return result;
}

mzComStringC Translate(const mzComStringC& text) {
  const mzComStringC result = mzComStringC::translate(text, translationContextT::instance()->moduleName);
  logLine("Translate '" + text + "'->'" + result + "'");
  return result;
}

_bstr_t getDispatchName(IDispatch* object) {
  _bstr_t name;
  // Returns before an invoker exists, so a null object leaves no log entry.
  if (!object) return name;
  QuilCadWin::dispatchInvokerC invoker;
  // Writes to name only on success; otherwise the empty text goes back.
  invoker.getPropertyString(object, u"Name", name);
  return name;
}

int32_t getDispatchType(IDispatch* object) {
  int32_t type = 0;
  if (!object) return type;
  QuilCadWin::dispatchInvokerC invoker;
  // On failure type keeps its 0, so the answer needs no test.
  invoker.getPropertyInt(object, u"Type", type);
  return type;
}
