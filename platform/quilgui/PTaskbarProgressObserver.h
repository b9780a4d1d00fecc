// The GUI library's progress observer of the task bar button: it keeps the texts and steps
// announced and answers the cancel of the control, the button's "cancel" entry (cancel()).
#pragma once

#include <QString>
#include <QStringList>

#include "quilcore/PProgress.h"
#include "quilgui/quilguiExport.h"

class QUILGUI_CLASS PTaskbarProgressObserver : public PProgressObserverBase {
 public:
  PTaskbarProgressObserver();
  ~PTaskbarProgressObserver() override;

  // Texts and steps are noted and passed on to the observers activated before it.
  bool onStatusTextChanged(const QString& text, const PProgress& progress) override;
  bool onStepChanged(double total, const PProgress& progress) override;
  // True once the control cancelled the work.
  bool onCheckCancel(const PProgress& progress) override;

  // The control's cancel: every later check of a scope that may be cancelled answers true.
  void cancel() { cancelled_ = true; }
  // The control's cancel on every task bar observer that lives now on the calling thread: a click
  // on the button's cancel entry while work that made its own observer runs.
  static void cancelAll();
  QStringList texts() const { return texts_; }
  double step() const { return step_; }

 private:
  QStringList texts_;
  double step_ = 0.0;
  bool cancelled_ = false;
};
