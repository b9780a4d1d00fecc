/*
 * Reports the progress of nested work as one overall percentage. Each scope goes onto a stack that
 * belongs to its thread and takes a slice of the scope around it, so a step deep inside moves the
 * total only within that slice. Steps, texts, entering, leaving and cancel questions go to the
 * thread's observers, newest first, until one answers true. The journal, by contrast, is one list
 * for the whole process and is guarded by a mutex.
 */
#include "quilcore/PProgress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// The open scopes of the thread, outermost first.
thread_local std::vector<const PProgress*> openScopes;
// The active observers of the thread, in the order of activation.
thread_local std::vector<PProgressObserverBase*> observers;

// Tells the observers, the one activated last first, until one answers true.
template <class F>
void notify(F&& tell) {
  const std::vector<PProgressObserverBase*> now = observers;  // an observer may deactivate
  for (auto it = now.rbegin(); it != now.rend(); ++it) {
    if (tell(**it)) return;
  }
}

struct journalS {
  std::mutex lock;
  bool on = false;
  QStringList lines;
};

journalS& journal() {
  static journalS instance;
  return instance;
}

// Checks the switch again under the lock, because the journal may have been turned off after a
// caller asked journalOn.
void record(const QString& line) {
  journalS& j = journal();
  std::lock_guard<std::mutex> guard(j.lock);
  if (j.on) j.lines.append(line);
}

bool journalOn() {
  journalS& j = journal();
  std::lock_guard<std::mutex> guard(j.lock);
  return j.on;
}

// to_chars writes the shortest text that reads back as the same double and ignores the locale; 32
// characters hold any double in that form.
QString number(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return QString::fromLatin1(text, static_cast<int>(end.ptr - text));
}

// Where position stands in [from, to], from 0 to 1; a range without length counts as done.
double fraction(double from, double to, double position) {
  if (from == to) return 1.0;
  // The division also suits a falling range: from 10 to 0, position 5 gives -5 / -10 = 0.5.
  const double f = (position - from) / (to - from);
  if (!(f > 0.0)) return 0.0;  // NaN too
  return std::min(f, 1.0);
}

}  // namespace

PProgress::PProgress(double from, double to, double step, bool cancel)
    : from_(from), to_(to), step_(step), position_(from), cancel_(cancel), low_(0.0), high_(100.0) {
  // The slice is what the parent's next step would cover, or its window once setRange was called.
  // A parent over 0 to 10 with step 1, standing at 3 and owning 0 to 100, gives the child 30 to
  // 40; with the window 2 to 5 it gives 20 to 50.
  if (!openScopes.empty()) {
    const PProgress& parent = *openScopes.back();
    const double span = parent.high_ - parent.low_;
    const double start = parent.hasWindow_ ? parent.windowFrom_ : parent.position_;
    const double end = parent.hasWindow_ ? parent.windowTo_ : parent.position_ + parent.step_;
    low_ = parent.low_ + span * fraction(parent.from_, parent.to_, start);
    // A step or window that runs backwards would put the end below the start; the slice then has
    // no length and the total stands still.
    high_ = std::max(low_, parent.low_ + span * fraction(parent.from_, parent.to_, end));
  }
  openScopes.push_back(this);
  level_ = static_cast<int>(openScopes.size());
  if (journalOn())
    record(QStringLiteral("open level=%1 from=%2 to=%3 step=%4 cancel=%5")
               .arg(level_)
               .arg(number(from), number(to), number(step))
               .arg(cancel ? 1 : 0));
  notify([this](PProgressObserverBase& o) { return o.onEnter(*this); });
}

PProgress::~PProgress() {
  // Scopes close in the reverse order of opening; one closed out of order leaves the others.
  const auto it = std::find(openScopes.rbegin(), openScopes.rend(), this);
  // A reverse iterator's base points one element further on, so advancing it first makes base()
  // name the found element itself.
  if (it != openScopes.rend()) openScopes.erase(std::next(it).base());
  record(QStringLiteral("close level=%1").arg(level_));
  notify([this](PProgressObserverBase& o) { return o.onLeave(*this); });
}

// The position stops at the ends of the range, whichever of them is the larger. A step that gives
// NaN leaves it where it was, but observers are told all the same.
void PProgress::nextStep() {
  const double next = position_ + step_;
  if (!std::isnan(next)) position_ = std::clamp(next, std::min(from_, to_), std::max(from_, to_));
  moved();
}

void PProgress::done() {
  position_ = to_;
  moved();
}

void PProgress::moved() {
  // A scope that owns 30 to 40 and stands at 1 in a range of 0 to 4 reports 30 + 10 * 0.25 = 32.5.
  const double total = low_ + (high_ - low_) * fraction(from_, to_, position_);
  if (journalOn())
    record(QStringLiteral("step level=%1 position=%2 total=%3")
               .arg(level_)
               .arg(number(position_), number(total)));
  notify([this, total](PProgressObserverBase& o) { return o.onStepChanged(total, *this); });
}

// Sets the part of this scope's range that scopes opened inside it will share out; the position
// itself does not move and observers hear nothing. The window stays in force for later inner
// scopes until another call replaces it. Both ends are held inside the range, and NaN becomes its
// lower end.
void PProgress::setRange(double from, double to) {
  const double low = std::min(from_, to_);
  const double high = std::max(from_, to_);
  windowFrom_ = std::isnan(from) ? low : std::clamp(from, low, high);
  windowTo_ = std::isnan(to) ? low : std::clamp(to, low, high);
  hasWindow_ = true;
  if (journalOn())
    record(QStringLiteral("range level=%1 from=%2 to=%3")
               .arg(level_)
               .arg(number(windowFrom_), number(windowTo_)));
}

void PProgress::setRange(double from) { setRange(from, from + step_); }

void PProgress::setText(const QString& text) {
  notify([this, &text](PProgressObserverBase& o) { return o.onStatusTextChanged(text, *this); });
}

// A scope opened without cancel answers false without asking anyone. Once an observer has said
// yes, the answer is kept and observers are not asked again. Scopes nested deeper than this one
// are not marked and ask for themselves.
bool PProgress::isCanceled() const {
  if (!cancel_) return false;
  if (!canceled_) {
    bool asked = false;
    notify([this, &asked](PProgressObserverBase& o) { return asked = o.onCheckCancel(*this); });
    if (!asked) return false;
  }
  // The work is cancelled: this scope and the scopes around it that may be cancelled.
  for (const PProgress* scope : openScopes) {
    if (scope->cancel_ && scope->level_ <= level_) scope->canceled_ = true;
  }
  // The loop reaches only scopes open on the calling thread, so this scope is marked separately in
  // case it is not among them.
  canceled_ = true;
  return true;
}

PProgressObserverBase::~PProgressObserverBase() { activate(0); }

// The list belongs to the calling thread, so an observer has to be switched off, and destroyed, on
// the thread that switched it on. Activating twice neither adds a second entry nor changes its
// place in the order.
void PProgressObserverBase::activate(int scope) {
  if (scope != 0 && !active_) observers.push_back(this);
  if (scope == 0 && active_) {
    const auto found = std::find(observers.begin(), observers.end(), this);
    if (found != observers.end()) observers.erase(found);
  }
  active_ = scope != 0;
}

bool PProgressObserverBase::onStatusTextChanged(const QString&, const PProgress&) { return false; }
bool PProgressObserverBase::onStepChanged(double, const PProgress&) { return false; }
bool PProgressObserverBase::onCheckCancel(const PProgress&) { return false; }
bool PProgressObserverBase::onEnter(const PProgress&) { return false; }
bool PProgressObserverBase::onLeave(const PProgress&) { return false; }

// Switching in either direction drops the lines collected so far.
void PProgress::setJournal(bool on) {
  journalS& j = journal();
  std::lock_guard<std::mutex> guard(j.lock);
  j.on = on;
  j.lines.clear();
}

QStringList PProgress::takeJournal() {
  journalS& j = journal();
  std::lock_guard<std::mutex> guard(j.lock);
  QStringList lines;
  lines.swap(j.lines);
  return lines;
}
