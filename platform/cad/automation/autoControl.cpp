#include "cad/automation/autoControl.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"

namespace cadauto {

namespace {

namespace fs = std::filesystem;

constexpr const char* treeStoreLibrary = "QuilMetaApi.so";

// Folds A to Z only and ignores the locale, so a name with other letters, such as an umlaut,
// matches only in the same case.
char16_t lowerUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string lowered(std::u16string text) {
  for (char16_t& c : text) c = lowerUnit(c);
  return text;
}

std::u16string wide(const std::string& text) {
  // A null BSTR must not reach the string constructor, which needs a valid pointer even for length
  // 0, hence the empty literal.
  const _bstr_t converted(text.c_str());
  return std::u16string(converted.GetBSTR() ? converted.GetBSTR() : u"", converted.length());
}

// Reading of the control file's elements.
struct readerS : autoTreeReaderS {
  // The one integer the element holds, within [low, high].
  bool integer(metaTreePtrT node, const std::string& where, double low, double high, long long& out) const {
    const metaTreePtrT content = first(node);
    int32_t nodeClass = -1;
    double value = 0;
    // The tests run in this order because the number may be fetched only once a single numeric
    // node is certain. A double passes when it is whole: 3.0 is taken as 3, while 3.5 is refused,
    // and so is a NaN, which never equals its own floor.
    if (!content || next(content) || store.getNodeClass(content, &nodeClass) != 0 ||
        (nodeClass != metaNodeInteger && nodeClass != metaNodeDouble) ||
        store.getNumber(content, &value) != 0 || value != std::floor(value))
      return fail(where, key(node) + " holds one integer");
    // The range is tested on the double, before the cast, because converting a double that does
    // not fit a long long is undefined. An infinity passes the floor test and is stopped here.
    if (value < low || value > high)
      return fail(where, key(node) + " " + nodeText(store, content) + " is out of the range " +
                             std::to_string(static_cast<long long>(low)) + " to " +
                             std::to_string(static_cast<long long>(high)));
    out = static_cast<long long>(value);
    return true;
  }
  bool bare(metaTreePtrT node, const std::string& where) const {
    return first(node) ? fail(where, key(node) + " holds nothing") : true;
  }
};

}  // namespace

// Tries the candidate folders in order and answers the first store that can be obtained. For a
// module /q/cad/x/m.so the folder is /q/cad/x, and two steps up give /q/bin/x86/64; a program in
// /q/cad/x/bin needs the third step.
IMetaTreeApi* loadTreeStore() {
  std::vector<fs::path> candidates;
  if (const char* tavorin = std::getenv("TAVORIN"); tavorin && *tavorin)
    candidates.push_back(fs::path(tavorin) / "bin" / "x86" / "64" / treeStoreLibrary);
  // The module holding this code: a CAD stand-in lies in <installation>/cad/<name>/.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&loadTreeStore), &info) && info.dli_fname) {
    // The loader may report a relative name; it is made absolute first so that there are enough
    // parent folders to step up through.
    const fs::path folder = fs::absolute(info.dli_fname).parent_path();
    candidates.push_back(folder / treeStoreLibrary);
    candidates.push_back(folder.parent_path().parent_path() / "bin" / "x86" / "64" / treeStoreLibrary);
    // A program of a CAD stand-in lies in <installation>/cad/<name>/bin/.
    candidates.push_back(folder.parent_path().parent_path().parent_path() / "bin" / "x86" / "64" /
                         treeStoreLibrary);
  }
  for (const fs::path& candidate : candidates) {
    // Kept loaded for the life of the process, as the system keeps its outside libraries.
    void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) continue;
    const auto getter = reinterpret_cast<getIMetaTreeApiFn*>(dlsym(library, "getIMetaTreeApi"));
    IMetaTreeApi* store = nullptr;
    // A library that loads but lacks the entry point, or whose entry point yields no store, does
    // not end the search: the next candidate gets its turn.
    if (getter && getter(&store) == 0 && store) return store;
  }
  return nullptr;
}

bool writeJournalFile(IMetaTreeApi& store, metaTreePtrT journal, const std::string& path,
                      std::string& error) {
  int32_t written = 0;
  const unsigned status = store.writeFile(journal, path.c_str(), 1, 1, &written);
  (void)store.releaseNode(journal);
  // The journal node has been released by now, on success and failure alike, so the caller must
  // not touch it again. Success needs both a zero status and the written flag.
  if (status != 0 || written != 1) {
    error = "cannot write the journal " + path;
    return false;
  }
  return true;
}

std::shared_ptr<autoControlC> autoControlC::create(settingsS settings) {
  std::shared_ptr<autoControlC> control(new autoControlC(std::move(settings)));
  // Loaded now, so that a control held by a module's static object goes before the store does:
  // its journal is written at unload.
  (void)control->store();
  return control;
}

autoControlC::~autoControlC() { dropJournal(); }

// Releases the tree through the store that made it, so it must run while store_ still points
// there. The null pointer makes record begin a new JOURNAL element with the next call.
void autoControlC::dropJournal() {
  if (journal_ && store_) (void)store_->releaseNode(journal_);
  journal_ = nullptr;
}

void autoControlC::reset() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  rules_.clear();
  // The counts are zeroed and not removed, because counters_ keeps its indexes into this vector: a
  // pair with index 3 and count 5 keeps index 3 and starts again at 0.
  std::fill(counts_.begin(), counts_.end(), 0);
  filters_.clear();
  journalOn_ = true;
  dropJournal();
  journalFile_.clear();
  root_.clear();
  // Runs last and under the lock, so the callback finds the core's settings already cleared. The
  // store and started_ are left alone, so start does not read the control file again after a
  // reset.
  if (settings_.onReset) settings_.onReset();
}

void autoControlC::addRule(autoRuleS rule) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // rulesFor compares with a lower-case key, so the member has to be stored in lower case. The
  // class name is kept as given and must match exactly.
  rule.member = lowered(std::move(rule.member));
  rules_.push_back(std::move(rule));
}

int autoControlC::callsCounted(const std::string& className, const std::u16string& member) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Only looks up: asking about a pair that has never been counted answers 0 and makes no counter.
  const auto found = counters_.find({className, lowered(member)});
  return found == counters_.end() ? 0 : counts_[found->second];
}

uint32_t autoControlC::bagKeyOf(std::string_view key, bool make) {
  const auto found = bagKeys_.find(key);
  if (found != bagKeys_.end()) return found->second;
  if (!make) return noKey;
  // The number is the map's size before the insertion: 0 for the first key, 1 for the second.
  // Numbers stay unique only as long as no key is erased.
  const auto number = static_cast<uint32_t>(bagKeys_.size());
  bagKeys_.emplace(std::string(key), number);
  return number;
}

size_t autoControlC::counterOf(const std::string& className, const std::u16string& member) {
  // For a known pair emplace changes nothing and answers the old index. For a new one the index is
  // the slot that push_back adds next: with two counters present the third gets 2, and counts_[2]
  // follows. The two containers must grow together.
  const auto [found, made] = counters_.emplace(std::make_pair(className, lowered(member)), counts_.size());
  if (made) counts_.push_back(0);
  return found->second;
}

std::vector<const autoRuleS*> autoControlC::rulesFor(size_t counter, const std::string& className,
                                                     const std::u16string& member) {
  std::vector<const autoRuleS*> out;
  // Counted before the test for rules, so calls made while there are none count too: after two
  // calls, a newly added rule for call 3 meets the very next one.
  const int call = ++counts_[counter];
  if (rules_.empty()) return out;
  const std::u16string key = lowered(member);
  // The answer points into rules_, so its pointers hold only until a rule is added or the rules
  // are cleared.
  for (const autoRuleS& rule : rules_)
    if (rule.className == className && rule.member == key && (rule.call == 0 || rule.call == call))
      out.push_back(&rule);
  return out;
}

void autoControlC::setJournalOn(bool on) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  journalOn_ = on;
}

void autoControlC::addJournalFilter(std::string className, std::u16string member) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  filters_.emplace_back(std::move(className), lowered(std::move(member)));
}

bool autoControlC::journals(const std::string& className, const std::u16string& member) const {
  if (!journalOn_) return false;
  if (filters_.empty()) return true;
  const std::u16string key = lowered(member);
  for (const auto& [filterClass, filterMember] : filters_)
    if (filterClass == className && (filterMember.empty() || filterMember == key)) return true;
  return false;
}

void autoControlC::record(metaTreePtrT call) {
  // The JOURNAL element is made with the first recorded call. This method takes over the call
  // node: it goes into the journal, or is released here when no journal can be made.
  if (!journal_ && store_->newElementNode("JOURNAL", &journal_) != 0) {
    (void)store_->releaseNode(call);
    return;
  }
  (void)store_->appendChild(call, journal_);
}

metaTreePtrT autoControlC::journalCopy() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  IMetaTreeApi* api = store();
  if (!api) return nullptr;
  metaTreePtrT copy = nullptr;
  // With nothing recorded yet the copy is an empty JOURNAL element, so a run without calls can
  // still write its journal.
  if (journal_) {
    (void)api->copyNode(journal_, &copy);
  } else {
    (void)api->newElementNode("JOURNAL", &copy);
  }
  return copy;
}

bool autoControlC::writeJournal(const std::string& path, std::string& error) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // writeJournalFile releases the node it is given, so it gets a copy and the live journal can go
  // on growing. A copy that is not null also means that store_ is set.
  metaTreePtrT copy = journalCopy();
  if (!copy) {
    error = "cannot write the journal " + path + ": the tree store cannot be loaded";
    return false;
  }
  return writeJournalFile(*store_, copy, path, error);
}

void autoControlC::setJournalFile(std::string path) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  journalFile_ = std::move(path);
}

void autoControlC::setRoot(std::string folder) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  root_ = std::move(folder);
}

std::string autoControlC::root() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return root_;
}

IMetaTreeApi* autoControlC::store() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // A failed load is not remembered: while store_ is null, each use searches the candidates again.
  if (!store_) store_ = loadTreeStore();
  return store_;
}

void autoControlC::setStore(IMetaTreeApi* store) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The journal's nodes belong to the old store and must be released through it, so this comes
  // before the exchange; the calls recorded so far are lost.
  dropJournal();
  store_ = store;
}

void autoControlC::remember(IUnknown* dispatch, autoObjectC* object) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The registry holds plain pointers and no references, so an object has to be forgotten before
  // it is destroyed; otherwise objectOf and ledger would reach a dead one.
  objects_[dispatch] = object;
}

void autoControlC::forget(IUnknown* dispatch) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  objects_.erase(dispatch);
}

autoObjectC* autoControlC::objectOf(IUnknown* dispatch) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const auto found = objects_.find(dispatch);
  return found == objects_.end() ? nullptr : found->second;
}

bool autoControlC::readControlFile(const std::string& path, std::string& error) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  IMetaTreeApi* api = store();
  if (!api) {
    error = "the tree store cannot be loaded";
    return false;
  }
  metaTreePtrT first = nullptr;
  if (!readTreeFile(*api, path, first, error)) {
    if (error.empty()) error = "the file holds nothing";
    return false;
  }
  const bool read = readControlTree(first, fs::path(path).parent_path().string(), error);
  // The parsed nodes are released whether or not the tree was accepted, which is why the result is
  // kept in a variable first.
  releaseChain(*api, first);
  return read;
}

// Applies each element as it is read, on top of the rules and filters already present. A refusal
// undoes nothing: if the second of two RULE elements is wrong, the first stays in rules_. A caller
// wanting the earlier state back has to reset.
bool autoControlC::readControlTree(metaTreePtrT first, const std::string& folder, std::string& error) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  IMetaTreeApi* api = store();
  if (!api) {
    error = "the tree store cannot be loaded";
    return false;
  }
  const readerS in{{*api, error}};
  for (metaTreePtrT node = first; node; node = in.next(node)) {
    int32_t isKey = 0;
    if (api->isKey(node, &isKey) != 0 || !isKey) return in.fail(nodeText(*api, node), "no element");
    const std::string name = in.key(node);
    if (name == "JOURNAL") {
      for (metaTreePtrT part = in.first(node); part; part = in.next(part)) {
        const std::string what = in.key(part);
        if (what == "FILE") {
          std::string path;
          if (!in.text(part, "JOURNAL", path)) return false;
          journalFile_ = pathInFolder(path, folder);
        } else if (what == "ON" || what == "OFF") {
          if (!in.bare(part, "JOURNAL")) return false;
          journalOn_ = what == "ON";
        } else if (what == "FILTER") {
          std::string className, member;
          for (metaTreePtrT field = in.first(part); field; field = in.next(field)) {
            const std::string fieldName = in.key(field);
            if (fieldName == "CLASS") {
              if (!in.text(field, "JOURNAL FILTER", className)) return false;
            } else if (fieldName == "MEMBER") {
              if (!in.text(field, "JOURNAL FILTER", member)) return false;
            } else {
              return in.fail("JOURNAL FILTER", "unknown element " + nodeText(*api, field));
            }
          }
          if (className.empty()) return in.fail("JOURNAL FILTER", "CLASS is required");
          // MEMBER may be missing; the empty name then lets journals accept every member of the
          // class. The lower case is needed for the comparison made there.
          filters_.emplace_back(className, lowered(wide(member)));
        } else {
          return in.fail("JOURNAL", "unknown element " + nodeText(*api, part));
        }
      }
    } else if (name == "RULE") {
      autoRuleS rule;
      std::string member;
      // A fresh rule already reads as "fail on every call", so its fields cannot tell what the
      // element really held. These flags record that for the checks after the loop.
      bool when = false, action = false, reports = false;
      for (metaTreePtrT part = in.first(node); part; part = in.next(part)) {
        const std::string what = in.key(part);
        const std::string where = "RULE";
        long long number = 0;
        const bool isAction =
            what == "FAIL" || what == "SFALSE" || what == "NULLRESULT" || what == "OUT" || what == "RESULT";
        // Tested before the part is read, so a second action is refused and cannot overwrite the
        // first. CALL and EVERY have no such test, and the later one wins.
        if (isAction && action)
          return in.fail(where, "one of FAIL, SFALSE, NULLRESULT, OUT, RESULT is allowed");
        action = action || isAction;
        if (what == "CLASS") {
          if (!in.text(part, where, rule.className)) return false;
        } else if (what == "MEMBER") {
          if (!in.text(part, where, member)) return false;
        } else if (what == "CALL") {
          // Starts at 1 because 0 in rule.call stands for every call, which is written as EVERY.
          if (!in.integer(part, where, 1, std::numeric_limits<int>::max(), number)) return false;
          rule.call = static_cast<int>(number);
          when = true;
        } else if (what == "EVERY") {
          if (!in.bare(part, where)) return false;
          rule.call = 0;
          when = true;
        } else if (what == "FAIL") {
          // Failing HRESULTs have the top bit set and so are negative as signed 32-bit numbers:
          // E_FAIL, 0x80004005, is written -2147467259. Zero and the success codes are refused.
          if (!in.integer(part, where, std::numeric_limits<int32_t>::min(), -1, number)) return false;
          rule.action = autoRuleS::fail;
          rule.status = static_cast<HRESULT>(number);
        } else if (what == "DESCRIPTION" || what == "SOURCE") {
          std::string text;
          if (!in.text(part, where, text)) return false;
          (what == "DESCRIPTION" ? rule.description : rule.source) = wide(text);
          // Only noted here, since DESCRIPTION may come before FAIL; whether they go together is
          // known once all parts are read.
          reports = true;
        } else if (what == "SFALSE" || what == "NULLRESULT") {
          if (!in.bare(part, where)) return false;
          rule.action = what == "SFALSE" ? autoRuleS::falseOk : autoRuleS::nullResult;
        } else if (what == "OUT") {
          const metaTreePtrT position = in.first(part);
          double value = -1;
          int32_t yes = 0;
          // Exactly two nodes are required, a position and a value, and each test guards the next.
          // Positions are whole numbers from 0 to 64, so 1.5 and 65 are refused.
          if (!position || api->isNumber(position, &yes) != 0 || !yes ||
              api->getNumber(position, &value) != 0 || value < 0 || value != std::floor(value) ||
              value > 64 || !in.next(position) || in.next(in.next(position)))
            return in.fail(where, "OUT holds an argument position from 0 and a value");
          if (!nodeValue(*api, in.next(position), rule.value, error)) return in.fail("RULE OUT", error);
          rule.action = autoRuleS::outValue;
          rule.argument = static_cast<size_t>(value);
        } else if (what == "RESULT") {
          const metaTreePtrT content = in.first(part);
          if (!content || in.next(content)) return in.fail(where, "RESULT holds one value");
          if (!nodeValue(*api, content, rule.value, error)) return in.fail("RULE RESULT", error);
          rule.action = autoRuleS::result;
        } else {
          return in.fail(where, "unknown element " + nodeText(*api, part));
        }
      }
      if (rule.className.empty() || member.empty()) return in.fail("RULE", "CLASS and MEMBER are required");
      if (!when) return in.fail("RULE", "CALL or EVERY is required");
      if (!action) return in.fail("RULE", "one of FAIL, SFALSE, NULLRESULT, OUT, RESULT is required");
      // An action is certain by now, so fail here means that a FAIL element was read and not
      // merely the default.
      if (reports && rule.action != autoRuleS::fail)
        return in.fail("RULE", "DESCRIPTION and SOURCE go with FAIL only");
      rule.member = lowered(wide(member));
      rules_.push_back(std::move(rule));
    } else if (name == "ROOT") {
      std::string path;
      if (!in.text(node, "ROOT", path)) return false;
      root_ = pathInFolder(path, folder);
    } else if (settings_.readElement) {
      if (!settings_.readElement(*api, node, folder, error)) return false;
    } else {
      return in.fail(name, "unknown element");
    }
  }
  return true;
}

bool autoControlC::start() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (started_) return startedWell_;
  // Set before the file is read: later calls repeat the first outcome without reading again, and a
  // call made on this thread during the reading returns true at once.
  started_ = true;
  const char* path =
      settings_.controlSetting.empty() ? nullptr : std::getenv(settings_.controlSetting.c_str());
  if (!path || !*path) return true;
  std::string error;
  startedWell_ = readControlFile(path, error);
  if (!startedWell_)
    std::fprintf(stderr, "%s: control file %s: %s\n", settings_.standin.c_str(), path, error.c_str());
  return startedWell_;
}

void autoControlC::unload() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (journalFile_.empty()) return;
  std::string error;
  if (!writeJournal(journalFile_, error))
    std::fprintf(stderr, "%s: %s\n", settings_.standin.c_str(), error.c_str());
}

}  // namespace cadauto

namespace cadauto {

std::vector<std::pair<std::string, long>> autoControlC::ledger() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::vector<std::pair<std::string, long>> out;
  for (const auto& [dispatch, object] : objects_) out.emplace_back(object->name(), object->references());
  // The registry is a hash map without a useful order. Sorting the pairs orders them by name and,
  // for equal names, by the number of references.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace cadauto
