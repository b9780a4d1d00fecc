// The process's one preview generator of file items: it draws a part file with the object
// factory's "Stl2PreviewConverterC" into a private folder that the manager makes (mode 0700) and
// removes, with every preview left in it, when it goes. The holder of the manager is emptied when
// the library is unloaded (releaseInstance); the manager lives while a caller still holds it.
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

#include "QuilCore/loader/mzComBase.h"
#include "geomcore/PreviewGeneratorC.h"
#include "quilcore/PRefObject.h"

class PreviewGeneratorManagerC : public PRefObject, public PMemManager {
 public:
  // The process's manager, made on the first call after start or after releaseInstance. Any thread.
  static PRefPtr<PreviewGeneratorManagerC> instance();
  // Empties the holder: the manager goes with its last reference. Runs at the library's unload.
  static void releaseInstance();

  // The generator (its only view writes 64 x 64 pictures into the private folder); a generator
  // without view when the folder could not be made, so that it writes nothing.
  PRefPtr<PreviewGeneratorC> getGenerator() const { return generator_; }
  // A name for the previews of one request that no other request of the process gets: the
  // base name and a running number. Any thread.
  PString uniqueName(const QString& baseName);

  ~PreviewGeneratorManagerC() override;

 private:
  PreviewGeneratorManagerC();

  // Destroyed in reverse order: the generator before its converter, the folder last.
  QTemporaryDir folder_;
  std::unique_ptr<QObject> converter_;
  PRefPtr<PreviewGeneratorC> generator_;
  std::atomic<unsigned> requests_{0};
};
