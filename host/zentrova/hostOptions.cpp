/*
 * Turns the command line into hostOptionsS and holds the wait limit for the run. parseHostOptions
 * reads the arguments left to right, offering those it does not know to the convert parser and
 * then to the report parser. Rules that involve several options are checked only after the loop,
 * so the order in which options are given does not matter to them. Parsing only fills in
 * waitLimitSeconds; the limit that waits read changes through hostSetWaitLimit.
 */
#include "hostOptions.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

// The text is built at the first call and kept in a static string, so the returned pointer stays
// valid after the return.
const char* hostUsageText() {
  static const std::string text =
      std::string(
          "Usage: zentrova [options]\n"
          "Starts the engine of an installation tree, loads its plug-in modules, lets them attach,\n"
          "stops the engine and unloads them, printing what happened.\n"
          "\n"
          "Options:\n"
          "  --inst DIR       installation tree (default: the tree this program lies in)\n"
          "  --module NAME    load only this plug-in module of the bin folder (repeatable;\n"
          "                   a file name, \".so\" may be left out)\n"
          "  --create CLASS   create an object of the class through the engine after loading\n"
          "                   (repeatable)\n"
          "  --host-script F  the host's objects, answers and call-back rules (HOSTSCRIPT.md)\n"
          "  --host-journal F write every call into the host's objects to F\n"
          "  --wait-limit S   wait at most S seconds (1 to 86400, default 600) for a program\n"
          "                   that Run waits for (it is then killed) and for the host script's\n"
          "                   call-backs (the run then ends with status 1); each names the\n"
          "                   step that timed out\n") +
      hostConvertUsageText() + hostReportUsageText() +
      std::string(
          "  --help           show this text\n"
          "  --               ends the options\n"
          "\n"
          "A module named twice is loaded once. A module that loads but does not attach to the\n"
          "engine counts as failed, with the reason.\n"
          "\n"
          "A module also fails when it logs a fault (an exception it stopped) while it loads,\n"
          "runs, stops or unloads; the others go on.\n"
          "\n"
          "Exit status: 0 success, 1 a module or an object failed, the host script could not be\n"
          "read or used, or the journal or the output could not be written, 2 bad arguments\n"
          "(the journal naming the host script too) or no installation.\n"
          "With --convert: 0 only when the plug-in took the job and converted it, else 1\n"
          "(README.md).\n"
          "With --report: 0 only when the report was stored (and exported when asked), else 1;\n"
          "2 also for a catalog the geometry library refuses, a node it lacks or answers that\n"
          "cannot be read. Without --module a report run loads no plug-in module but\n"
          "reportkit.so; the dialogs' messages go to standard error (README.md).\n");
  return text.c_str();
}

namespace {

// Atomic so that threads can read it while it is set. Relaxed order is enough because the number
// stands alone and publishes no other data.
std::atomic<uint32_t> waitLimit{hostDefaultWaitLimitSeconds};

// A whole number of seconds from 1 to the largest limit; false otherwise.
bool parseWaitLimit(const std::string& text, uint32_t& seconds) {
  // At most five digits keeps std::stoul from overflowing and still fits the largest limit, 86400.
  // Signs, blanks and fractions are refused; leading zeros count as digits, so "00600" gives 600
  // but "000600" is refused.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long value = std::stoul(text);
  // The digit check still lets 0 and 86401 to 99999 through; they are refused here, and seconds
  // stays unchanged.
  if (value < 1 || value > hostMaxWaitLimitSeconds) return false;
  seconds = static_cast<uint32_t>(value);
  return true;
}

// A module is named by its file name in the bin folder: no folders, nothing that leaves it.
bool isPlainFileName(const std::string& name) {
  // Both kinds of slash are refused, as are the two folder names "." and "..", so the name cannot
  // lead to another folder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// Whether writing the journal would replace the host script: one file under both names (the
// same device and inode, so also through links), or, while the journal does not exist yet, one
// path.
bool journalIsScript(const std::string& script, const std::string& journal) {
  struct stat journalFile {};
  // Device and inode can be compared only when the journal exists. If it does and the script
  // cannot be read by stat, the two are not the same file and the answer is false.
  if (stat(journal.c_str(), &journalFile) == 0) {
    struct stat scriptFile {};
    return stat(script.c_str(), &scriptFile) == 0 && scriptFile.st_dev == journalFile.st_dev &&
           scriptFile.st_ino == journalFile.st_ino;
  }
  std::error_code scriptError, journalError;
  // Without a file to compare, the paths are made absolute and "." and ".." are resolved in the
  // text alone: "run/../a.txt" equals "a.txt". Links are not followed here.
  const std::filesystem::path scriptPath = std::filesystem::absolute(script, scriptError).lexically_normal();
  const std::filesystem::path journalPath =
      std::filesystem::absolute(journal, journalError).lexically_normal();
  return !scriptError && !journalError && scriptPath == journalPath;
}

}  // namespace

// Stops at the first error; options then keeps what was read up to that point, so it is usable
// only after true.
bool parseHostOptions(const std::vector<std::string>& args, hostOptionsS& options, std::string& error) {
  bool ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A closing "--" is accepted, but anything after it is an error, even a known option such as
    // --help.
    if (ended) {
      // The host takes no operands.
      error = "unexpected argument '" + arg + "' after --";
      return false;
    }
    if (arg == "--") {
      ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      // Reading goes on after --help, so a later bad argument still makes the call fail.
      options.help = true;
      continue;
    }
    if (arg == "--inst" || arg == "--module" || arg == "--create" || arg == "--host-script" ||
        arg == "--host-journal") {
      const std::string* given = hostOptionValue(args, i, error);
      if (!given) return false;
      const std::string& value = *given;
      if (arg == "--inst" || arg == "--host-script" || arg == "--host-journal") {
        std::string& target = arg == "--inst"          ? options.installation
                              : arg == "--host-script" ? options.hostScript
                                                       : options.hostJournal;
        // The three options share one path; target refers to the field that belongs to arg, and a
        // refusal by hostSetOnce ends the parsing.
        if (!hostSetOnce(target, arg, value, error)) return false;
      } else if (arg == "--module") {
        if (!isPlainFileName(value)) {
          error = "module '" + value + "' is not a file name of the bin folder";
          return false;
        }
        // The ending is added before the search for duplicates, so "reportkit" and "reportkit.so"
        // become one entry. A name of just ".so" is too short to count as having the ending and
        // becomes ".so.so".
        const std::string file =
            value.size() > 3 && value.compare(value.size() - 3, 3, ".so") == 0 ? value : value + ".so";
        // Named twice (also once with and once without ".so"): loaded once, in the first place.
        if (std::find(options.modules.begin(), options.modules.end(), file) == options.modules.end()) {
          options.modules.push_back(file);
        }
      } else {
        // Unlike modules, classes are not checked for duplicates: a class named twice is listed
        // twice.
        options.createClasses.push_back(value);
      }
      continue;
    }
    if (arg == "--wait-limit") {
      const std::string* given = hostOptionValue(args, i, error);
      if (!given) return false;
      if (!parseWaitLimit(*given, options.waitLimitSeconds)) {
        error = "option --wait-limit takes a whole number of seconds from 1 to " +
                std::to_string(hostMaxWaitLimitSeconds) + ", not '" + *given + "'";
        return false;
      }
      continue;
    }
    // Both parsers answer in three ways: negative for an error, positive when they took the
    // argument, 0 when it is not theirs. Only an argument that both leave is unknown.
    const int convertArgument = parseConvertArgument(args, i, options.convert, error);
    if (convertArgument < 0) return false;
    if (convertArgument > 0) continue;
    const int reportArgument = parseReportArgument(args, i, options.report, error);
    if (reportArgument < 0) return false;
    if (reportArgument > 0) continue;
    error = "unknown argument '" + arg + "' (see --help)";
    return false;
  }
  if (!checkConvertOptions(options.convert, error)) return false;
  if (!checkReportOptions(options.report, error)) return false;
  // A non-empty report class marks a report run; any one of the three convert fields then rules it
  // out.
  if (!options.report.reportClass.empty() && (!options.convert.caps.empty() || !options.convert.job.empty() ||
                                              !options.convert.updatePages.empty())) {
    error = "option --report runs alone: not with --caps, --convert or --update-pages";
    return false;
  }
  if (!options.hostJournal.empty() && options.hostScript.empty()) {
    error = "option --host-journal needs --host-script";
    return false;
  }
  // The check above has made sure that a journal comes with a script, so both paths are non-empty
  // here.
  if (!options.hostJournal.empty() && journalIsScript(options.hostScript, options.hostJournal)) {
    error = "option --host-journal names the host script " + options.hostScript +
            ": the journal would overwrite it";
    return false;
  }
  return true;
}

void hostSetWaitLimit(uint32_t seconds) { waitLimit.store(seconds, std::memory_order_relaxed); }

uint32_t hostWaitLimitSeconds() { return waitLimit.load(std::memory_order_relaxed); }
