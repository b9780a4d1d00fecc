// The core library's progress scope: a piece of work over a range of its own that advances step
// by step. A scope opened while another scope of the same thread is open is nested in it: its
// whole range covers the open scope's current step, or the part set with setRange. Scopes are
// objects of automatic lifetime on the thread that uses them; the stand-in shows no progress to a
// user, it keeps a journal and tells the observers activated on the thread (PProgressObserverBase).
#pragma once

#include <QStringList>

#include "quilcore/quilcoreExport.h"

class PProgress;

// An observer of the progress scopes of the thread that activates it. The notifications go to the
// active observers from the one activated last to the first; an observer that answers true has
// handled the notification, and the ones before it do not get it.
class QUILCORE_CLASS PProgressObserverBase {
 public:
  PProgressObserverBase() = default;
  PProgressObserverBase(const PProgressObserverBase&) = delete;
  PProgressObserverBase& operator=(const PProgressObserverBase&) = delete;
  // Deactivates it.
  virtual ~PProgressObserverBase();

  // scope 1 (any value but 0): the observer hears the scopes of the calling thread from now on;
  // 0: it stops hearing them. An observer is activated, deactivated and destroyed on one thread.
  void activate(int scope);

  // A scope announced a text (PProgress::setText).
  virtual bool onStatusTextChanged(const QString& text, const PProgress& progress);
  // A scope moved: total is the whole work done, in percent of the outermost scope.
  virtual bool onStepChanged(double total, const PProgress& progress);
  // A scope that may be cancelled asks whether the user cancelled (true: cancelled).
  virtual bool onCheckCancel(const PProgress& progress);
  // A scope opened or closed.
  virtual bool onEnter(const PProgress& progress);
  virtual bool onLeave(const PProgress& progress);

 private:
  bool active_ = false;
};

class QUILCORE_CLASS PProgress {
 public:
  // A scope from `from` to `to` that nextStep advances by `step`. cancel: whether the user may
  // cancel the work; the stand-in has no user and only records it.
  PProgress(double from, double to, double step, bool cancel);
  ~PProgress();
  PProgress(const PProgress&) = delete;
  PProgress& operator=(const PProgress&) = delete;

  // Moves the position on by one step, never past the end of the range.
  void nextStep();
  // Moves the position to the end of the range.
  void done();
  // The part of the range that scopes opened inside this one cover from now on (clamped into the
  // range); the one-value form: one step from `from`.
  void setRange(double from, double to);
  void setRange(double from);
  // Announces a text to the observers.
  void setText(const QString& text);
  // Whether the work was cancelled: asks the observers (a scope made without cancel never is).
  // Once cancelled, the scope and the scopes around it that may be cancelled stay cancelled.
  bool isCanceled() const;

  int level() const { return level_; }
  double position() const { return position_; }

  // The journal, for tests: while it is on, every scope of every thread records its opening,
  // each step and its closing, one line each:
  //   "open level=L from=F to=T step=S cancel=0|1"
  //   "step level=L position=P total=X"   (X: the whole work done, in percent of the outermost scope)
  //   "range level=L from=F to=T"       (setRange)
  //   "close level=L"
  // L counts the scope's nesting from 1. Numbers in their shortest form ("50", "12.5").
  // Switching it on or off empties it.
  static void setJournal(bool on);
  // The lines recorded since the journal was switched on or last taken; empties it.
  static QStringList takeJournal();

 private:
  // Journals and tells the observers the position.
  void moved();

  double from_;
  double to_;
  double step_;
  double position_;
  bool cancel_;
  mutable bool canceled_ = false;
  // The part of the range that nested scopes cover; hasWindow_ false: the current step.
  bool hasWindow_ = false;
  double windowFrom_ = 0.0;
  double windowTo_ = 0.0;
  // The part of the whole work (0 to 100) that the scope's range covers.
  double low_;
  double high_;
  int level_;
};
