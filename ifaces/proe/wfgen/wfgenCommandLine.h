// The generator program's command line and job file: what a run is asked to do.
//
// The arguments are examined one by one; the first rule that matches decides: "-BATCHED" (batch
// mode on), "-IOC" (the next argument is a job file, read at once; the run is a job-file run from
// then on), "-META3DV2", "-NATIVE", "-UDF" (the command, without its "-"), a text starting with
// "-TD:" or "-PD:" in any case (the target or the Pro/ENGINEER program folder, the joined argument
// from its fifth character on), anything else (the source file as the joined argument; ignored in
// a job-file run). A later argument overwrites what an earlier one set. The job file is a neutral
// model tree: the execution context the launcher plug-in wrote. An embedded input is written as
// "ps3Out.ps3" into a private folder of the run, which goes when the run ends.
//
// Nothing here throws for bad input: an unreadable job file reads as an empty tree, and a failure
// to place embedded input is reported in the settings.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"

class mzTempFolderC;

// The settings a command line (and its job file) leaves.
struct wfgenSettingsS {
  mzComStringC command;
  mzComStringC targetPath;
  mzComStringC sourceFile;
  mzComStringC proEPath;
  int32_t restartLimit = 10000;
  bool batched = false;
  bool jobFileRun = false;
  // A job's embedded input could not be written (no private folder, or the write failed): the run
  // must not go on, the source file names no input of this run.
  bool inputNotWritten = false;
};

// The private folder of a run for its embedded input: made at the first job that needs it, under
// the resolved "%TEMP%", removed with its content when this object ends (at the end of the run).
class wfgenRunFolderC {
 public:
  wfgenRunFolderC();
  ~wfgenRunFolderC();
  wfgenRunFolderC(const wfgenRunFolderC&) = delete;
  wfgenRunFolderC& operator=(const wfgenRunFolderC&) = delete;
  // The folder's path; empty when it cannot be made.
  mzComStringC path();
  // The folder the next path() makes its folder under (default: the resolved "%TEMP%").
  void setParent(const mzComStringC& parent) { parent_ = parent; }

 private:
  mzComStringC parent_;
  std::unique_ptr<mzTempFolderC> folder_;
};

// The joined argument starting at arguments[index]: arguments appended with one blank between two
// while the number of double quotes appended so far is odd (all the rest when they run out); the
// quotes stay. index is left on the last argument taken.
mzComStringC wfgenJoinedArgument(const std::vector<mzComStringC>& arguments, size_t& index);

// Reads the job of the execution context root (a view without node reads as an empty tree) into
// settings: restart limit, batch mode, program folder, source file and command; the run becomes a
// job-file run.
void wfgenReadJob(const metaObjectC& root, wfgenSettingsS& settings, wfgenRunFolderC& folder);
// The same for the job file at path (a file that cannot be read, or an empty path, is an empty
// tree).
void wfgenReadJobFile(const mzComStringC& path, wfgenSettingsS& settings, wfgenRunFolderC& folder);

// The global option of the CAD interface "proeiface", section "Batch", read with the default and
// converted to text and then to an integer.
int32_t wfgenBatchOption(const char* key, const char* defaultValue);

// The arguments after the program name into settings (from their start values). A "-IOC" without
// a following argument is a job file that cannot be read.
void wfgenParseCommandLine(const std::vector<mzComStringC>& arguments, wfgenSettingsS& settings,
                           wfgenRunFolderC& folder);
