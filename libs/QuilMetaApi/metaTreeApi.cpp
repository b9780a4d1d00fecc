#include "QuilMetaApi/metaTreeApi.h"

#include <atomic>

#include "QuilCadSystem/coreLoader.h"

namespace {

std::atomic<IMetaTreeApi*> gMetaTreeApi{nullptr};
// The export's address; filled once by the core loader.
void* gGetIMetaTreeApi = nullptr;

}  // namespace

IMetaTreeApi* getMetaTreeApi() {
  IMetaTreeApi* api = gMetaTreeApi.load(std::memory_order_acquire);
  if (api) return api;
  if (loadCoreLibraryProc(L"QuilMetaApi", "getIMetaTreeApi", &gGetIMetaTreeApi) && gGetIMetaTreeApi) {
    auto* getter = reinterpret_cast<getIMetaTreeApiFn*>(gGetIMetaTreeApi);
    IMetaTreeApi* made = nullptr;
    if (getter(&made) == 0 && made) {
      IMetaTreeApi* expected = nullptr;
      gMetaTreeApi.compare_exchange_strong(expected, made, std::memory_order_acq_rel);
      return gMetaTreeApi.load(std::memory_order_acquire);
    }
  }
  showFatalStartupError("Error Load Service:getIMetaTreeApi");
  return nullptr;
}

mzComVariantC metaTreeApiC::getVariant() const {
  IMetaTreeApi* api = getMetaTreeApi();
  metaVariantT copy = nullptr;
  if (!api || !node_ || api->getVariant(node_, &copy) != 0 || !copy) return mzComVariantC();
  return mzComVariantC(static_cast<mzVariantH>(copy));
}

metaTreePtrT metaTreeApiC::createVariant(const mzComVariantC& value) {
  IMetaTreeApi* api = getMetaTreeApi();
  metaTreePtrT node = nullptr;
  if (!api || api->newEmptyNode(&node) != 0) return nullptr;
  if (api->setVariant(node, value.handle()) != 0) {
    (void)api->releaseNode(node);
    return nullptr;
  }
  return node;
}
