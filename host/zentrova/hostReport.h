// The host's report runs from the command line (--report): one report type of the report library
// run over a catalog fixture with its dialogs answered from a file, the new report optionally
// exported through the report viewer's exporter (README.md of this folder gives the options, the
// answers file's syntax, the output and the exit status). The Qt side of the run lives in the
// runner module (reportRunner/), which the host loads only for --report.
#pragma once

#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "hostScript.h"

class zentrovaHostC;

struct hostReportOptionsS {
  // --report CLASS: the report class id; empty: no report run.
  std::string reportClass;
  // --catalog FILE (made absolute), --node TREEPATH, --line ID, --answers FILE.
  std::string catalog;
  std::string node;
  int lineId = -1;
  bool lineGiven = false;
  std::string answers;
  // --export html|zip|pdf|mail and --to PATH (made absolute); the address of --to as it was
  // given, the recipient of a mail.
  std::string exportKind;
  std::string exportTarget;
  std::string exportAddress;
};

// Reads the option at args[i] when it is one of these (moving i past its value): 1 when it was,
// 0 when it is another option, -1 with error when its value is missing or not valid.
int parseReportArgument(const std::vector<std::string>& args, size_t& i, hostReportOptionsS& options,
                        std::string& error);
// Checks the options together once all are read; false with error (bad usage).
bool checkReportOptions(const hostReportOptionsS& options, std::string& error);
// The options' lines of the usage text.
const char* hostReportUsageText();

// One answer to a dialog: a widget's value, a catalog tree's selection, the button that ends it.
struct reportSetS {
  std::string widget;
  hostValueS value;
};
struct reportSelectS {
  std::string widget;
  std::vector<std::string> paths;
};
struct reportDialogS {
  // The dialog's object name.
  std::string name;
  std::vector<reportSetS> sets;
  std::vector<reportSelectS> selects;
  // The items of a view ticked by their texts (CHECK); paths hold the texts.
  std::vector<reportSelectS> checks;
  // "ok" (the dialog's OK button, or accept), "cancel" (reject) or a button's object name.
  std::string button = "ok";
};
struct reportAnswersS {
  // In file order; each modal dialog takes the first unused answer of its object name.
  std::vector<reportDialogS> dialogs;
  // The button ids the core's messages answer, in order (PMessage::Show).
  std::vector<int> messages;
};

// Reads the answers from the top-level chain of the store starting at first. False with a
// message naming the offending element when they are not valid.
bool readReportAnswers(IMetaTreeApi& store, metaTreePtrT first, reportAnswersS& answers, std::string& error);
// Reads an answers text or file; the message then also carries the reader's line and column.
bool parseReportAnswers(IMetaTreeApi& store, std::string_view text, reportAnswersS& answers,
                        std::string& error);
bool loadReportAnswers(IMetaTreeApi& store, const std::string& path, reportAnswersS& answers,
                       std::string& error);

// What the runner module's entry gets.
struct hostReportRunS {
  const hostReportOptionsS* options;
  const reportAnswersS* answers;
};
// The runner module's entry (a C name, found with dlsym): the exit status of the run, 0 when a
// report was stored (and exported when asked), else 1.
inline constexpr const char* hostReportRunnerEntry = "zentrovaRunReport";
using hostReportRunnerF = int (*)(const hostReportRunS*);

// The report run once the host's modules are loaded: reads the answers, loads reportkit.so and the
// runner module and runs the report. The exit status: 0, 1, or 2 for answers that cannot be used.
int hostRunReport(zentrovaHostC& host, const hostReportOptionsS& options);
