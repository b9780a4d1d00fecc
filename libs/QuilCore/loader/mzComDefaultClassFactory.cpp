/*
 * Looks up a class id first among the stored instances and then among the creation functions, and
 * hands out the object found. One lock guards both tables. Creation copies what it needs from an
 * entry and unlocks before calling into the object or function, so that foreign code does not run
 * under the lock. Enumeration keeps the lock while it reports.
 */
#include "QuilCore/loader/mzComDefaultClassFactory.h"

#include <map>
#include <string>

#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzModule.h"
#include "QuilCore/loader/PPrivateData.h"
#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzIComClassReceiver.h"

class mzComDefaultClassFactoryPrivate : public PPrivateData<mzComDefaultClassFactory> {
 public:
  using PPrivateData::PPrivateData;

  std::map<mzIIDS, mzComPtrC> instances;
  std::map<mzIIDS, mzComDefaultClassFactory::CreationFunction> creators;
  mzCriticalSectionC lock;
};

mzComDefaultClassFactory::mzComDefaultClassFactory() : d_(new mzComDefaultClassFactoryPrivate(this)) {}

mzComDefaultClassFactory::~mzComDefaultClassFactory() { delete d_; }

unsigned mzComDefaultClassFactory::CreateInstance(uint32_t context, const mzIIDS& classId, mzComPtrC& out) {
  mzCriticalSectionLockC guard(d_->lock);
  if (auto found = d_->instances.find(classId); found != d_->instances.end()) {
    // This copy holds its own reference, so the object stays alive after the unlock.
    mzComPtrC instance = found->second;
    guard.unlock();
    if (!instance.isValid()) {
      out.detach();
      return 0;
    }
    mzComPtrC unknown;
    (void)instance->queryInterface(mzIUnknown::iid(),
                                   unknown);  // unknown stays empty when the instance lacks it
    out = std::move(unknown);
    return 0;
  }
  auto created = d_->creators.find(classId);
  // A null creation function counts as an unknown class.
  if (created == d_->creators.end() || !created->second) return 1;
  const CreationFunction create = created->second;
  guard.unlock();
  return create(this, context, out);
}

unsigned mzComDefaultClassFactory::enumClasses(const mzComPtrC& receiver, int32_t* /*changeCounter*/) {
  // The engine's receiver is called through its report operation directly, as the engine hands it.
  auto* target = static_cast<mzIComClassReceiver*>(receiver.iface());
  if (!target) return 0;
  mzCriticalSectionLockC guard(d_->lock);
  // Only the creation table is walked, so a class known only by a shared instance is not reported.
  // The receiver runs under the lock and must not wait for another thread that uses this factory.
  for (const auto& [classId, create] : d_->creators) {
    const std::wstring file = mzComModuleFileName(reinterpret_cast<const void*>(create), true);
    // The receiver decides what to keep; its status is not ours.
    (void)target->reportClass(this, classId, mzComStringC(file.c_str(), static_cast<int32_t>(file.size())));
  }
  return 0;
}

void mzComDefaultClassFactory::addInstance(const mzIIDS& classId, mzIUnknown* object) {
  mzCriticalSectionLockC guard(d_->lock);
  // The temporary pointer takes a reference even when the id is already present. A new mzComBaseC
  // object with count 0 would then go to 1, back to 0 and be deleted.
  d_->instances.emplace(classId, mzComPtrC(object));
}

void mzComDefaultClassFactory::addCreator(const mzIIDS& classId, CreationFunction create) {
  mzCriticalSectionLockC guard(d_->lock);
  d_->creators.emplace(classId, create);
}
