/*
 * Separates status texts by origin: announced ones end in the override, while setText hands its
 * own to the base class.
 */
#include "pages/FixedTextProgressObserverC.h"

FixedTextProgressObserverC::~FixedTextProgressObserverC() = default;

bool FixedTextProgressObserverC::onStatusTextChanged(const QString&, const PProgress&) { return true; }

bool FixedTextProgressObserverC::onStepChanged(double total, const PProgress& progress) {
  const bool handled = DefaultObserverDelegate::onStepChanged(total, progress);
  return answerSteps_ ? handled : false;
}

void FixedTextProgressObserverC::setText(const QString& text, const PProgress& progress) {
  // Without the qualifier this would call the override, which drops the text.
  DefaultObserverDelegate::onStatusTextChanged(text, progress);
}
