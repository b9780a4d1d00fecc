// The progress observer of a report run: it shows the run's own texts (setText) and never those
// that running progress objects announce, and shows every step; whether it answers a step as
// handled, so that the observers activated before it do not hear it, is fixed at construction.
#pragma once

#include "quilgui/DefaultObserverDelegate.h"

class FixedTextProgressObserverC : public DefaultObserverDelegate {
 public:
  // Steps answered as handled.
  FixedTextProgressObserverC() : FixedTextProgressObserverC(true) {}
  // answerSteps: what steps are answered (after they are shown).
  explicit FixedTextProgressObserverC(bool answerSteps) : answerSteps_(answerSteps) {}
  ~FixedTextProgressObserverC() override;

  // Drops the text and answers it as handled.
  bool onStatusTextChanged(const QString& text, const PProgress& progress) override;
  // Shows the step; answers the base's answer with answerSteps, else false.
  bool onStepChanged(double total, const PProgress& progress) override;

  // Shows the text.
  void setText(const QString& text, const PProgress& progress);

 private:
  bool answerSteps_;
};
