// The stand-in's variant array service: lists of variant values.

#include "quilcore/quilcoreExport.h"
#include "staticService.h"
#include "variantValue.h"

namespace {

class variantArrayServiceC final : public quilcore::staticServiceT<mzIVariantArrayService> {
 public:
  unsigned createEmpty(mzVariantArrayH* out) override { return create({}, out); }
  unsigned copy(mzVariantArrayH source, mzVariantArrayH* out) override {
    if (!source) return unsupported();
    return create(source->items, out);
  }
  unsigned releaseArray(mzVariantArrayH* h) override {
    quilcoreCountVariantCall();
    if (!h || !*h) return 1;
    delete *h;
    *h = nullptr;
    quilcoreCountArrayHandle(-1);
    return 0;
  }
  unsigned assign(mzVariantArrayH target, mzVariantArrayH source) override {
    quilcoreCountVariantCall();
    if (!target || !source) return 1;
    if (target != source) target->items = source->items;
    return 0;
  }
  unsigned resize(mzVariantArrayH h, int32_t count) override {
    quilcoreCountVariantCall();
    if (!h || count < 0) return 1;
    h->items.resize(static_cast<size_t>(count));
    return 0;
  }
  unsigned readElement(mzVariantArrayH h, int32_t index, mzVariantH* out) override {
    quilcoreCountVariantCall();
    if (!inRange(h, index) || !out) return 1;
    *out = quilcoreNewVariant(h->items[static_cast<size_t>(index)]);
    return 0;
  }
  unsigned writeElement(mzVariantArrayH h, int32_t index, mzVariantH value) override {
    quilcoreCountVariantCall();
    if (!inRange(h, index) || !value) return 1;
    h->items[static_cast<size_t>(index)] = value->value;
    return 0;
  }
  unsigned count(mzVariantArrayH h, int32_t* out) override {
    quilcoreCountVariantCall();
    if (!h || !out) return 1;
    *out = static_cast<int32_t>(h->items.size());
    return 0;
  }
  unsigned append(mzVariantArrayH h, mzVariantH value) override {
    quilcoreCountVariantCall();
    if (!h || !value) return 1;
    h->items.push_back(value->value);
    return 0;
  }
  unsigned reservedList1(mzVariantArrayH, uint32_t) override { return unsupported(); }
  unsigned reserved11() override { return unsupported(); }
  unsigned reserved12() override { return unsupported(); }
  unsigned reserved13() override { return unsupported(); }
  unsigned reservedNewArray(mzVariantArrayH, uint32_t, uint32_t, mzVariantArrayH*) override {
    return unsupported();
  }
  unsigned reservedHandle(mzVariantArrayH) override { return unsupported(); }
  unsigned reservedList2(mzVariantArrayH, uint32_t, uint32_t) override { return unsupported(); }
  unsigned removeAt(mzVariantArrayH h, int32_t index) override {
    quilcoreCountVariantCall();
    if (!inRange(h, index)) return 1;
    h->items.erase(h->items.begin() + index);
    return 0;
  }

 private:
  static bool inRange(mzVariantArrayH h, int32_t index) {
    return h && index >= 0 && static_cast<size_t>(index) < h->items.size();
  }
  static unsigned unsupported() {
    quilcoreCountVariantCall();
    return 1;
  }
  static unsigned create(std::vector<quilcoreVariantValueS> items, mzVariantArrayH* out) {
    quilcoreCountVariantCall();
    if (!out) return 1;
    *out = new mzVariantArrayS{std::move(items)};
    quilcoreCountArrayHandle(1);
    return 0;
  }
};

}  // namespace

QUILCORE_EXPORT unsigned getVariantArrayService(mzIVariantArrayService** service) {
  if (!service) return 1;
  static variantArrayServiceC instance;
  *service = &instance;
  return 0;
}
