/*
 * Offers the CAD links small helpers for variables, files, module names, user texts and automation
 * properties. The file, module and text helpers let a path object, the module lookup or the string
 * service do the work, log argument and outcome, and return the outcome. The property reads run
 * through dispatchInvokerC, whose two typed getters are defined here: they invoke the property,
 * convert the result in place and hand it out. A failed read is answered with 1, but a value that
 * cannot be converted throws _com_error.
 */
#include "QuilCadSystem/QuilCadSystem.h"

#include "QuilCadSystem/mzModule.h"
#include "QuilCadSystem/mzModuleWide.h"
#include "QuilCadSystem/mzResolveText.h"
#include "QuilCadSystem/mzSourceLocation.h"
#include "QuilCadWin/dispatchInvoker.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"

namespace {

// The default argument is evaluated at each call, so the entry carries the place of the calling
// function and not of this helper.
void logLine(const mzComStringC& text, mzSourceLocation where = mzSourceLocation::current()) {
  mzComCodeTrackRuntimeC::setCheckpoint(where.file_name(), static_cast<int32_t>(where.line()), text);
}

// "1" or "0".
mzComStringC flagText(bool value) { return mzComStringC::number(value ? 1 : 0, 10); }

// The translation context: created by the first Translate, released with the module's other
// module-wide objects (before the core's services go).
struct translationContextS {
  // CurrentModulName logs itself, so the first Translate writes a "CurrentModulName=" entry ahead
  // of its own.
  mzComStringC moduleName = CurrentModulName();
};
using translationContextT = mzModuleWideT<translationContextS, -1000>;

// Converts the invoker's result in place; a refused conversion throws _com_error.
void convertResult(QuilCadWin::dispatchInvokerC& invoker, VARTYPE type) {
  // Source and target may be the same VARIANT. Once this succeeds the result holds the requested
  // type, which is what makes reading lVal or bstrVal afterwards valid.
  const HRESULT converted = VariantChangeType(&invoker.result(), &invoker.result(), 0, type);
  if (FAILED(converted)) _com_issue_error(converted);
}

}  // namespace

mzComStringC Resolve(const mzComStringC& text) {
  logLine("Resolve Input =" + text);
  const mzComStringC result = mzResolveText(text, 63);
  logLine("Resolve Output=" + result);
  return result;
}

bool FileExists(const mzComStringC& path) {
  const mzComPathC file(path);
  // Existence alone is not enough: a folder exists too, but must give false.
  const bool result = file.exists() && file.isFile();
  logLine("FileExists:" + path + "=" + flagText(result));
  return result;
}

bool PathExists(const mzComStringC& path) {
  const mzComPathC folder(path);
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

unsigned QuilCadWin::dispatchInvokerC::getPropertyInt(IDispatch* object, const OLECHAR* name,
                                                      int32_t& value) {
  // Anything but S_OK counts as a failed read, other success codes included; value is then left as
  // the caller set it.
  if (invoke(object, name, DISPATCH_PROPERTYGET) != S_OK) return 1;
  convertResult(*this, VT_I4);
  value = result().lVal;
  return 0;
}

unsigned QuilCadWin::dispatchInvokerC::getPropertyString(IDispatch* object, const OLECHAR* name,
                                                         _bstr_t& text) {
  if (invoke(object, name, DISPATCH_PROPERTYGET) != S_OK) return 1;
  convertResult(*this, VT_BSTR);
  // The flag true makes a copy, so the caller's text does not share the string that the invoker's
  // result still holds.
  text = _bstr_t(result().bstrVal, true);
  return 0;
}

_bstr_t getDispatchName(IDispatch* object) {
  _bstr_t name;
  if (!object) return name;
  QuilCadWin::dispatchInvokerC invoker;
  // The answer is not needed: a failed read leaves name empty, which is the documented result.
  invoker.getPropertyString(object, u"Name", name);
  return name;
}

int32_t getDispatchType(IDispatch* object) {
  // Returned for a null object and for a failed read alike, so a caller cannot tell these from a
  // property whose value is 0.
  int32_t type = 0;
  if (!object) return type;
  QuilCadWin::dispatchInvokerC invoker;
  invoker.getPropertyInt(object, u"Type", type);
  return type;
}
