// The GUI library's progress observer: it keeps the text and the step last announced, which the
// host's progress display shows. Cancelling is left to the observers after it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "quilcore/PProgress.h"
#include "quilgui/quilguiExport.h"

class QUILGUI_CLASS DefaultObserverDelegate : public QObject, public PProgressObserverBase {
 public:
  explicit DefaultObserverDelegate(QObject* parent = nullptr);
  ~DefaultObserverDelegate() override;

  bool onStatusTextChanged(const QString& text, const PProgress& progress) override;
  bool onStepChanged(double total, const PProgress& progress) override;

  // What it shows: the last text and the whole work done in percent (0 at first).
  QString text() const { return text_; }
  double step() const { return step_; }

  // What the observers of the process have shown, for tests (the stand-in shows nothing to a
  // user): while it is on, each text as "text <text>" and each step as "step <total>" (the number
  // in its shortest form), in order. Switching it on or off empties it.
  static void setJournal(bool on);
  // The lines since it was switched on or last taken; empties it.
  static QStringList takeJournal();

 private:
  QString text_;
  double step_ = 0.0;
};
