// The control of a CAD stand-in, shared by all its objects: the one lock its calls run under, the
// journal of calls, the failure rules, the document root and the tree store. A stand-in makes one
// autoControlC; tests reach it in process, or through the control file that a setting of the
// stand-in's choice names (QUIL_<CAD>_CONTROL), read when the stand-in's first object is made.
// The control file, the journal and the rules are described in AUTOMATION.md beside this file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "win32/comutil.h"

namespace cadauto {

class autoObjectC;
struct autoClassS;
struct autoClassTableS;

// The tree store of the installation (QuilMetaApi.so: $TAVORIN/bin/x86/64, else beside the module
// or program holding this code, two folders above a module or three above a program of a CAD
// stand-in), loaded and kept for the life of the process; null when none loads. Every CAD
// stand-in reads and writes its files through it.
IMetaTreeApi* loadTreeStore();
// Writes a journal element whole to path in the store's file form (one element a line) and
// releases it; false with a message.
bool writeJournalFile(IMetaTreeApi& store, metaTreePtrT journal, const std::string& path, std::string& error);

// A failure rule: the call-th call (from 1; 0 every call) of member (any case) on objects of the
// class answers as action says.
struct autoRuleS {
  enum actionE {
    fail,        // the call fails with status; the member's handler does not run
    falseOk,     // the call runs and answers S_FALSE
    nullResult,  // the call runs and answers a null result (the null object for an object)
    outValue,    // the call runs; its by-reference argument `argument` holds `value` afterwards
    result,      // the call runs and answers `value` (such as another property value)
  };
  std::string className;
  std::u16string member;
  int call = 0;
  actionE action = fail;
  HRESULT status = E_FAIL;
  size_t argument = 0;
  _variant_t value{};
  // Error information a failing call reports with its status (description, source); none when
  // both are empty.
  std::u16string description{};
  std::u16string source{};
};

class autoControlC {
 public:
  struct settingsS {
    // The stand-in's name in messages ("solidedge").
    std::string standin;
    // The setting naming the control file; empty: none.
    std::string controlSetting;
    // Reads one top-level element of the control file that the core does not know; false with
    // a message refuses the file. Null: such an element is refused.
    std::function<bool(IMetaTreeApi& store, metaTreePtrT element, const std::string& folder,
                       std::string& error)>
        readElement{};
    // Runs at reset, for the stand-in's own settings.
    std::function<void()> onReset{};
  };
  static std::shared_ptr<autoControlC> create(settingsS settings);
  ~autoControlC();

  // The lock every call and model change runs under (recursive: a handler may call on).
  std::recursive_mutex& lock() const { return lock_; }

  // Back to the state before the control file: no rules, no filters, an empty journal that is
  // on, no journal file, no root; then the stand-in's onReset.
  void reset();

  void addRule(autoRuleS rule);
  // Calls of (class, member) since the last reset that passed the core's checks; a rule's n-th
  // call counts from there.
  int callsCounted(const std::string& className, const std::u16string& member) const;

  // The journal: on at creation; off for benchmarks. Filters: with any, only the calls of the
  // listed (class, member) are kept; an empty member stands for all members of the class.
  void setJournalOn(bool on);
  void addJournalFilter(std::string className, std::u16string member = {});
  // A new copy of the JOURNAL element (the caller releases it); null without a tree store.
  metaTreePtrT journalCopy() const;
  // Writes the journal in the store's file form; false with a message.
  bool writeJournal(const std::string& path, std::string& error) const;
  // The file the journal is written to at unload; empty: none.
  void setJournalFile(std::string path);

  // Document files: paths below the root are written relative to it.
  void setRoot(std::string folder);
  std::string root() const;

  // The tree store (QuilMetaApi.so of the installation: $TAVORIN/bin/x86/64, else beside the
  // stand-in's module or two folders above it, where the CAD stand-ins lie), loaded at the first
  // use; null when it cannot be loaded. setStore puts another in its place (kept, not owned).
  IMetaTreeApi* store() const;
  void setStore(IMetaTreeApi* store);

  // Reads a control file (relative paths in it are relative to its folder) or one already
  // parsed; false with a message ("line L, column C: ..." or naming the element).
  bool readControlFile(const std::string& path, std::string& error);
  bool readControlTree(metaTreePtrT first, const std::string& folder, std::string& error);

  // The reference ledger: each live object's journal name and its references, in the order of
  // the names (one entry per object).
  std::vector<std::pair<std::string, long>> ledger() const;

  // Reads the control file the setting names, once; false when it was refused (the message went
  // to standard error). Called when the stand-in's first object is made.
  bool start();
  // Writes the journal to its file, if one is set (failures go to standard error). Called when
  // the stand-in's module unloads.
  void unload();

 private:
  friend class autoObjectC;
  explicit autoControlC(settingsS settings) : settings_(std::move(settings)) {}
  // For the objects: their registry by dispatch, the rules of a call, the journal.
  void remember(IUnknown* dispatch, autoObjectC* object);
  void forget(IUnknown* dispatch);
  autoObjectC* objectOf(IUnknown* dispatch) const;
  bool journals(const std::string& className, const std::u16string& member) const;
  // The counter of the calls of (class, member in any case), made on first use; kept across resets.
  size_t counterOf(const std::string& className, const std::u16string& member);
  // Counts the call on its counter and answers the rules that apply to it, in the order they were
  // added.
  std::vector<const autoRuleS*> rulesFor(size_t counter, const std::string& className,
                                         const std::u16string& member);
  // The number of a key of the objects' property bags, given on first use (make) and kept; without
  // make, noKey for a key no bag has held.
  static constexpr uint32_t noKey = UINT32_MAX;
  uint32_t bagKeyOf(std::string_view key, bool make);
  // The member table of the class, shared by its live objects; made again once none is left.
  std::shared_ptr<const autoClassTableS> tableOf(const autoClassS& cls);
  void record(metaTreePtrT call);
  void dropJournal();

  settingsS settings_;
  mutable std::recursive_mutex lock_;
  std::unordered_map<IUnknown*, autoObjectC*> objects_;
  std::vector<autoRuleS> rules_;
  // Calls counted for the rules: the counters by (class, member in lower case), their counts.
  std::map<std::pair<std::string, std::u16string>, size_t> counters_;
  std::vector<int> counts_;
  std::unordered_map<const autoClassS*, std::weak_ptr<const autoClassTableS>> tables_;
  struct keyHashS {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, uint32_t, keyHashS, std::equal_to<>> bagKeys_;
  std::vector<std::pair<std::string, std::u16string>> filters_;
  bool journalOn_ = true;
  metaTreePtrT journal_ = nullptr;
  std::string journalFile_;
  std::string root_;
  mutable IMetaTreeApi* store_ = nullptr;
  bool started_ = false;
  bool startedWell_ = true;
};

// Holds a stand-in's control for the life of its module: the journal file is written when the
// module's static objects are destroyed, that is, when it unloads.
class autoModuleControlC {
 public:
  explicit autoModuleControlC(autoControlC::settingsS settings)
      : control_(autoControlC::create(std::move(settings))) {}
  ~autoModuleControlC() { control_->unload(); }
  const std::shared_ptr<autoControlC>& control() const { return control_; }

 private:
  std::shared_ptr<autoControlC> control_;
};

}  // namespace cadauto
