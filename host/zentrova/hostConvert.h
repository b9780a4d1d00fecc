// The host's translator runs from the command line: the description of a registered translator
// plug-in (--caps), one conversion of a job file through a plug-in (--convert) and the update of
// the option pages of a job's io pair (--update-pages), as the catalog runs them (README.md of this folder
// gives the options, the output and the exit status).
#pragma once

#include <string>
#include <utility>
#include <vector>

class zentrovaHostC;

struct hostConvertOptionsS {
  // --caps CLASS: print the description of the plug-in registered under that class name.
  std::string caps;
  // --convert JOB and what changes the job's execution context before the conversion.
  std::string job;
  // --update-pages JOB: the option-page update of the job's io pair.
  std::string updatePages;
  std::string input;
  // --assembly FIXTURE: INPUTDATA holds the catalog assembly of the geometry library's fixture.
  std::string assembly;
  std::string output;
  std::string plugin;
  std::string result;
  // --mesh-out FILE: the mesh assembly variant of OUTPUTDATA after --convert as the geometry
  // library's dump.
  std::string meshOut;
  // --set KEY=TEXT (--output DIR adds OUTPUTLOCATION=DIR) and --entry KEY=TEXT, in order.
  std::vector<std::pair<std::string, std::string>> sets;
  std::vector<std::pair<std::string, std::string>> entries;
  // --language L: the installation's language (TAVORIN_LANGUAGE) for the run.
  std::string language;
};

// An absolute, normalised form of a name: as it is when absolute, else below the current folder.
std::string fromCurrentFolder(const std::string& name);

// The value of the option at args[i], moving i to it; null with error when it has none (the
// last argument, or an empty one).
const std::string* hostOptionValue(const std::vector<std::string>& args, size_t& i, std::string& error);

// Sets an option given once: the value into target when it is empty, else false with error.
bool hostSetOnce(std::string& target, const std::string& option, const std::string& value,
                 std::string& error);

// Reads the option at args[i] when it is one of these (moving i past its value): 1 when it was,
// 0 when it is another option, -1 with error when its value is missing or not valid.
int parseConvertArgument(const std::vector<std::string>& args, size_t& i, hostConvertOptionsS& options,
                         std::string& error);
// Checks the options together once all are read; false with error (bad usage).
bool checkConvertOptions(const hostConvertOptionsS& options, std::string& error);
// The options' lines of the usage text.
const char* hostConvertUsageText();

// Prints the description that the plug-in registered under the class name gives (getCaps), in
// the store's file form; false with a message when there is none or it gives none.
bool hostPrintCaps(zentrovaHostC& host, const std::string& className);
// Runs the conversion of the job; true only when the plug-in took the job (ok 1) and converted it
// (answer 0). The status and the response text go to standard error.
bool hostConvertJob(zentrovaHostC& host, const hostConvertOptionsS& options);
// Hands the option pages of the job's io pair, from the plug-in's own description, to its
// updateOptionPages (mzITranslatorDialogExt); true only when it answered 0. The call is journaled
// as a method of the plug-in's class name, its status on standard error.
bool hostUpdatePages(zentrovaHostC& host, const hostConvertOptionsS& options);
