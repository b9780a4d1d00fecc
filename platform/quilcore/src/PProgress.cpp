#include "quilcore/PProgress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// The open scopes of the thread, outermost first.
thread_local std::vector<const PProgress*> openScopes;

struct journalS {
  std::mutex lock;
  bool on = false;
  QStringList lines;
};

journalS& journal() {
  static journalS instance;
  return instance;
}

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

QString number(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return QString::fromLatin1(text, static_cast<int>(end.ptr - text));
}

// Where position stands in [from, to], from 0 to 1; a range without length counts as done.
double fraction(double from, double to, double position) {
  if (from == to) return 1.0;
  const double f = (position - from) / (to - from);
  if (!(f > 0.0)) return 0.0;  // NaN too
  return std::min(f, 1.0);
}

}  // namespace

PProgress::PProgress(double from, double to, double step, bool cancel)
    : from_(from), to_(to), step_(step), position_(from), low_(0.0), high_(100.0) {
  if (!openScopes.empty()) {
    const PProgress& parent = *openScopes.back();
    const double span = parent.high_ - parent.low_;
    const double end = parent.position_ + parent.step_;
    low_ = parent.low_ + span * fraction(parent.from_, parent.to_, parent.position_);
    high_ = std::max(low_, parent.low_ + span * fraction(parent.from_, parent.to_, end));
  }
  openScopes.push_back(this);
  level_ = static_cast<int>(openScopes.size());
  if (journalOn())
    record(QStringLiteral("open level=%1 from=%2 to=%3 step=%4 cancel=%5")
               .arg(level_)
               .arg(number(from), number(to), number(step))
               .arg(cancel ? 1 : 0));
}

PProgress::~PProgress() {
  // Scopes close in the reverse order of opening; one closed out of order leaves the others.
  const auto it = std::find(openScopes.rbegin(), openScopes.rend(), this);
  if (it != openScopes.rend()) openScopes.erase(std::next(it).base());
  record(QStringLiteral("close level=%1").arg(level_));
}

void PProgress::nextStep() {
  const double next = position_ + step_;
  if (!std::isnan(next)) position_ = std::clamp(next, std::min(from_, to_), std::max(from_, to_));
  if (journalOn()) {
    const double total = low_ + (high_ - low_) * fraction(from_, to_, position_);
    record(QStringLiteral("step level=%1 position=%2 total=%3")
               .arg(level_)
               .arg(number(position_), number(total)));
  }
}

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
