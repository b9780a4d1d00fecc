// The store's own variants, used until the core library's variant service is wired in: a handle
// is the address of a value that this seam created and still keeps in its table, so handles it
// did not hand out are refused.
#include "metaVariantSeam.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace metastore {

namespace {

class localVariantSeamC final : public metaVariantSeamC {
 public:
  metaVariantT copy(metaVariantT variant) override {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = live_.find(variant);
    if (found == live_.end()) return nullptr;
    return addLocked(*found->second);
  }
  void release(metaVariantT variant) override {
    std::lock_guard<std::mutex> guard(lock_);
    live_.erase(variant);
  }
  bool equal(metaVariantT a, metaVariantT b) override {
    std::lock_guard<std::mutex> guard(lock_);
    auto fa = live_.find(a);
    auto fb = live_.find(b);
    if (fa == live_.end() || fb == live_.end()) return false;
    const metaVariantValueS& x = *fa->second;
    const metaVariantValueS& y = *fb->second;
    if (x.kind != y.kind) return false;
    switch (x.kind) {
      case metaVariantValueS::integer: return x.integerValue == y.integerValue;
      case metaVariantValueS::real:
        return x.realValue == y.realValue || (std::isnan(x.realValue) && std::isnan(y.realValue));
      case metaVariantValueS::text: return x.textValue == y.textValue;
      default: return true;
    }
  }
  metaVariantValueS describe(metaVariantT variant) override {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = live_.find(variant);
    return found == live_.end() ? metaVariantValueS{} : *found->second;
  }
  metaVariantT create(const metaVariantValueS& value) override {
    std::lock_guard<std::mutex> guard(lock_);
    return addLocked(value);
  }

 private:
  metaVariantT addLocked(const metaVariantValueS& value) {
    auto held = std::make_unique<metaVariantValueS>(value);
    metaVariantT handle = held.get();
    live_.emplace(handle, std::move(held));
    return handle;
  }

  std::mutex lock_;
  std::unordered_map<metaVariantT, std::unique_ptr<metaVariantValueS>> live_;
};

}  // namespace

metaVariantSeamC& metaVariantSeam() {
  static localVariantSeamC* seam = new localVariantSeamC();
  return *seam;
}

}  // namespace metastore
