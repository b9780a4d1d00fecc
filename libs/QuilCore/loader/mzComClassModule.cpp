#include "QuilCore/loader/mzComClassModule.h"

#include <map>
#include <set>
#include <vector>

#include "QuilCore/loader/PPrivateData.h"
#include "QuilCore/loader/mzComEngine.h"

class mzComClassModulePrivate : public PPrivateData<mzComClassModule> {
 public:
  using PPrivateData::PPrivateData;

  std::vector<mzComClassModule::FactoryCreator> factoryCreators;
  std::vector<uint32_t> factoryCookies;
  std::map<mzIIDS, mzIIDS> interfaceMarshals;
  std::map<mzIIDS, mzIIDS> interfaceStubs;
  std::set<mzIIDS> monikerClasses;
  std::vector<uint32_t> monikerCookies;
};

namespace {

const mzIIDS& monikerClassId() {
  static constexpr mzIIDS id{"mzIComMoniker"};
  return id;
}

}  // namespace

mzComClassModule::mzComClassModule(mzComServerStateListS* list)
    : mzComServerStateEventC(listenerPriority, list), d_(new mzComClassModulePrivate(this)) {}

mzComClassModule::~mzComClassModule() { delete d_; }

int mzComClassModule::serverInit() {
  registerClasses();
  for (FactoryCreator creator : d_->factoryCreators) {
    mzComPtrC factory = creator ? creator() : mzComPtrC();
    uint32_t cookie = 0;
    // A factory the engine refuses gets no cookie, so nothing is revoked for it later.
    if (factory.isValid() && mzComRegisterFactory(factory.iface(), &cookie) == 0)
      d_->factoryCookies.push_back(cookie);
  }
  for (const auto& [interfaceId, marshallerId] : d_->interfaceMarshals) {
    (void)mzComMarshalRegisterInterface(interfaceId,
                                        marshallerId);  // a marshaller the engine refuses is not used
  }
  // A stub the engine refuses is not used.
  for (const auto& [interfaceId, stubId] : d_->interfaceStubs)
    (void)mzComMarshalRegisterStub(interfaceId, stubId);
  for (const mzIIDS& classId : d_->monikerClasses) {
    mzComPtrC moniker;
    if (mzComCreateObjectById(classId, mzIUnknown::iid(), moniker) != 0 || !moniker.isValid()) continue;
    uint32_t cookie = 0;
    if (mzComRegisterClassObject(monikerClassId(), moniker.iface(), 1, &cookie) == 0)
      d_->monikerCookies.push_back(cookie);
  }
  return 0;
}

int mzComClassModule::serverDone() {
  // At done: a cookie the engine no longer knows is gone already.
  for (uint32_t cookie : d_->monikerCookies) (void)mzComRevokeClassObject(cookie);
  d_->monikerCookies.clear();
  // At done: a cookie the engine no longer knows is gone already.
  for (uint32_t cookie : d_->factoryCookies) (void)mzComRevokeClassObject(cookie);
  d_->factoryCookies.clear();
  d_->factoryCreators.clear();
  d_->interfaceMarshals.clear();
  d_->interfaceStubs.clear();
  d_->monikerClasses.clear();
  return 0;
}

void mzComClassModule::addFactoryCreator(FactoryCreator creator) { d_->factoryCreators.push_back(creator); }

void mzComClassModule::addInterfaceMarshal(const mzIIDS& interfaceId, const mzIIDS& marshallerId) {
  d_->interfaceMarshals.emplace(interfaceId, marshallerId);
}

void mzComClassModule::addInterfaceStub(const mzIIDS& interfaceId, const mzIIDS& stubId) {
  d_->interfaceStubs.emplace(interfaceId, stubId);
}

void mzComClassModule::addMonikerClass(const mzIIDS& classId) { d_->monikerClasses.insert(classId); }
