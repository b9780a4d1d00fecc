/*
 * Fetches the store's interface through the export getIMetaTreeApi on first use and keeps it in an
 * atomic pointer that later calls read without a lock. Loading also registers a cleanup that
 * empties the cached addresses, after which the next call starts over. The metaTreeApiC methods
 * fetch the store on each call and turn its status codes into empty or null results.
 */
#include "QuilMetaApi/metaTreeApi.h"

#include <atomic>
#include <string>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

std::atomic<IMetaTreeApi*> gMetaTreeApi{nullptr};
// The export's address; filled by the core loader.
void* gGetIMetaTreeApi = nullptr;
std::atomic<bool> gForgetRegistered{false};

// Just before the core loader frees its libraries (-100000): the store and the export would be
// stale afterwards, so a later call loads the library afresh instead of calling into freed code.
constexpr int32_t forgetPriority = -99999;

bool forgetMetaTreeApi() {
  gMetaTreeApi.store(nullptr, std::memory_order_release);
  __atomic_store_n(&gGetIMetaTreeApi, nullptr, __ATOMIC_RELEASE);
  // Cleared as well, so that a store loaded after this cleanup registers its own cleanup.
  gForgetRegistered.store(false, std::memory_order_release);
  return true;
}

}  // namespace

IMetaTreeApi* getMetaTreeApi() {
  IMetaTreeApi* api = gMetaTreeApi.load(std::memory_order_acquire);
  if (api) return api;
  if (loadCoreLibraryProc(L"QuilMetaApi", "getIMetaTreeApi", &gGetIMetaTreeApi) && gGetIMetaTreeApi) {
    auto* getter = reinterpret_cast<getIMetaTreeApiFn*>(gGetIMetaTreeApi);
    IMetaTreeApi* made = nullptr;
    if (getter(&made) == 0 && made) {
      bool registered = false;
      // Of several threads loading at once, only the one that turns the flag from false to true
      // registers.
      if (gForgetRegistered.compare_exchange_strong(registered, true, std::memory_order_acq_rel))
        mzRegisterGlobalCleanup(&forgetMetaTreeApi, forgetPriority);
      IMetaTreeApi* expected = nullptr;
      // The first pointer stored wins; a thread that comes second drops its own and returns the
      // stored one.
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
  // Until it is returned the node belongs to this function, so a refused value must release it.
  if (api->setVariant(node, value.handle()) != 0) {
    (void)api->releaseNode(node);
    return nullptr;
  }
  return node;
}

mzComStringC metaTreeApiC::getClassKeyOfNode(metaTreePtrT node) {
  std::string key;
  if (!metaops::keyTextInto(node, key)) return mzComStringC();
  return metaops::fromUtf8(key);
}

metaTreePtrT metaTreeApiC::seek_par(metaTreePtrT node) { return metaops::parentOf(node); }
