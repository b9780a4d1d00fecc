// Values of the stand-in's variant and variant-array services (shared by both).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "enginePtr.h"
#include "handleTable.h"
#include "quilcore/mzIVariantArrayService.h"
#include "quilcore/mzIVariantService.h"

// A value of a user type in storage of the type's size, made, copied and freed by the type's own
// functions; empty (no type) for the other kinds.
class quilcoreUserValueC {
 public:
  quilcoreUserValueC() = default;
  quilcoreUserValueC(const mzVariantUserTypeS* type, const void* source) { make(type, source); }
  quilcoreUserValueC(const quilcoreUserValueC& other) { make(other.type_, other.storage_.get()); }
  quilcoreUserValueC(quilcoreUserValueC&& other) noexcept = default;
  quilcoreUserValueC& operator=(const quilcoreUserValueC& other) {
    if (this == &other) return *this;
    if (type_ && type_ == other.type_) {
      type_->copy(storage_.get(), other.storage_.get());
      return *this;
    }
    quilcoreUserValueC copied(other);
    return *this = std::move(copied);
  }
  quilcoreUserValueC& operator=(quilcoreUserValueC&& other) noexcept {
    if (this == &other) return *this;
    clear();
    type_ = other.type_;
    storage_ = std::move(other.storage_);
    other.type_ = nullptr;
    return *this;
  }
  ~quilcoreUserValueC() { clear(); }

  const mzVariantUserTypeS* type() const { return type_; }
  void* storage() const { return storage_.get(); }
  bool empty() const { return !type_; }
  void clear() {
    if (type_ && storage_) type_->destroy(storage_.get());
    storage_.reset();
    type_ = nullptr;
  }

 private:
  void make(const mzVariantUserTypeS* type, const void* source) {
    if (!type) return;
    storage_ = std::make_unique<unsigned char[]>(type->size);
    type->create(storage_.get(), source);
    type_ = type;
  }

  const mzVariantUserTypeS* type_ = nullptr;
  std::unique_ptr<unsigned char[]> storage_;
};

struct quilcoreVariantValueS {
  int32_t kind = mzVariantEmpty;
  int32_t integer = 0;
  double number = 0.0;
  bool truth = false;
  std::u16string text;
  mzComPtrT<mzIUnknown> object;
  std::vector<quilcoreVariantValueS> items;
  quilcoreUserValueC user;  // the value of the native kind, else empty

  // Back to the empty value; text and lists keep their room for the next value.
  void reset() {
    kind = mzVariantEmpty;
    integer = 0;
    number = 0.0;
    truth = false;
    text.clear();
    object.detach();
    items.clear();
    user.clear();
  }
};

// Gives an empty value (a new one, or one just reset) what value holds, copied or moved; only the
// parts it holds are touched, so a number costs no text or list.
template <class Value>
void quilcoreFillVariantValue(quilcoreVariantValueS& into, Value&& value) {
  into.kind = value.kind;
  into.integer = value.integer;
  into.number = value.number;
  into.truth = value.truth;
  if (!value.text.empty()) into.text = std::forward<Value>(value).text;
  if (value.object.iface()) into.object = std::forward<Value>(value).object;
  if (!value.items.empty()) into.items = std::forward<Value>(value).items;
  if (!value.user.empty()) into.user = std::forward<Value>(value).user;
}

struct mzVariantS {
  quilcoreVariantValueS value;
};

struct mzVariantArrayS {
  std::vector<quilcoreVariantValueS> items;
};

// Counts a call of either service for the control interface.
void quilcoreCountVariantCall();

// Handles of both services, checked: a released, never issued or foreign handle gives null / false.
mzVariantH quilcoreNewVariant(quilcoreVariantValueS&& value);
mzVariantH quilcoreNewVariant(const quilcoreVariantValueS& value);
bool quilcoreDeleteVariant(mzVariantH handle);

// The handles of both services. Every operation looks its handles up: the look-ups are inline.
extern quilcore::handleTableT<mzVariantS> quilcoreVariants;
extern quilcore::handleTableT<mzVariantArrayS> quilcoreArrays;

inline quilcoreVariantValueS* quilcoreVariantOf(mzVariantH handle) {
  mzVariantS* variant = quilcoreVariants.findAs(handle);
  return variant ? &variant->value : nullptr;
}

class mzComVariantC;
class mzComVariantArrayC;
// The value behind the handle held by a client's mzComVariantC (its only field; the stand-in does
// not link the client); null for a null client or a bad handle.
inline quilcoreVariantValueS* quilcoreClientVariant(const mzComVariantC* variant) {
  return variant ? quilcoreVariantOf(*reinterpret_cast<const mzVariantH*>(variant)) : nullptr;
}
// A new list holding copies of the items (none: an empty list).
mzVariantArrayH quilcoreNewArray(const std::vector<quilcoreVariantValueS>& items = {});
bool quilcoreDeleteArray(mzVariantArrayH handle);
inline std::vector<quilcoreVariantValueS>* quilcoreArrayItemsOf(mzVariantArrayH handle) {
  mzVariantArrayS* array = quilcoreArrays.findAs(handle);
  return array ? &array->items : nullptr;
}
// The list behind the handle held by a client's mzComVariantArrayC (its only field); null for a
// null client or a bad handle.
inline std::vector<quilcoreVariantValueS>* quilcoreClientArrayItems(const mzComVariantArrayC* array) {
  return array ? quilcoreArrayItemsOf(*reinterpret_cast<const mzVariantArrayH*>(array)) : nullptr;
}
