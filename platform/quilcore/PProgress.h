// The core library's progress scope: a piece of work over a range of its own that advances step
// by step. A scope opened while another scope of the same thread is open is nested in it: its
// whole range covers the open scope's current step. Scopes are objects of automatic lifetime on
// the thread that uses them; the stand-in shows no progress to a user, it keeps a journal.
#pragma once

#include <QStringList>

#include "quilcore/quilcoreExport.h"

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

  // The journal, for tests: while it is on, every scope of every thread records its opening,
  // each step and its closing, one line each:
  //   "open level=L from=F to=T step=S cancel=0|1"
  //   "step level=L position=P total=X"   (X: the whole work done, in percent of the outermost scope)
  //   "close level=L"
  // L counts the scope's nesting from 1. Numbers in their shortest form ("50", "12.5").
  // Switching it on or off empties it.
  static void setJournal(bool on);
  // The lines recorded since the journal was switched on or last taken; empties it.
  static QStringList takeJournal();

 private:
  double from_;
  double to_;
  double step_;
  double position_;
  // The part of the whole work (0 to 100) that the scope's range covers.
  double low_;
  double high_;
  int level_;
};
