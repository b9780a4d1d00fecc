/*
 * Holds the one session of the process: its models, a journal of the calls made on it, and rules
 * that make chosen calls fail. The first standinC::get() builds the session and reads the control
 * file that the environment names, if there is one; toolkit calls then run through call(), one at
 * a time under the lock. Erased models stay in the list, marked, so that an old handle is
 * recognised and refused. The journal is written at exit when a file was set for it. The table at
 * the end gives other code access to the settings.
 */
#include "cad/proe/proeStandin.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoValue.h"
#include "cad/proe/proeControl.h"
#include "textcodec/utf8.h"

namespace proe {

namespace {

namespace fs = std::filesystem;

constexpr const char* controlSetting = "QUIL_PROE_CONTROL";

// Ends in a slash in every case. If the current folder cannot be read, the path is empty and the
// result is "/".
std::string processFolder() {
  std::error_code failed;
  std::string folder = fs::current_path(failed).string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Reading of the control file's elements through the store.
struct controlReaderS : cadauto::autoTreeReaderS {
  // The one value the element holds.
  metaTreePtrT only(metaTreePtrT node) const {
    // Null for an empty element and also for one with several values, so callers refuse both with
    // one test.
    const metaTreePtrT content = first(node);
    return content && !next(content) ? content : nullptr;
  }
  bool number(metaTreePtrT node, const std::string& where, double& out) const {
    const metaTreePtrT content = only(node);
    int32_t yes = 0;
    if (!content || store.isNumber(content, &yes) != 0 || !yes || store.getNumber(content, &out) != 0)
      return fail(where, key(node) + " holds one number");
    return true;
  }
  // The bounds are doubles so that a value is compared before the cast to an integer, which a
  // number out of range would not survive. 2.5 fails because its floor is 2, and a NaN fails
  // because it equals nothing.
  bool integer(metaTreePtrT node, const std::string& where, double low, double high, long long& out) const {
    double value = 0;
    if (!number(node, where, value)) return false;
    if (value != std::floor(value) || value < low || value > high)
      return fail(where, key(node) + " holds an integer from " + std::to_string(static_cast<long long>(low)) +
                             " to " + std::to_string(static_cast<long long>(high)));
    out = static_cast<long long>(value);
    return true;
  }
};

// What a control file sets, applied only when the whole file was read.
struct controlS {
  // An optional stays empty when the file does not mention the setting, which lets readControlFile
  // keep the present value instead of a default.
  std::optional<std::string> journalFile;
  std::optional<bool> journalOn;
  std::optional<std::string> root;
  std::optional<double> timeScale;
  struct ruleS {
    std::string function;
    // 0 stands for every call, the meaning addRule gives it; a file says so with EVERY.
    int call = 0;
    ProError status = PRO_TK_GENERAL_ERROR;
  };
  std::vector<ruleS> rules;
  std::vector<featureOutcomeS> outcomes;
};

// Stops at the first error. A repeated ROOT, TIMESCALE or journal setting replaces the earlier
// one, while RULE and FEATURE elements add up in file order. The folder is the one that paths in
// the file are resolved against.
bool readControl(IMetaTreeApi& store, metaTreePtrT node, const std::string& folder, controlS& out,
                 std::string& error) {
  const controlReaderS in{{store, error}};
  for (; node; node = in.next(node)) {
    int32_t isKey = 0;
    if (store.isKey(node, &isKey) != 0 || !isKey)
      return in.fail("control", "a top-level value that is no element");
    const std::string name = in.key(node);
    if (name == "JOURNAL") {
      for (metaTreePtrT part = in.first(node); part; part = in.next(part)) {
        const std::string what = in.key(part);
        if (what == "FILE") {
          std::string path;
          if (!in.text(part, "JOURNAL", path)) return false;
          out.journalFile = cadauto::pathInFolder(path, folder);
        } else if ((what == "ON" || what == "OFF") && !in.first(part)) {
          // Both words are flags without content; when they are repeated, the last one counts.
          out.journalOn = what == "ON";
        } else {
          return in.fail("JOURNAL", "unknown element " + (what.empty() ? std::string("value") : what));
        }
      }
    } else if (name == "RULE") {
      controlS::ruleS rule;
      // These note that a count and an action were given, so that a second one is refused and a
      // missing one is found after the loop.
      bool when = false, action = false;
      for (metaTreePtrT part = in.first(node); part; part = in.next(part)) {
        const std::string what = in.key(part);
        long long value = 0;
        if (what == "FUNCTION") {
          if (!in.text(part, "RULE", rule.function)) return false;
        } else if (what == "CALL") {
          // The count starts at 1, since 0 is kept for EVERY. When the test fails, either a count
          // was already there and needs a message, or integer() has set its own.
          if (when || !in.integer(part, "RULE", 1, 2147483647, value))
            return when ? in.fail("RULE", "two counts") : false;
          rule.call = static_cast<int>(value);
          when = true;
        } else if (what == "EVERY" && !in.first(part)) {
          if (when) return in.fail("RULE", "two counts");
          when = true;
        } else if (what == "FAIL") {
          // A failing status has to be negative, so a rule cannot name success, which is 0.
          if (action || !in.integer(part, "RULE", -2147483648.0, -1, value))
            return action ? in.fail("RULE", "two actions") : false;
          rule.status = static_cast<ProError>(value);
          action = true;
        } else {
          return in.fail("RULE", "unknown element " + (what.empty() ? std::string("value") : what));
        }
      }
      // Checked only after the loop because the parts of a rule may come in any order.
      if (rule.function.empty()) return in.fail("RULE", "FUNCTION is required");
      if (!when) return in.fail("RULE", "CALL or EVERY is required");
      if (!action) return in.fail("RULE", "FAIL is required");
      out.rules.push_back(std::move(rule));
    } else if (name == "ROOT") {
      std::string path;
      if (!in.text(node, "ROOT", path)) return false;
      out.root = cadauto::pathInFolder(path, folder);
    } else if (name == "FEATURE") {
      featureOutcomeS outcome;
      for (metaTreePtrT part = in.first(node); part; part = in.next(part)) {
        const std::string what = in.key(part);
        long long value = 0;
        if (what == "TYPE" || what == "STATUS" || what == "FLAGS") {
          // A type may not be negative, and type 0 later matches every feature type. Status and
          // flags may take the whole range of an int.
          if (!in.integer(part, "FEATURE", what == "TYPE" ? 0 : -2147483648.0, 2147483647, value))
            return false;
          (what == "TYPE"     ? outcome.type
           : what == "STATUS" ? outcome.status
                              : outcome.flags) = static_cast<int>(value);
        } else if ((what == "INCOMPLETE" || what == "HIDDEN") && !in.first(part)) {
          (what == "INCOMPLETE" ? outcome.incomplete : outcome.hidden) = true;
        } else {
          return in.fail("FEATURE", "unknown element " + (what.empty() ? std::string("value") : what));
        }
      }
      out.outcomes.push_back(outcome);
    } else if (name == "TIMESCALE") {
      double scale = 0;
      if (!in.number(node, "TIMESCALE", scale)) return false;
      // Written this way the test refuses a NaN along with zero and negative scales; an infinite
      // scale passes the first half and fails the second.
      if (!(scale > 0) || !std::isfinite(scale))
        return in.fail("TIMESCALE", "the scale is a positive number");
      out.timeScale = scale;
    } else {
      return in.fail(name, "unknown element");
    }
  }
  return true;
}

}  // namespace

std::string utf8(std::u16string_view text) {
  std::string out;
  textcodec::utf8::appendEncoded(out, text.data(), text.size());
  return out;
}

std::u16string wide(std::string_view text) {
  std::u16string out;
  textcodec::utf8::appendDecoded(out, text.data(), text.size());
  return out;
}

// A null argument becomes an empty string, so the two cannot be told apart afterwards.
std::u16string wideArgument(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// The capacity counts the closing zero: a text of 4 characters needs 5. A text that does not fit
// is not cut short; the buffer is left as an empty string and the status says why.
ProError copyOut(std::u16string_view text, char16_t* buffer, size_t capacity) {
  if (!buffer) return PRO_TK_BAD_INPUTS;
  if (text.size() + 1 > capacity) {
    buffer[0] = 0;
    return PRO_TK_LINE_TOO_LONG;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return PRO_TK_NO_ERROR;
}

// Folds only the letters A to Z, so BOLT equals bolt, while accented letters must match exactly.
// find() uses it for names, so this decides which names count as the same model.
bool sameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Other types give an empty text, which the file readers use as their test for a valid model type.
// A new type needs a case here and a place in the list of typeOfExtension().
std::u16string extensionOf(ProMdlType type) {
  switch (type) {
    case PRO_MDL_PART:
      return u"prt";
    case PRO_MDL_ASSEMBLY:
      return u"asm";
    case PRO_MDL_DRAWING:
      return u"drw";
    case PRO_MDL_2DSECTION:
      return u"sec";
    default:
      return {};
  }
}

// Compares with the texts of extensionOf() so that both directions agree. Case does not matter:
// PRT gives a part.
ProMdlType typeOfExtension(std::u16string_view extension) {
  for (const ProMdlType type : {PRO_MDL_PART, PRO_MDL_ASSEMBLY, PRO_MDL_DRAWING, PRO_MDL_2DSECTION})
    if (sameText(extension, extensionOf(type))) return type;
  return PRO_MDL_UNUSED;
}

// The lock is taken again on each call, also from code that already runs inside call(), so lock_
// has to be one the same thread can take repeatedly.
standinC& standinC::get() {
  // Destroyed at exit, when it writes its journal file.
  static standinC standin;
  // The control file is read before the first call's arguments are written.
  std::lock_guard guard(standin.lock_);
  (void)standin.start();
  return standin;
}

// The store is loaded now, so that it outlives the stand-in, which writes its journal at exit.
standinC::standinC() : store_(cadauto::loadTreeStore()), workingDirectory_(processFolder()) {}

// Nobody is left to take an error at exit, so it goes to stderr. Without a journal file nothing is
// written.
standinC::~standinC() {
  std::lock_guard guard(lock_);
  if (journalFile_.empty()) return;
  std::string error;
  if (!writeJournal(journalFile_, error)) std::fprintf(stderr, "proe: %s\n", error.c_str());
}

// Tries again when the load in the constructor failed. The result can still be null, and callers
// check for that.
IMetaTreeApi* standinC::store() {
  std::lock_guard guard(lock_);
  if (!store_) store_ = cadauto::loadTreeStore();
  return store_;
}

// The control file is read at most once, and its outcome is kept. started_ is set before reading,
// so a nested call returns at once instead of reading again. After a failed read every call() is
// refused.
bool standinC::start() {
  if (started_) return startedWell_;
  started_ = true;
  const char* path = std::getenv(controlSetting);
  if (!path || !*path) return true;
  std::string error;
  startedWell_ = readControlFile(path, error);
  if (!startedWell_) std::fprintf(stderr, "proe: control file %s: %s\n", path, error.c_str());
  return startedWell_;
}

// The lock is held while the body runs, so the body may use live(), find() and add(), which take
// no lock themselves.
ProError standinC::call(const std::string& function, const std::string& arguments,
                        const std::function<ProError(std::string& outputs)>& body) {
  std::lock_guard guard(lock_);
  if (!start()) return PRO_TK_GENERAL_ERROR;
  // The failure rules are kept in journal_, so with the journal off the body runs directly and
  // neither entries nor rules come into play.
  if (!journalOn_) {
    std::string outputs;
    return body(outputs);
  }
  return journal_.run(function, arguments, [&](std::string& outputs) -> ProError { return body(outputs); });
}

// Quotes the text and puts a backslash before quotes and backslashes, so a"b becomes "a\"b". Going
// byte by byte is correct here, because in UTF-8 these two characters do not occur inside a longer
// sequence.
std::string standinC::text(std::u16string_view value) const {
  std::string out = "\"";
  for (const char c : utf8(value)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Gives NULL for no handle, ERASED for one that is erased or unknown, and otherwise the quoted
// name and the type. The handle is looked up before it is followed.
std::string standinC::model(ProMdl handle) const {
  if (!handle) return "NULL";
  const proMdlS* found = live(handle);
  if (!found) return "ERASED";
  return text(found->name) + ", " + std::to_string(found->type);
}

// Shortens paths below the root so that a journal does not depend on where it was made. With root
// /tmp/run, the path /tmp/run/a.prt is shown as "a.prt" and the root itself as ".".
std::string standinC::path(const std::string& value) const {
  std::lock_guard guard(lock_);
  std::string shown = value;
  if (!root_.empty()) {
    std::string root = root_;
    // The slash keeps a neighbour apart: without it, /tmp/run2/a.prt would also match the root
    // /tmp/run.
    if (root.back() != '/') root += '/';
    if (shown.compare(0, root.size(), root) == 0) {
      shown = shown.substr(root.size());
      if (shown.empty()) shown = ".";
    } else if (shown + "/" == root) {
      shown = ".";
    }
  }
  return text(wide(shown));
}

// Brings the session back to its starting values, including what the control file set. That file
// is not read again, because started_ stays true. Models are marked as erased and not freed, so
// old handles can still be recognised.
void standinC::reset() {
  std::lock_guard guard(lock_);
  journal_.clear();
  journal_.clearFailures();
  journalOn_ = true;
  journalFile_.clear();
  root_.clear();
  timeScale_ = 1.0;
  featureOutcomes_.clear();
  accuracyRules_.clear();
  eraseAll();
  // A fresh session numbers its models from 1 again (erased handles stay refused).
  nextId_ = 1;
  resetHandles();
  resetFeatureRecords();
  resetDisplay();
  resetServer();
  resetUser();
  resetPlacementDialog();
  resetPlacementOffset();
  resetSelect();
  resetMode();
  dropConnection();
  workingDirectory_ = processFolder();
  settings_ = {};
}

// A call of 0 makes every call of the function fail, another number only that one. It must not be
// negative, since the cast would turn it into a huge count.
void standinC::addRule(const std::string& function, int call, ProError status) {
  std::lock_guard guard(lock_);
  if (call == 0) {
    journal_.failOperation(function, status);
  } else {
    journal_.failOperationCall(function, static_cast<uint64_t>(call), status);
  }
}

bool standinC::writeJournal(const std::string& path, std::string& error) {
  std::lock_guard guard(lock_);
  IMetaTreeApi* api = store();
  metaTreePtrT journal = nullptr;
  if (!api || api->newElementNode("JOURNAL", &journal) != 0) {
    error = "cannot write the journal " + path + ": the tree store cannot be loaded";
    return false;
  }
  std::string line;
  // The journal does not give its length; the loop ends when line() finds no entry at the index.
  for (size_t i = 0; journal_.line(i, line); ++i) {
    metaTreePtrT entry = nullptr;
    if (api->newStringNode(line, &entry) == 0) (void)api->appendChild(entry, journal);
  }
  return cadauto::writeJournalFile(*api, journal, path, error);
}

// Reads the whole file into a controlS before it touches the session, so a file with an error
// changes nothing.
bool standinC::readControlFile(const std::string& path, std::string& error) {
  std::lock_guard guard(lock_);
  IMetaTreeApi* api = store();
  if (!api) {
    error = "the tree store cannot be loaded";
    return false;
  }
  metaTreePtrT first = nullptr;
  if (!cadauto::readTreeFile(*api, path, first, error)) {
    // A false result without a message means that the file was read but had no content.
    if (error.empty()) error = "the file holds nothing";
    return false;
  }
  controlS control;
  const bool good = readControl(*api, first, fs::absolute(path).parent_path().string(), control, error);
  // Released before the result is looked at, so the tree is freed on failure too. The controlS
  // keeps its own strings and numbers and does not need it.
  cadauto::releaseChain(*api, first);
  if (!good) return false;
  if (control.journalFile) journalFile_ = *control.journalFile;
  if (control.journalOn) journalOn_ = *control.journalOn;
  if (control.root) root_ = *control.root;
  if (control.timeScale) timeScale_ = *control.timeScale;
  // Rules and outcomes are added to those already set; they do not replace them.
  for (const controlS::ruleS& rule : control.rules) addRule(rule.function, rule.call, rule.status);
  for (const featureOutcomeS& outcome : control.outcomes) addFeatureOutcome(outcome);
  return true;
}

// An empty folder turns shortening off, and path() then shows full paths.
void standinC::setRoot(std::string folder) {
  std::lock_guard guard(lock_);
  root_ = std::move(folder);
}

// A scale that is not positive and finite is ignored, and the one before it stays in force.
void standinC::setTimeScale(double scale) {
  std::lock_guard guard(lock_);
  if (scale > 0 && std::isfinite(scale)) timeScale_ = scale;
}

double standinC::timeScale() const {
  std::lock_guard guard(lock_);
  return timeScale_;
}

void standinC::addFeatureOutcome(const featureOutcomeS& outcome) {
  std::lock_guard guard(lock_);
  featureOutcomes_.push_back(outcome);
}

// The first match in the order of adding wins, and type 0 matches every type, so a general outcome
// added first hides the specific ones after it. The pointer leads into the list and must not be
// kept past a reset().
const featureOutcomeS* standinC::featureOutcome(int type) const {
  std::lock_guard guard(lock_);
  for (const featureOutcomeS& outcome : featureOutcomes_)
    if (outcome.type == 0 || outcome.type == type) return &outcome;
  return nullptr;
}

void standinC::addAccuracyRule(const accuracyRuleS& rule) {
  std::lock_guard guard(lock_);
  accuracyRules_.push_back(rule);
}

// Chosen like a feature outcome: the first rule for this type or for type 0 wins, so specific
// rules have to be added before a general one.
const accuracyRuleS* standinC::accuracyRule(int type) const {
  std::lock_guard guard(lock_);
  for (const accuracyRuleS& rule : accuracyRules_)
    if (rule.type == 0 || rule.type == type) return &rule;
  return nullptr;
}

// An item 12 of type 3 in a live model BOLT is shown as ITEM(3 12 "BOLT"). An owner that is no
// longer live is shown as ERASED, and a null one as NULL.
std::string standinC::item(const ProModelitem* item) const {
  if (!item) return "NULL";
  const proMdlS* owner = live(item->owner);
  return "ITEM(" + std::to_string(item->type) + " " + std::to_string(item->id) + " " +
         (owner ? text(owner->name) : std::string(item->owner ? "ERASED" : "NULL")) + ")";
}

// Looks for the address in the list without following it, so a stale or foreign handle gives null.
// This works because erase() leaves the object in the list, and its address cannot pass to a new
// model.
proMdlS* standinC::live(ProMdl model) const {
  if (!model) return nullptr;
  for (const auto& known : models_)
    if (known.get() == model) return known->erased ? nullptr : known.get();
  return nullptr;
}

// The type is part of the key, so a part and an assembly may share a name. Erased models are
// passed over, which frees their names for new ones.
proMdlS* standinC::find(std::u16string_view name, ProMdlType type) const {
  for (const auto& known : models_)
    if (!known->erased && known->type == type && sameText(known->name, name)) return known.get();
  return nullptr;
}

// Does not check whether the name is taken; that is up to the caller. The list holds owning
// pointers, so the returned address stays the same as the list grows.
proMdlS* standinC::add(std::unique_ptr<proMdlS> model) {
  model->id = nextId_++;
  models_.push_back(std::move(model));
  return models_.back().get();
}

void standinC::erase(proMdlS* model) {
  model->erased = true;
  // Other models may use this one as their skeleton; the link is cleared so that none of them
  // leads to an erased model.
  for (const auto& known : models_)
    if (known->skeletonModel == model) known->skeletonModel = nullptr;
}

void standinC::eraseAll() {
  for (const auto& model : models_) model->erased = true;
}

// The pointers come in the order of adding and still belong to the session.
std::vector<proMdlS*> standinC::models() const {
  std::vector<proMdlS*> out;
  for (const auto& known : models_)
    if (!known->erased) out.push_back(known.get());
  return out;
}

namespace {

void controlReset() { standinC::get().reset(); }
// A null name or a negative count is ignored without a sign to the caller.
void controlAddRule(const char* function, int32_t call, int32_t status) {
  if (function && call >= 0) standinC::get().addRule(function, call, status);
}
// Returns 0 for success and 1 for failure, also for a null path. The reason is not passed on.
int32_t controlWriteJournal(const char* path) {
  std::string error;
  return path && standinC::get().writeJournal(path, error) ? 0 : 1;
}
// Unlike the journal function, this one prints the reason to stderr, since the caller gets only a
// 1.
int32_t controlReadControlFile(const char* path) {
  std::string error;
  if (path && standinC::get().readControlFile(path, error)) return 0;
  std::fprintf(stderr, "proe: control file %s: %s\n", path ? path : "", error.c_str());
  return 1;
}
// A null folder clears the root.
void controlSetRoot(const char* folder) { standinC::get().setRoot(folder ? folder : ""); }
void controlSetTimeScale(double scale) { standinC::get().setTimeScale(scale); }
void controlSetFeatureOutcome(int32_t type, int32_t status, int32_t flags, int32_t incomplete,
                              int32_t hidden) {
  // Negative types are dropped, because 0 already stands for every type. The two integers become
  // flags, where anything but 0 means true.
  if (type >= 0) standinC::get().addFeatureOutcome({type, status, flags, incomplete != 0, hidden != 0});
}

void controlSetAccuracyValidity(int32_t type, double limit, int32_t status) {
  if (type >= 0) standinC::get().addAccuracyRule({type, limit, status});
}

void controlSetServer(const char* server, const char* workspace) {
  // Null texts reach the server settings as empty ones, here and in the three functions below.
  setServer(wide(server ? server : ""), wide(workspace ? workspace : ""));
}
void controlSetServerAlias(const char* alias, const char* url, const char* workspace, const char* context,
                           const char* location) {
  const auto text = [](const char* value) { return wide(value ? value : ""); };
  setServerAlias(text(alias), text(url), text(workspace), text(context), text(location));
}
void controlSetServerObject(const char* alias, const char* workspace, const char* name, int32_t checkedOut,
                            int32_t modified) {
  const auto text = [](const char* value) { return wide(value ? value : ""); };
  setServerObject(text(alias), text(workspace), text(name), checkedOut, modified);
}
void controlSetServerConflicts(const char* name, const char* description) {
  setServerConflicts(wide(name ? name : ""), wide(description ? description : ""));
}

// clang-format off
const proeControlS controlTable{
    controlReset,     controlAddRule,        controlWriteJournal,      controlReadControlFile,
    controlSetRoot,   controlSetTimeScale,   controlSetFeatureOutcome, addFeatureOfType,
    controlSetServer, controlSetServerAlias, controlSetServerObject,   controlSetServerConflicts,
    setApplTextPath,  addMenuAnswer,         addMousePick,             setPlacementDialog,
    offsetNextPlacement, controlSetAccuracyValidity, lastCreationOptions, liveSelections,
    liveElementTrees, addSelectAnswer, addOptionValue, setMode};
// clang-format on

}  // namespace

}  // namespace proe

// The table is a constant that lasts as long as the program, so callers may keep the pointer. Its
// entries are filled by position, so a new function must stand where proeControlS declares its
// field.
const proeControlS* quilProeControl() { return &proe::controlTable; }
