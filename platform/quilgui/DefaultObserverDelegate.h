// The GUI library's progress observer: it keeps the text and the step last announced, which the
// host's progress display shows. Cancelling is left to the observers after it.
#pragma once

#include <QObject>
#include <QString>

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

 private:
  QString text_;
  double step_ = 0.0;
};
