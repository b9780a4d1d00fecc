#include "quilgui/DefaultObserverDelegate.h"
#include "quilgui/PTaskbarProgressObserver.h"

DefaultObserverDelegate::DefaultObserverDelegate(QObject* parent) : QObject(parent) {}

DefaultObserverDelegate::~DefaultObserverDelegate() = default;

bool DefaultObserverDelegate::onStatusTextChanged(const QString& text, const PProgress& /*progress*/) {
  text_ = text;
  return true;
}

bool DefaultObserverDelegate::onStepChanged(double total, const PProgress& /*progress*/) {
  step_ = total;
  return true;
}

PTaskbarProgressObserver::PTaskbarProgressObserver() = default;

PTaskbarProgressObserver::~PTaskbarProgressObserver() = default;

bool PTaskbarProgressObserver::onStatusTextChanged(const QString& text, const PProgress& /*progress*/) {
  texts_.append(text);
  return false;
}

bool PTaskbarProgressObserver::onStepChanged(double total, const PProgress& /*progress*/) {
  step_ = total;
  return false;
}

bool PTaskbarProgressObserver::onCheckCancel(const PProgress& /*progress*/) { return cancelled_; }
