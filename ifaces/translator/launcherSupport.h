// What the launcher plug-ins (the Pro/ENGINEER and NX links) share: their operations' trace scope
// that logs the status answered, the load of the CAD environment that each conversion tries until
// it once succeeds, the output folder set into every document of a neutral 3D model, and the run
// of a generator program through the host's "WScript.Shell".
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "QuilCadComm/environment.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/mzProcessEnv.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObjValue.h"

// Whether the text may be a piece of a generator's file name, a release, version or bitness
// taken from a job's VERSION or INNAME: empty (a missing token, which names no generator that
// exists), or ASCII letters, digits and dots that do not begin with a dot. Anything else (a
// separator, "..", a blank, a variable reference) would make the job choose another program.
inline bool isPlainVersionToken(const mzComStringC& token) {
  const std::u16string text = token.toUtf16();
  if (!text.empty() && text.front() == u'.') return false;
  for (const char16_t c : text) {
    const bool plain =
        (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.';
    if (!plain) return false;
  }
  return true;
}

// The two tokens of a text that name a generator, a version or release and a bitness, taken one
// after another with takeToken and the separator " " after skipping the given number of tokens
// first (a format stem): the part before the first blank, and the rest after that single blank
// for the next; a missing token is empty.
struct launcherVersionTokensS {
  mzComStringC version;
  mzComStringC bits;
};

inline launcherVersionTokensS launcherVersionTokens(mzComStringC text, int32_t skipped) {
  const mzComStringC blank(" ");
  for (int32_t k = 0; k < skipped; ++k) (void)text.takeToken(blank);
  launcherVersionTokensS tokens;
  tokens.version = text.takeToken(blank);
  tokens.bits = text.takeToken(blank);
  return tokens;
}

// The first of the tokens that is not a plain version token (isPlainVersionToken); empty when all
// are plain.
inline mzComStringC refusedVersionToken(std::initializer_list<mzComStringC> tokens) {
  for (const mzComStringC& token : tokens)
    if (!isPlainVersionToken(token)) return token;
  return mzComStringC();
}

// The response text of a job refused for the token: the translated text, a colon and the token
// in double quotes.
inline mzComStringC refusedVersionText(const mzComStringC& translatedText, const mzComStringC& token) {
  return translatedText + ": \"" + token + "\"";
}

// The temporary folder of the generator runs, the folder the generators take too: the value of
// TEMP in the process environment, its name as it is ("$", "%" and "\" in it are characters of
// the name, neither references to resolve again nor separators); without it what "%TEMP%"
// resolves to.
inline mzComStringC launcherTempFolder() {
  std::string value;
  if (mzProcessEnvValue("TEMP", value) && !value.empty()) return mzComStringC::fromThirdForm(value.c_str());
  return Resolve(mzComStringC("%TEMP%"));
}

// A file of the temporary folder with a fixed name (a job or a result file), named by its path
// text: the temporary folder's name as it is, "/" and the name. The path service would read a
// "\" of the folder's name as a separator, so the file is tested and removed by that text.
class launcherTempFileC {
 public:
  explicit launcherTempFileC(const char* name) : path_(launcherTempFolder() + "/" + name) {}
  const mzComStringC& toString() const { return path_; }
  // Whether a file (of any kind) is there.
  bool exists() const {
    std::error_code error;
    return std::filesystem::symlink_status(local(), error).type() != std::filesystem::file_type::not_found &&
           !error;
  }
  // Removes it; true when it is gone.
  bool unlink() const {
    std::error_code error;
    (void)std::filesystem::remove(local(), error);
    return !exists();
  }

 private:
  std::filesystem::path local() const { return std::filesystem::path(path_.toLocal8Bit()); }
  mzComStringC path_;
};

// The body's status, inside a trace scope with the signature text while tracing is on; the scope
// also logs the status answered and an exception passing through, which goes on.
template <class Body>
unsigned launcherTraced(const char* signature, Body&& body,
                        mzSourceLocation where = mzSourceLocation::current()) {
  return mzComTraceOperation(
      signature,
      [&] {
        const unsigned status = body();
        (void)traceReturnInt(static_cast<int32_t>(status), where);
        return status;
      },
      where);
}

// Loads the CAD environment for the CAD-interface name (no application object, the version
// "9.0.3 Build 102381") unless loaded is already true; loaded takes the result, so only a failed
// load is tried again. Conversions on several threads may each load it while it is still false.
// Whether the environment is loaded.
inline bool loadLauncherEnvironment(std::atomic<bool>& loaded, const char* cadInterfaceName) {
  if (loaded.load(std::memory_order_acquire)) return true;
  mzComStringC version;
  QuilCadComm::formatVersionString(version, 9, 0, 3, 102381);
  if (!QuilCadComm::loadEnvironment(mzComPtrC(), cadInterfaceName, version)) return false;
  loaded.store(true, std::memory_order_release);
  return true;
}

// The generators save each document's native file into the folder of its creation-option setting
// "PoolPath": that setting's value (created when missing) becomes folder in the model's root and
// in every member document below it (m3dDocumentC::collectDocuments).
inline void setPoolPathOfDocuments(metaTreePtrT model, const mzComStringC& folder) {
  const m3dNodeListT documents = m3dDocumentC(model, false).collectDocuments();
  for (uint32_t k = 0; k < documents.count(); ++k) {
    const mDocumentCreationOptionSettingC poolPath =
        mDocumentC(documents[k], false).getCreationOptions().getSetting(mzComStringC("PoolPath"), 1);
    metaObjStrC(poolPath.getSafeAttr(mzComStringC("VAL")), false).set(folder);
  }
}

// A generator's command: the argument list the program gets, the program first, and the command
// line as a user would type it, which only goes to the log.
struct launcherCommandS {
  std::vector<mzComStringC> arguments;
  mzComStringC commandLine;
};

// How a generator run ended: the status of the "Run" call (0 when the program was started and
// waited for; otherwise the call's exception is in the calling thread's last error) and the
// program's exit code (0 when the call failed).
struct launcherRunS {
  int32_t status = 1;
  int32_t exitCode = 0;
  // The generators' success: the call went through and the program ended with exit code 1.
  bool succeeded() const { return status == 0 && exitCode == 1; }
};

// Writes the command line to the log (as logged from where), then starts the program through a
// new "WScript.Shell" of the engine and waits for its end: "Run" gets the argument list as an
// array, the window style 0 (hidden) and the wait flag 1. No shell reads the list, so a blank or
// a quote in an argument can neither split it nor add another. Without the shell the call goes
// to an empty object and fails with "Invoke" / "Call on NULL object" in the last error.
inline launcherRunS runLauncherCommand(const launcherCommandS& command,
                                       mzSourceLocation where = mzSourceLocation::current()) {
  mzLogMessage(command.commandLine, where);
  const mzIDispatchC shell = mzIDispatchC::createObject("WScript.Shell");
  mzComVariantArrayC list;
  for (const mzComStringC& argument : command.arguments) list.append(mzComVariantC(argument));
  mzComVariantC program;
  program = list;
  mzComVariantC exitCode;
  launcherRunS run;
  run.status = callDispatchI(shell, mzComStringC("Run"), mzDispatchMethod,
                             mzComArguments(program, int32_t{0}, int32_t{1}), &exitCode, nullptr);
  if (run.status == 0) run.exitCode = exitCode.toInt();
  return run;
}
