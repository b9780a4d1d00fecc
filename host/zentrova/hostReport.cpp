/*
 * Turns command-line options and an answers file into one report run done by a separately loaded
 * module. Options are parsed one at a time and then checked together; the run reads the answers
 * before it loads a library, so bad answers end it early. Text and file sources share one walk
 * over the top-level elements, with a reader class checking each element's content. The module's
 * entry receives pointers to the options and the parsed answers and returns the exit status.
 */
#include "hostReport.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "hostConvert.h"
#include "hostTreeReader.h"
#include "zentrovaHost.h"

namespace {

// The runner module's place: a folder of its own below the bin folder, so that the host's list of
// plug-in modules never holds it.
const char* const runnerModule = "/host/zentrovareport.so";
const char* const reportLibrary = "reportkit.so";

// An option added here also needs its own arm in parseReportArgument, whose last arm would
// otherwise store the value as the target of --to.
bool takesValue(const std::string& arg) {
  return arg == "--report" || arg == "--catalog" || arg == "--node" || arg == "--line" ||
         arg == "--answers" || arg == "--export" || arg == "--to";
}

// Reads the answers' elements; the first error wins.
class answersReaderC : public hostTreeReaderC {
 public:
  using hostTreeReaderC::hostTreeReaderC;

  // A node that must be a string.
  bool string(metaTreePtrT node, const std::string& where, const std::string& what, std::string& out) {
    // fail records the message and gives false, so its result can be returned directly.
    if (nodeClass(node) != metaNodeString) return fail(where, what + " must be a string");
    return store_.getStringText(node, &out) == 0 || fail(where, "unreadable string");
  }

  // Reads one DIALOG element, whose parts may stand in any order. On false, out may be partly
  // filled and must not be used.
  bool dialog(metaTreePtrT element, reportDialogS& out) {
    // Flags are needed to notice a repeated BUTTON, since the button's text starts as "ok" and
    // cannot show whether one was given.
    bool hasName = false, hasButton = false;
    for (metaTreePtrT part : children(element)) {
      const std::string key = keyOf(part);
      // Built anew for each part, so messages carry the dialog's name once NAME has been read; a
      // fault in a part before it is reported at "DIALOG()".
      const std::string at = "DIALOG(" + out.name + ")";
      const std::vector<metaTreePtrT> items = children(part);
      if (key == "NAME") {
        if (hasName) return fail(at, "NAME is given twice");
        if (!text(part, "DIALOG", out.name)) return false;
        if (out.name.empty()) return fail("DIALOG", "the NAME is empty");
        hasName = true;
      } else if (key == "SET") {
        reportSetS set;
        if (items.size() != 2) return fail(at, "SET needs a widget's name and one value");
        if (!string(items[0], at + " SET", "the widget's name", set.widget)) return false;
        std::string why;
        if (!readHostValue(store_, items[1], set.value, why))
          return fail(at + " SET(" + set.widget + ")", why);
        // readHostValue can yield other kinds as well; only these four are accepted as a widget's
        // value.
        if (set.value.kind != hostValueS::integer && set.value.kind != hostValueS::real &&
            set.value.kind != hostValueS::text && set.value.kind != hostValueS::boolean) {
          return fail(at + " SET(" + set.widget + ")", "the value must be a number, a string or BOOL");
        }
        out.sets.push_back(std::move(set));
      } else if (key == "SELECT" || key == "CHECK") {
        // SELECT: a catalog tree and its tree paths; CHECK: a view and the texts of its items.
        reportSelectS select;
        // Both elements have the same shape and share this branch; only the wording of the errors
        // and the list that receives the result differ.
        const std::string what = key == "SELECT" ? "a tree path" : "an item's text";
        if (items.empty()) return fail(at, key + " needs a widget's name and " + what + " or more");
        if (!string(items[0], at + " " + key, "the widget's name", select.widget)) return false;
        // Item 0 is the widget's name, so the texts start at 1: a SELECT with three items gives
        // two paths.
        for (size_t n = 1; n < items.size(); ++n) {
          select.paths.emplace_back();
          if (!string(items[n], at + " " + key + "(" + select.widget + ")", what, select.paths.back()))
            return false;
        }
        (key == "SELECT" ? out.selects : out.checks).push_back(std::move(select));
      } else if (key == "BUTTON") {
        if (hasButton) return fail(at, "BUTTON is given twice");
        if (!text(part, at, out.button)) return false;
        if (out.button.empty()) return fail(at, "the BUTTON is empty");
        hasButton = true;
      } else {
        return fail(at, "unknown element '" + key + "'");
      }
    }
    // Checked after the loop because NAME may come last.
    return hasName || fail("DIALOG", "NAME is missing");
  }

  // The button id of a message's answer.
  bool message(metaTreePtrT element, std::vector<int>& out) {
    // Ids outside 1 to 7 are refused, so the cast to int loses nothing.
    int64_t id = 0;
    if (!integer(element, "the answers", 1, 7, id)) return false;
    out.push_back(static_cast<int>(id));
    return true;
  }
};

}  // namespace

int parseReportArgument(const std::vector<std::string>& args, size_t& i, hostReportOptionsS& options,
                        std::string& error) {
  const std::string& arg = args[i];
  // Returns before i is touched, so the caller can offer the same argument to another parser.
  if (!takesValue(arg)) return 0;
  const std::string* given = hostOptionValue(args, i, error);
  if (!given) return -1;
  const std::string& value = *given;
  if (arg == "--line") {
    // A flag tells whether the option was seen, because -1 is both the default and a value the
    // user may give.
    if (options.lineGiven) {
      error = "option --line given twice";
      return -1;
    }
    size_t used = 0;
    long long id = 0;
    try {
      id = std::stoll(value, &used);
    } catch (...) {
      used = 0;
    }
    // stoll stops at the first character it cannot use: "12x" gives 12 with 2 of 3 characters used
    // and is refused. Reading into a long long lets the range be tested before the value is
    // narrowed to int.
    if (used != value.size() || id < -1 || id > INT32_MAX) {
      error = "option --line takes a line id (an integer from -1), not '" + value + "'";
      return -1;
    }
    options.lineId = static_cast<int>(id);
    options.lineGiven = true;
    return 1;
  }
  // Checked before anything is stored, so a refused kind leaves the options unchanged.
  if (arg == "--export" && value != "html" && value != "zip" && value != "pdf" && value != "mail") {
    error = "option --export takes html, zip, pdf or mail, not '" + value + "'";
    return -1;
  }
  // A mail's target is an address, kept as it was given.
  if (arg == "--to") options.exportAddress = value;
  // The last arm stands for --to, the one option left, as --line has already returned.
  std::string& target = arg == "--report"    ? options.reportClass
                        : arg == "--catalog" ? options.catalog
                        : arg == "--node"    ? options.node
                        : arg == "--answers" ? options.answers
                        : arg == "--export"  ? options.exportKind
                                             : options.exportTarget;
  // Relative paths are made absolute at once, so a later change of the current folder does not
  // move them. For a mail, exportTarget therefore holds a path form, and the recipient has to be
  // read from exportAddress.
  const bool path = arg == "--catalog" || arg == "--answers" || arg == "--to";
  // A second use of the same option fails here, since each target may be set only once.
  return hostSetOnce(target, arg, path ? fromCurrentFolder(value) : value, error) ? 1 : -1;
}

bool checkReportOptions(const hostReportOptionsS& options, std::string& error) {
  // Uses lineGiven, not lineId, so that an explicit "--line -1" without --report is noticed too.
  const bool reportOptions = !options.catalog.empty() || !options.node.empty() || options.lineGiven ||
                             !options.answers.empty() || !options.exportKind.empty() ||
                             !options.exportTarget.empty();
  // No report and none of its options is a valid command line; any of them without --report is bad
  // usage.
  if (options.reportClass.empty()) {
    if (!reportOptions) return true;
    error = "options --catalog, --node, --line, --answers, --export and --to need --report";
    return false;
  }
  if (options.catalog.empty()) {
    error = "option --report needs --catalog";
    return false;
  }
  if (options.answers.empty()) {
    error = "option --report needs --answers";
    return false;
  }
  // The two are unequal exactly when one is set and the other is not; both or neither passes.
  if (options.exportKind.empty() != options.exportTarget.empty()) {
    error = "options --export and --to go together";
    return false;
  }
  // The overload with an error code does not throw when a path cannot be examined; the answer is
  // then false, and the message below covers that case as well as a folder.
  std::error_code status;
  if (!std::filesystem::is_regular_file(options.catalog, status)) {
    error = "the catalog " + options.catalog + " is no file";
    return false;
  }
  if (!std::filesystem::is_regular_file(options.answers, status)) {
    error = "the answers " + options.answers + " are no file";
    return false;
  }
  return true;
}

// The adjacent literals form one static string, which the caller must not free.
const char* hostReportUsageText() {
  return "  --report CLASS   run the report type of the class id (MakeOrBuy, Duplicates, ...) of\n"
         "                   reportkit.so, offscreen, and print the new report's index page\n"
         "  --catalog FILE   the catalog fixture the report searches\n"
         "  --node TREEPATH  the selected catalog node (default: none)\n"
         "  --line ID        the selected line id of its part table (default: -1, none)\n"
         "  --answers FILE   the answers to the report's dialogs (README.md)\n"
         "  --export KIND    export the new report through the viewer's exporter: html, zip, pdf\n"
         "                   or mail (the ZIP file as a mail into the mail drop)\n"
         "  --to PATH        the export's target (a folder for html, a file for zip and pdf, the\n"
         "                   recipient's address for mail)\n";
}

// Walks the sibling chain and stops at the first refused element. answers is filled on the way, so
// after false it may hold a partial result; a null first adds nothing.
bool readReportAnswers(IMetaTreeApi& store, metaTreePtrT first, reportAnswersS& answers, std::string& error) {
  answersReaderC reader(store);
  for (metaTreePtrT node = first; node;) {
    const std::string key = reader.keyOf(node);
    if (key == "DIALOG") {
      // The entry is added first and filled in place, which keeps the dialogs in file order.
      answers.dialogs.emplace_back();
      if (!reader.dialog(node, answers.dialogs.back())) break;
    } else if (key == "MESSAGE") {
      if (!reader.message(node, answers.messages)) break;
    } else {
      // An element without a key is reported under the general name "the answers".
      reader.fail(key.empty() ? std::string("the answers") : key,
                  "is no answer (the answers are DIALOG and MESSAGE elements)");
      break;
    }
    metaTreePtrT next = nullptr;
    if (store.getNextSibling(node, &next) != 0) break;
    node = next;
  }
  // A refused element breaks out of the loop to here, where the reader's message decides the
  // result.
  error = reader.error;
  return error.empty();
}

// Differs from loadReportAnswers only in its source; both pass the first element to
// readReportAnswers, so text and file obey the same rules.
bool parseReportAnswers(IMetaTreeApi& store, std::string_view text, reportAnswersS& answers,
                        std::string& error) {
  return hostParseChain(store, text, error, [&](metaTreePtrT first, std::string& why) {
    return readReportAnswers(store, first, answers, why);
  });
}

bool loadReportAnswers(IMetaTreeApi& store, const std::string& path, reportAnswersS& answers,
                       std::string& error) {
  return hostLoadChain(store, path, error, [&](metaTreePtrT first, std::string& why) {
    return readReportAnswers(store, first, answers, why);
  });
}

// Must run once the host has its tree store, as the answers are parsed in it. A missing store or a
// failed load gives 1, unusable answers give 2.
int hostRunReport(zentrovaHostC& host, const hostReportOptionsS& options) {
  IMetaTreeApi* store = host.store();
  if (!store) {
    std::fprintf(stderr, "zentrova: no tree store in %s to read the answers\n", host.binFolder().c_str());
    return 1;
  }
  reportAnswersS answers;
  std::string error;
  if (!loadReportAnswers(*store, options.answers, answers, error)) {
    std::fprintf(stderr, "zentrova: answers %s\n", error.c_str());
    return 2;
  }
  // The report library, loaded as the catalog loads it; the runner module then binds to it.
  const std::string library = host.binFolder() + "/" + reportLibrary;
  // Global, so that the runner's names of its exported classes bind to it (it exports no other).
  void* reportkit = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
  // dlerror is read straight after the failed dlopen, since a later dl call could replace its
  // text.
  if (!reportkit) {
    std::fprintf(stderr, "zentrova: cannot load %s: %s\n", library.c_str(), dlerror());
    return 1;
  }
  const std::string runnerPath = host.binFolder() + runnerModule;
  // Must follow the report library, whose classes the runner binds to. RTLD_NOW resolves the
  // functions at load, so a missing one shows here and not in the middle of a run; RTLD_LOCAL
  // keeps the runner's own names out of later lookups.
  void* runner = dlopen(runnerPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!runner) {
    std::fprintf(stderr, "zentrova: cannot load the report runner %s: %s\n", runnerPath.c_str(), dlerror());
    (void)dlclose(reportkit);
    return 1;
  }
  // Stays 1 when the entry is not found; otherwise the runner's own status replaces it.
  int status = 1;
  if (auto entry = reinterpret_cast<hostReportRunnerF>(dlsym(runner, hostReportRunnerEntry))) {
    // Holds borrowed pointers only: answers is a local of this function, so the runner must not
    // use it after the entry returns.
    const hostReportRunS run{&options, &answers};
    status = entry(&run);
  } else {
    std::fprintf(stderr, "zentrova: %s has no entry %s\n", runnerPath.c_str(), hostReportRunnerEntry);
  }
  // Qt's libraries and the report library stay loaded until the process ends: Qt registers
  // exit handlers of its own, which must find their code.
  (void)runner;
  (void)reportkit;
  return status;
}
