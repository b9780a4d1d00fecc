// The generator program's entry: one run converts one job. It attaches to the catalog host's
// component engine, binds the program's CAD application proxy, reads the command line (and the
// job file), logs the settings and hands the job to a ProEWildfireGenerator, whose result is the
// exit code. Every failure of the entry itself ends the run with 0 and one log line.
#include <string>
#include <vector>

#include "ProEWildfireGenerator.h"
#include "QuilCadComm/QuilCadComm.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPtr.h"
#include "proe/ProEWildfireProxy.h"
#include "proe/tkproe.h"
#include "wfgenCommandLine.h"
#include "wfgenHost.h"

namespace {

// The bind refused: the run ends as after any exception.
struct bindFailedS {};

mzComStringC flag(bool value) { return mzComStringC(value ? "1" : "0"); }

int32_t run(const std::vector<mzComStringC>& arguments) {
  if (!QuilCadComm::QuilCadCommInit(1)) {
    mzLogMessage("Unable to Connect To Quil");
    mzLogException();
    return 0;
  }
  try {
    {
      mzComPtrC proxy((new ProEWildfireProxy)->getControllingObject());
      if (!QuilCadComm::bindToApplication(proxy, mzComStringC("proeiface"),
                                          mzComStringC(std::to_string(wildfireVersion).c_str())))
        throw bindFailedS{};
    }
    wfgenSettingsS settings;
    wfgenRunFolderC folder;
    wfgenParseCommandLine(arguments, settings, folder);
    if (!settings.jobFileRun && wfgenBatchOption("Mode", "0") == 1) settings.batched = true;
    if (settings.inputNotWritten) {
      mzLogMessage(mzComStringC("embedded input not written: ") + settings.sourceFile);
      mzLogException();
      (void)QuilCadComm::QuilCadCommTerm();
      return 0;
    }
    if (settings.sourceFile.isEmpty()) {
      mzLogMessage("no filename");
      mzLogException();
      return 0;
    }
    mzLogMessage(mzComStringC("batched    :") + flag(settings.batched));
    mzLogMessage(mzComStringC("ProE Path  :") + settings.proEPath);
    mzLogMessage(mzComStringC("Command    :") + settings.command);
    mzLogMessage(mzComStringC("Target Path:") + settings.targetPath);
    mzLogMessage(mzComStringC("FileName   :") + settings.sourceFile);
    int32_t result = 0;
    {
      ProEWildfireGenerator generator;
      generator.SetBatched(settings.batched);
      generator.SetProEPath(settings.proEPath);
      generator.SetCommand(settings.command);
      generator.SetTargetPath(settings.targetPath);
      generator.SetSourceFile(settings.sourceFile);
      result = generator.Execute(settings.restartLimit);
      (void)QuilCadComm::QuilCadCommTerm();
    }
    return result;
  } catch (...) {
    mzLogMessage("exception catched");
    mzLogException();
    (void)QuilCadComm::QuilCadCommTerm();
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 0;
  std::vector<mzComStringC> arguments;
  for (int k = 1; k < argc; ++k) arguments.push_back(mzComStringC::fromLocal8Bit(argv[k]));
  // The simulated catalog host of a run started with a host script (wfgenHost.h). It lives to the
  // end of the process: on the paths that end without QuilCadCommTerm the engine still stops the
  // program's listeners at exit, and the translator plug-in's then unregisters from the host's
  // format manager.
  static wfgenHostC* const host = new wfgenHostC;
  (void)host->start();
  const int32_t result = run(arguments);
  (void)host->finish();
  return result;
}
