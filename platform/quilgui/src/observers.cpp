/*
 * Receives progress texts and steps in two kinds of observer, which keep them for later reading.
 * The default observer also writes them to a journal shared by the whole process under a mutex,
 * while that is switched on. The task bar observer answers false to both, so that observers
 * activated before it hear them too. Cancelling runs the other way: cancel() only sets a flag,
 * which onCheckCancel reports at the next check.
 */
#include "quilgui/DefaultObserverDelegate.h"
#include "quilgui/PTaskbarProgressObserver.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <vector>

namespace {

struct shownJournalS {
  std::mutex lock;
  bool on = false;
  QStringList lines;
};

shownJournalS& shownJournal() {
  static shownJournalS instance;
  return instance;
}

void recordShown(const QString& line) {
  shownJournalS& j = shownJournal();
  const std::lock_guard<std::mutex> hold(j.lock);
  if (j.on) j.lines.append(line);
}

// to_chars gives the shortest text that reads back as the same value, such as "12.5" or "25",
// without a closing null, hence the explicit length.
QString number(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return QString::fromLatin1(text, static_cast<int>(end.ptr - text));
}

// The task bar observers of the thread that live now.
thread_local std::vector<PTaskbarProgressObserver*> taskbars;

}  // namespace

DefaultObserverDelegate::DefaultObserverDelegate(QObject* parent) : QObject(parent) {}

DefaultObserverDelegate::~DefaultObserverDelegate() = default;

bool DefaultObserverDelegate::onStatusTextChanged(const QString& text, const PProgress& /*progress*/) {
  text_ = text;
  recordShown("text " + text);
  return true;
}

bool DefaultObserverDelegate::onStepChanged(double total, const PProgress& /*progress*/) {
  step_ = total;
  recordShown("step " + number(total));
  return true;
}

void DefaultObserverDelegate::setJournal(bool on) {
  shownJournalS& j = shownJournal();
  const std::lock_guard<std::mutex> hold(j.lock);
  j.on = on;
  j.lines.clear();
}

QStringList DefaultObserverDelegate::takeJournal() {
  shownJournalS& j = shownJournal();
  const std::lock_guard<std::mutex> hold(j.lock);
  QStringList lines;
  lines.swap(j.lines);
  return lines;
}

// The list belongs to the creating thread, so the observer must also be destroyed there; elsewhere
// its pointer would stay behind for cancelAll.
PTaskbarProgressObserver::PTaskbarProgressObserver() { taskbars.push_back(this); }

PTaskbarProgressObserver::~PTaskbarProgressObserver() {
  taskbars.erase(std::remove(taskbars.begin(), taskbars.end(), this), taskbars.end());
}

void PTaskbarProgressObserver::cancelAll() {
  for (PTaskbarProgressObserver* taskbar : taskbars) taskbar->cancel();
}

bool PTaskbarProgressObserver::onStatusTextChanged(const QString& text, const PProgress& /*progress*/) {
  texts_.append(text);
  return false;
}

bool PTaskbarProgressObserver::onStepChanged(double total, const PProgress& /*progress*/) {
  step_ = total;
  return false;
}

bool PTaskbarProgressObserver::onCheckCancel(const PProgress& /*progress*/) { return cancelled_; }
