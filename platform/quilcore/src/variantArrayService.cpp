// The stand-in's variant array service: lists of variant values.

#include "quilcore/quilcoreExport.h"
#include "staticService.h"
#include "variantValue.h"

namespace {

// Serves lists of variant values to clients through handles. An implemented call resolves its
// handle with quilcoreArrayItemsOf and works directly on the vector behind it, answering 0, or 1
// when a handle, index or out pointer cannot be used. Lists come into being in create, which
// passes a vector to quilcoreNewArray, and end in releaseArray. Elements go in and out as copies,
// so a variant made by readElement is separate from the list and has its own handle to release.
// Calls on the service, failing ones included, go into the same counter as those of the variant
// service.
class variantArrayServiceC final : public quilcore::staticServiceT<mzIVariantArrayService> {
  using itemsT = std::vector<quilcoreVariantValueS>;

 public:
  unsigned createEmpty(mzVariantArrayH* out) override { return create(itemsT(), out); }
  unsigned copy(mzVariantArrayH source, mzVariantArrayH* out) override {
    const itemsT* items = quilcoreArrayItemsOf(source);
    if (!items) return unsupported();
    return create(*items, out);
  }
  unsigned releaseArray(mzVariantArrayH* h) override {
    quilcoreCountVariantCall();
    // The caller's handle variable is nulled after a successful delete and keeps its value when
    // the call answers 1.
    if (!h || !quilcoreDeleteArray(*h)) return 1;
    *h = nullptr;
    return 0;
  }
  unsigned assign(mzVariantArrayH target, mzVariantArrayH source) override {
    quilcoreCountVariantCall();
    itemsT* to = quilcoreArrayItemsOf(target);
    const itemsT* from = quilcoreArrayItemsOf(source);
    if (!to || !from) return 1;
    // Assigning a list to itself succeeds and changes nothing.
    if (to != from) *to = *from;
    return 0;
  }
  unsigned resize(mzVariantArrayH h, int32_t count) override {
    quilcoreCountVariantCall();
    itemsT* items = quilcoreArrayItemsOf(h);
    // A negative count is refused before the cast, where -1 would turn into the largest size_t.
    if (!items || count < 0) return 1;
    // Shrinking drops elements from the end and growing adds empty values: five elements resized
    // to 2 keep indexes 0 and 1.
    items->resize(static_cast<size_t>(count));
    return 0;
  }
  unsigned readElement(mzVariantArrayH h, int32_t index, mzVariantH* out) override {
    quilcoreCountVariantCall();
    const itemsT* items = inRange(h, index);
    if (!items || !out) return 1;
    *out = quilcoreNewVariant((*items)[static_cast<size_t>(index)]);
    return 0;
  }
  unsigned writeElement(mzVariantArrayH h, int32_t index, mzVariantH value) override {
    quilcoreCountVariantCall();
    itemsT* items = inRange(h, index);
    const quilcoreVariantValueS* element = quilcoreVariantOf(value);
    if (!items || !element) return 1;
    quilcoreVariantValueS& slot = (*items)[static_cast<size_t>(index)];
    // quilcoreFillVariantValue writes just the parts the new value holds, so the slot has to be
    // emptied first or parts of the old value would stay beside them.
    slot.reset();
    quilcoreFillVariantValue(slot, *element);
    return 0;
  }
  unsigned count(mzVariantArrayH h, int32_t* out) override {
    quilcoreCountVariantCall();
    const itemsT* items = quilcoreArrayItemsOf(h);
    if (!items || !out) return 1;
    *out = static_cast<int32_t>(items->size());
    return 0;
  }
  unsigned append(mzVariantArrayH h, mzVariantH value) override {
    quilcoreCountVariantCall();
    itemsT* items = quilcoreArrayItemsOf(h);
    const quilcoreVariantValueS* element = quilcoreVariantOf(value);
    if (!items || !element) return 1;
    // Made as a copy: a new empty element would first be cleared as a whole (a string fill of its
    // 104 bytes, the largest part of an append), then filled.
    items->push_back(*element);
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
    itemsT* items = inRange(h, index);
    if (!items) return 1;
    // Later elements move down by one: removing index 1 of a, b, c leaves c at index 1.
    items->erase(items->begin() + index);
    return 0;
  }

 private:
  // The list when the handle is live and the index inside it.
  static itemsT* inRange(mzVariantArrayH h, int32_t index) {
    itemsT* items = quilcoreArrayItemsOf(h);
    // An index equal to the size is refused, so writeElement cannot lengthen a list; append does
    // that.
    return items && index >= 0 && static_cast<size_t>(index) < items->size() ? items : nullptr;
  }
  static unsigned unsupported() {
    quilcoreCountVariantCall();
    return 1;
  }
  static unsigned create(const itemsT& items, mzVariantArrayH* out) {
    quilcoreCountVariantCall();
    if (!out) return 1;
    *out = quilcoreNewArray(items);
    return 0;
  }
};

}  // namespace

QUILCORE_EXPORT unsigned getVariantArrayService(mzIVariantArrayService** service) {
  if (!service) return 1;
  // Made on the first call; later calls hand out the same object.
  static variantArrayServiceC instance;
  *service = &instance;
  return 0;
}
