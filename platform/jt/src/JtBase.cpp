/*
 * Keeps the process-wide journal and error list behind one mutex, and numbers and counts the
 * toolkit's objects. Operations add lines through jtState and failures through JtStdError::report;
 * jtControl hands both lists out and empties them. Errors are kept even while the journal is off.
 * Object numbers and the live count are atomics outside the mutex, but an object's own count is a
 * plain integer.
 */
#include "jt/JtBase.h"

#include <atomic>
#include <mutex>

#include "jt/jtControl.h"
#include "src/jtState.h"

namespace {

struct stateS {
  std::mutex lock;
  bool journalOn = false;
  std::vector<std::string> journal;
  std::vector<JtStdError> errors;
};

// Built on first use, so objects made while other files' statics are initialised can already reach
// it.
stateS& state() {
  static stateS instance;
  return instance;
}

std::atomic<uint64_t> nextId{1};
std::atomic<int64_t> live{0};

}  // namespace

namespace jtState {

bool journalOn() {
  stateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.journalOn;
}

void journal(const std::string& line) {
  stateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.journalOn) s.journal.push_back(line);
}

// Called from the constructors of concrete classes: in JtRefCounted's own constructor className()
// is still pure virtual.
void journalNew(const JtRefCounted& object) {
  if (journalOn()) journal("new " + object.journalName());
}

void objectMade() { live.fetch_add(1, std::memory_order_relaxed); }
void objectGone() { live.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace jtState

namespace jtControl {

void setJournal(bool on) {
  stateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.journalOn = on;
  s.journal.clear();
}

namespace {
// Empties one of the recorded lists and answers what it held.
template <class T>
std::vector<T> take(std::vector<T> stateS::*list) {
  stateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  std::vector<T> taken;
  taken.swap(s.*list);
  return taken;
}
}  // namespace

std::vector<std::string> takeJournal() { return take(&stateS::journal); }

std::vector<JtStdError> takeErrors() { return take(&stateS::errors); }

int64_t liveObjects() { return live.load(std::memory_order_relaxed); }

}  // namespace jtControl

void JtStdError::report(codeE code, const std::string& message) {
  stateS& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.errors.emplace_back(code, message);
  // Pushed directly, since jtState::journal would lock the same non-recursive mutex again.
  if (s.journalOn) s.journal.push_back("JtStdError(" + std::to_string(code) + ", " + message + ")");
}

JtRefCounted::JtRefCounted() : id_(nextId.fetch_add(1, std::memory_order_relaxed)) { jtState::objectMade(); }

JtRefCounted::~JtRefCounted() { jtState::objectGone(); }

std::string JtRefCounted::journalName() const { return std::string(className()) + "#" + std::to_string(id_); }

void JtRefCounted::retain() { ++refs_; }

void JtRefCounted::release() {
  if (refs_ <= 0) {
    JtStdError::report(JtStdError::NotCounted, journalName() + "::release: the object has no count");
    return;
  }
  if (--refs_ == 0) delete this;
}
