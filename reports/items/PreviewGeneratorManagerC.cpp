/*
 * Makes, hands out and drops one shared manager, which ties a preview generator to its converter
 * and a temporary folder. The holder owns one counted reference and callers get their own, so a
 * caller's pointer stays good after releaseInstance.
 */
#include "items/PreviewGeneratorManagerC.h"

#include <QDir>
#include <mutex>

namespace {

// The holder: constant-initialised, so it is empty before any constructor of the library runs.
std::mutex holderMutex;
PreviewGeneratorManagerC* holder = nullptr;  // one reference held while set

}  // namespace

PRefPtr<PreviewGeneratorManagerC> PreviewGeneratorManagerC::instance() {
  std::lock_guard<std::mutex> guard(holderMutex);
  if (!holder) {
    holder = new PreviewGeneratorManagerC();
    holder->addRef();
  }
  return PRefPtr<PreviewGeneratorManagerC>(holder);
}

void PreviewGeneratorManagerC::releaseInstance() {
  PreviewGeneratorManagerC* held = nullptr;
  {
    std::lock_guard<std::mutex> guard(holderMutex);
    std::swap(held, holder);
  }
  // Released outside the lock, so a destructor started here does not run with holderMutex held.
  if (held) held->release();
}

PreviewGeneratorManagerC::PreviewGeneratorManagerC()
    : folder_(QDir(QDir::tempPath()).filePath(QStringLiteral("reportkit-previews-XXXXXX"))) {
  QObject* made = QObjectFactory::instance()->createInstance("Stl2PreviewConverterC", nullptr);
  converter_.reset(made);
  generator_ = PRefPtr<PreviewGeneratorC>(new PreviewGeneratorC(dynamic_cast<Mesh2PreviewConverterI*>(made)));
  if (!folder_.isValid()) return;
  PRefPtr<PreviewGeneratorOptionsC> view(new PreviewGeneratorOptionsC());
  view->setTargetDir(PString(folder_.path()));
  generator_->addView(view);
}

PreviewGeneratorManagerC::~PreviewGeneratorManagerC() {
  generator_.reset();
  converter_.reset();
}

PString PreviewGeneratorManagerC::uniqueName(const QString& baseName) {
  // The number alone keeps names apart: two requests for the base name part give part-1 and
  // part-2, as the atomic counter yields each value to one caller.
  return PString(baseName + QLatin1Char('-') + QString::number(++requests_));
}
