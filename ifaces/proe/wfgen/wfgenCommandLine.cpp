// The generator program's command line and job file (wfgenCommandLine.h).
#include "wfgenCommandLine.h"

#include "QuilCadComm/environment.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/cad/mzTempFolder.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "proe/tkproe.h"

namespace {

// The name of the embedded input's file in the run's folder.
constexpr const char* embeddedInputName = "ps3Out.ps3";

// Hops from one double quote to the next, restarting one past each hit until indexOf returns a
// negative position. wfgenJoinedArgument needs just the parity of the sum: an odd total means a
// quoted text is still open.
int32_t quotesIn(const mzComStringC& text) {
  int32_t count = 0;
  for (int32_t at = text.indexOf(mzComStringC("\"")); at >= 0; at = text.indexOf(mzComStringC("\""), at + 1))
    ++count;
  return count;
}

// A "FILE" input names a user-defined feature when its last extension (a trailing version number
// dropped) is "gph", written so.
mzComStringC commandOfFile(const mzComStringC& name) {
  // For example, "slot.gph.3" loses its version 3, ends in "gph" and gives "UDF", while
  // "slot.prt.3" gives "NATIVE".
  return lastExtensionWithoutVersion(name) == mzComStringC("gph") ? mzComStringC("UDF")
                                                                  : mzComStringC("NATIVE");
}

}  // namespace

// Constructor and destructor are defined here because the header only declares mzTempFolderC; the
// unique_ptr needs the complete type to delete it.
wfgenRunFolderC::wfgenRunFolderC() = default;
wfgenRunFolderC::~wfgenRunFolderC() = default;

mzComStringC wfgenRunFolderC::path() {
  // The folder is made once and kept, so every later call returns the same path, and a setParent
  // after the first call no longer moves it.
  if (!folder_) {
    const mzComStringC parent = parent_.isEmpty() ? Resolve(mzComStringC("%TEMP%")) : parent_;
    folder_ = std::make_unique<mzTempFolderC>(parent, mzComStringC("wfgen"));
  }
  return folder_->path();
}

// The shell splits a quoted path at its blanks, and this puts it together again. From -TD:"C:\My
// and Files" the first piece has one quote, so the second is appended; the total is then two, and
// the loop stops with index on the second piece. The caller's own ++index then moves past both.
mzComStringC wfgenJoinedArgument(const std::vector<mzComStringC>& arguments, size_t& index) {
  mzComStringC text = arguments[index];
  int32_t quotes = quotesIn(text);
  while (quotes % 2 != 0 && index + 1 < arguments.size()) {
    ++index;
    text += mzComStringC(" ") + arguments[index];
    quotes += quotesIn(arguments[index]);
  }
  return text;
}

void wfgenReadJob(const metaObjectC& root, wfgenSettingsS& settings, wfgenRunFolderC& folder) {
  const mDllIfaceExecuteIOC job(root.getThis(), false);
  const mDllIfaceOptionsC options = job.getCustomData().getOptions();
  settings.restartLimit = mDllBatchExportPageC::getBatchRestartLimit(options);
  settings.batched = mDllBatchExportPageC::getBatchMode(options) != 0;
  settings.proEPath = options.getTransferOptions()
                          .findPage(mzComStringC("PROEWILDFIREPAGE"))
                          .getOption(mzComStringC("proeExeDir"))
                          .getTextValue();
  const metaTreePtrT input = job.getInputData();
  const metaObjectC content(input, false);
  // A "FILE" node refers to a file already on disk, so this branch never asks for the run's folder
  // and none is made for it.
  if (content.isValidObj() && content.getNodeClassKey() == mzComStringC("FILE")) {
    const mzComStringC name = mDllIfaceFileNameC(input, false).getName();
    settings.sourceFile = pathToString(mzComPathC(name));
    settings.command = commandOfFile(name);
  } else {
    const mzComStringC place = folder.path();
    settings.inputNotWritten = place.isEmpty();
    // Without a folder the bare name remains, so the entry has a name to log; it tests
    // inputNotWritten before it would use the source file.
    settings.sourceFile = place.isEmpty() ? mzComStringC(embeddedInputName) : place + "/" + embeddedInputName;
    // No content: nothing to write; the file stays missing in the new folder, so the job fails.
    // The folder is new, so a file there after the save is this run's.
    if (!place.isEmpty() && content.isValidObj()) {
      (void)content.saveToFile(settings.sourceFile, 1, 1);
      if (!mzComPathC(settings.sourceFile).isFile()) settings.inputNotWritten = true;
    }
    // An embedded input has no file name to judge by, so the command comes from the job itself.
    settings.command = job.getInName();
  }
  settings.jobFileRun = true;
}

void wfgenReadJobFile(const mzComStringC& path, wfgenSettingsS& settings, wfgenRunFolderC& folder) {
  metaObjectC tree;
  // When the test fails the tree stays empty, yet wfgenReadJob still runs on it, so the run counts
  // as a job-file run even then.
  if (!path.isEmpty() && mzComPathC(path).isFile()) tree = metaObjectC::createFromFile(path, true, 1);
  wfgenReadJob(tree, settings, folder);
}

int32_t wfgenBatchOption(const char* key, const char* defaultValue) {
  const QuilCadComm::mzComApiPtrT<mzIDispatchC> options =
      QuilCadComm::getGlobalOptions(mzComStringC("proeiface"));
  return QuilCadComm::getGlobalOption(options, mzComStringC("Batch"), mzComStringC(key),
                                      mzComVariantC(mzComStringC(defaultValue)))
      .toString()
      .toInt();
}

void wfgenParseCommandLine(const std::vector<mzComStringC>& arguments, wfgenSettingsS& settings,
                           wfgenRunFolderC& folder) {
  for (size_t index = 0; index < arguments.size(); ++index) {
    // Options are compared before plain text, so the last branch sees only what no option matched.
    // Since later values win, "-NATIVE" after "-IOC" replaces the job's command, and before it is
    // replaced by the job's.
    const mzComStringC& argument = arguments[index];
    if (argument == mzComStringC("-BATCHED")) {
      settings.batched = true;
    } else if (argument == mzComStringC("-IOC")) {
      // The index is not moved past the job file's path. The path comes round as the next argument
      // and, matching no option, is dropped in the last branch because jobFileRun is now set.
      wfgenReadJobFile(index + 1 < arguments.size() ? arguments[index + 1] : mzComStringC(), settings,
                       folder);
    } else if (argument == mzComStringC("-META3DV2") || argument == mzComStringC("-NATIVE") ||
               argument == mzComStringC("-UDF")) {
      settings.command = argument.mid(1);
    } else if (argument.startsWith(mzComStringC("-TD:"), mzComStringC::caseInsensitive)) {
      // Four characters are the length of "-TD:"; quotes inside the value are kept.
      settings.targetPath = wfgenJoinedArgument(arguments, index).mid(4);
    } else if (argument.startsWith(mzComStringC("-PD:"), mzComStringC::caseInsensitive)) {
      settings.proEPath = wfgenJoinedArgument(arguments, index).mid(4);
    } else if (!settings.jobFileRun) {
      settings.sourceFile = wfgenJoinedArgument(arguments, index);
    }
  }
}
