// The store's variants are the core library's: QuilMetaApi.so links QuilCore.so (the same library
// the system loads from the installation folder, so both share one variant service) and calls
// its variant and string services through their exports.
//
// Texts cross the variant service as mzComStringC objects, which hold exactly one string handle
// of the core's string service. The store has no base library, so it builds that one-field
// object itself (coreTextC) and fills and reads it through the string service in UTF-8.
#include "metaVariantSeam.h"

#include <new>

#include "quilcore/mzIStringService.h"
#include "quilcore/mzIVariantService.h"

extern "C" unsigned getVariantService(mzIVariantService** service);
extern "C" unsigned getStringService(mzIStringService** service);

namespace metastore {

namespace {

mzIVariantService* variantService() {
  static mzIVariantService* service = [] {
    mzIVariantService* s = nullptr;
    return getVariantService(&s) == 0 ? s : nullptr;
  }();
  return service;
}

mzIStringService* stringService() {
  static mzIStringService* service = [] {
    mzIStringService* s = nullptr;
    return getStringService(&s) == 0 ? s : nullptr;
  }();
  return service;
}

// The layout of an mzComStringC: one string handle, released with the object.
class coreTextC {
 public:
  coreTextC() = default;
  coreTextC(const coreTextC&) = delete;
  coreTextC& operator=(const coreTextC&) = delete;
  ~coreTextC() {
    // Releasing in a destructor: nothing to do on failure.
    if (handle_) (void)stringService()->releaseString(&handle_);
  }

  bool createEmpty() { return stringService()->createEmpty(&handle_) == 0 && handle_; }
  bool createFromUtf8(const std::string& text) {
    if (text.size() > INT32_MAX) return false;
    return stringService()->createFromThirdForm(text.data(), static_cast<int32_t>(text.size()), &handle_) ==
               0 &&
           handle_;
  }
  bool toUtf8(std::string& out) const;

  const mzComStringC* asClient() const { return reinterpret_cast<const mzComStringC*>(this); }
  mzComStringC* asClient() { return reinterpret_cast<mzComStringC*>(this); }

 private:
  mzComStringHandle handle_ = nullptr;
};

// Collects the UTF-8 blocks of a string; lives on the caller's stack, so it keeps no count.
class utf8ReceiverC final : public mzIByteReceiver {
 public:
  explicit utf8ReceiverC(std::string& out) : out_(out) {}
  unsigned queryInterface(const mzIIDS&, mzComPtrC&) override { return 1; }
  unsigned addRef() override { return 1; }
  unsigned release() override { return 1; }
  unsigned receive(const char* data, int32_t length) override {
    if (length > 0) out_.append(data, static_cast<size_t>(length));
    return 0;
  }

 private:
  std::string& out_;
};

bool coreTextC::toUtf8(std::string& out) const {
  out.clear();
  utf8ReceiverC receiver(out);
  return stringService()->toThirdForm(handle_, &receiver) == 0;
}

mzVariantH handleOf(metaVariantT variant) { return static_cast<mzVariantH>(variant); }

class coreVariantSeamC final : public metaVariantSeamC {
 public:
  metaVariantT copy(metaVariantT variant) override {
    mzVariantH out = nullptr;
    if (!variant || variantService()->copy(handleOf(variant), &out) != 0) return nullptr;
    return out;
  }
  void release(metaVariantT variant) override {
    mzVariantH h = handleOf(variant);
    if (h) (void)variantService()->releaseVariant(&h);  // releasing in a destructor: nothing to do on failure
  }
  // The same kind (a bool counts as an integer, as it is written) and the service's equality,
  // so that #V(1) and #V(1.0) differ as the integer and the double node 1 and 1.0 do.
  bool equal(metaVariantT a, metaVariantT b) override {
    mzIVariantService* vs = variantService();
    int32_t ka = -1;
    int32_t kb = -1;
    if (vs->kind(handleOf(a), &ka) != 0 || vs->kind(handleOf(b), &kb) != 0) return false;
    if (ka == mzVariantBool) ka = mzVariantInt;
    if (kb == mzVariantBool) kb = mzVariantInt;
    if (ka != kb) return false;
    if (ka == mzVariantDouble) {
      // As for double nodes, NaN equals NaN: a tree must compare equal to its own copy.
      double x = 0, y = 0;
      if (vs->getDouble(handleOf(a), &x) != 0 || vs->getDouble(handleOf(b), &y) != 0) return false;
      return x == y || (x != x && y != y);
    }
    uint8_t same = 0;
    return vs->equal(handleOf(a), handleOf(b), 0, &same) == 0 && same;
  }
  metaVariantValueS describe(metaVariantT variant) override {
    metaVariantValueS value;
    mzIVariantService* vs = variantService();
    mzVariantH h = handleOf(variant);
    int32_t kind = mzVariantEmpty;
    if (vs->kind(h, &kind) != 0) kind = -1;
    switch (kind) {
      case mzVariantEmpty:
        break;
      case mzVariantInt:
      case mzVariantBool:  // a bool is carried as its number 0 or 1, which compares equal to it
        value.kind =
            vs->getInt(h, &value.integerValue) == 0 ? metaVariantValueS::integer : metaVariantValueS::other;
        break;
      case mzVariantDouble:
        value.kind =
            vs->getDouble(h, &value.realValue) == 0 ? metaVariantValueS::real : metaVariantValueS::other;
        break;
      case mzVariantString: {
        coreTextC text;
        bool ok =
            text.createEmpty() && vs->getTextStrict(h, text.asClient()) == 0 && text.toUtf8(value.textValue);
        value.kind = ok ? metaVariantValueS::text : metaVariantValueS::other;
        break;
      }
      default:
        value.kind = metaVariantValueS::other;
        break;
    }
    return value;
  }
  metaVariantT create(const metaVariantValueS& value) override {
    mzIVariantService* vs = variantService();
    mzVariantH out = nullptr;
    unsigned status = 1;
    switch (value.kind) {
      case metaVariantValueS::integer:
        status = vs->createFromInt(&value.integerValue, &out);
        break;
      case metaVariantValueS::real:
        status = vs->createFromDouble(&value.realValue, &out);
        break;
      case metaVariantValueS::text: {
        coreTextC text;
        if (text.createFromUtf8(value.textValue)) status = vs->createFromText(text.asClient(), &out);
        break;
      }
      default:
        status = vs->createEmpty(&out);
        break;
    }
    return status == 0 ? out : nullptr;
  }
};

}  // namespace

metaVariantSeamC& metaVariantSeam() {
  // Never destroyed and not on the heap: the pool releases its variants through the seam while
  // the library is being unloaded.
  alignas(coreVariantSeamC) static unsigned char storage[sizeof(coreVariantSeamC)];
  static coreVariantSeamC* seam = new (storage) coreVariantSeamC();
  return *seam;
}

}  // namespace metastore
