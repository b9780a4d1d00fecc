#include "QuilCore/loader/mzComVariant.h"

#include <atomic>
#include <cstring>

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComDataStream.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComHandleCopy.h"
#include "QuilCore/loader/mzComServices.h"
#include "QuilCore/loader/mzComVariantArray.h"

namespace {

mzIVariantService* service() { return getVariantServiceInstance(); }

// The engine getter the native-value operations hand on, so that the service can reach the engine.
mzVariantEngineGetterF engineGetter() { return reinterpret_cast<mzVariantEngineGetterF>(&mzComGetEngine); }

}  // namespace

mzComVariantC::mzComVariantC() {
  if (auto* s = service()) (void)s->createEmpty(&handle_);  // the handle stays null on failure: no value
}

mzComVariantC::mzComVariantC(const mzComVariantC& other) {
  mzComCopyHandle(service(), other.handle_, &handle_);
}

mzComVariantC::mzComVariantC(mzComVariantC&& other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

mzComVariantC::mzComVariantC(bool value) {
  if (auto* s = service())
    (void)s->createFromBool(value ? 1 : 0, &handle_);  // the handle stays null on failure: no value
}

mzComVariantC::mzComVariantC(double value) {
  if (auto* s = service())
    (void)s->createFromDouble(&value, &handle_);  // the handle stays null on failure: no value
}

mzComVariantC::mzComVariantC(const int32_t& value) {
  if (auto* s = service())
    (void)s->createFromInt(&value, &handle_);  // the handle stays null on failure: no value
}

mzComVariantC::mzComVariantC(mzIUnknown* object) {
  if (auto* s = service())
    (void)s->createFromObject(object, &handle_);  // the handle stays null on failure: no value
}

mzComVariantC::mzComVariantC(const mzComPtrC& object) : mzComVariantC(object.iface()) {}

mzComVariantC::mzComVariantC(mzComBaseC* object) : mzComVariantC(object ? object->getIUnknown() : nullptr) {}

mzComVariantC::mzComVariantC(const mzComStringC& text) {
  if (auto* s = service())
    (void)s->createFromText(&text, &handle_);  // the handle stays null on failure: no value
}

mzComVariantC::mzComVariantC(const char* text)
    : mzComVariantC(mzComStringC::fromChars(text ? text : "", -1)) {}

mzComVariantC::mzComVariantC(const wchar_t* text)
    : mzComVariantC(mzComStringC::fromWCharArray(text ? text : L"", -1)) {}

mzComVariantC::~mzComVariantC() { releaseHandle(); }

void mzComVariantC::releaseHandle() {
  if (!handle_) return;
  if (auto* s = service()) (void)s->releaseVariant(&handle_);  // releasing: nothing to do on failure
  handle_ = nullptr;
}

mzComVariantC& mzComVariantC::operator=(const mzComVariantC& other) {
  if (this == &other) return *this;
  auto* s = service();
  if (!s) return *this;
  if (!other.handle_) {
    if (handle_) (void)s->clear(handle_);  // refused: the old value stays
  } else if (handle_) {
    (void)s->setFromVariant(handle_, other.handle_);  // refused: the old value stays
  } else {
    (void)s->copy(other.handle_, &handle_);  // the handle stays null on failure: no value
  }
  return *this;
}

mzComVariantC& mzComVariantC::operator=(mzComVariantC&& other) noexcept {
  if (this != &other) {
    releaseHandle();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

unsigned mzComVariantC::assign(int32_t value) {
  auto* s = service();
  if (!s) return 1;
  if (!handle_) return s->createFromInt(&value, &handle_);
  return s->setInt(handle_, value);
}

mzComVariantC& mzComVariantC::operator=(int32_t value) {
  (void)assign(value);  // an operator has no status; a refused assign leaves the variant as it was
  return *this;
}

mzComVariantC& mzComVariantC::operator=(const mzComStringC& text) {
  auto* s = service();
  if (!s) return *this;
  if (handle_)
    (void)s->setText(handle_, &text);  // refused: the old value stays
  else
    (void)s->createFromText(&text, &handle_);  // the handle stays null on failure: no value
  return *this;
}

mzComVariantC& mzComVariantC::operator=(const char* text) {
  return *this = mzComStringC::fromChars(text ? text : "", -1);
}

mzComVariantC& mzComVariantC::operator=(const wchar_t* text) {
  return *this = mzComStringC::fromWCharArray(text ? text : L"", -1);
}

mzComVariantC& mzComVariantC::operator=(const mzComPtrC& object) {
  auto* s = service();
  if (!s) return *this;
  if (handle_)
    (void)s->setObject(handle_, object.iface());  // refused: the old value stays
  else
    (void)s->createFromObject(object.iface(), &handle_);  // the handle stays null on failure: no value
  return *this;
}

mzComVariantC& mzComVariantC::operator=(const mzComVariantArrayC& list) {
  auto* s = service();
  if (!s) return *this;
  if (!handle_ && s->createEmpty(&handle_) != 0) return *this;
  (void)s->setFromArray(handle_, &list);  // refused: the old value stays
  return *this;
}

void mzComVariantC::makeEmpty() {
  if (auto* s = service(); s && handle_) (void)s->makeEmpty(handle_);  // refused: the old value stays
}

void mzComVariantC::clear() {
  if (auto* s = service(); s && handle_) (void)s->clear(handle_);  // refused: the old value stays
}

unsigned mzComVariantC::getExt(int32_t& value) const {
  auto* s = service();
  return s ? s->getInt(handle_, &value) : 1;
}

unsigned mzComVariantC::getExtConverted(int32_t& value) const {
  auto* s = service();
  return s ? s->getIntConverting(handle_, &value) : 1;
}

unsigned mzComVariantC::getExt(double& value) const {
  auto* s = service();
  return s ? s->getDouble(handle_, &value) : 1;
}

unsigned mzComVariantC::getExtConverted(double& value) const {
  auto* s = service();
  return s ? s->getDoubleConverting(handle_, &value) : 1;
}

unsigned mzComVariantC::getExt(mzComStringC& text) const {
  auto* s = service();
  return s ? s->getText(handle_, &text) : 1;
}

unsigned mzComVariantC::getExtStrict(mzComStringC& text) const {
  auto* s = service();
  return s ? s->getTextStrict(handle_, &text) : 1;
}

unsigned mzComVariantC::getExt(mzComVariantArrayC& list) const {
  auto* s = service();
  return s ? s->getArray(handle_, &list) : 1;
}

unsigned mzComVariantC::getExt(bool& value) const {
  auto* s = service();
  uint8_t byte = 0;
  if (!s || s->getBool(handle_, &byte) != 0) return 1;
  value = byte != 0;
  return 0;
}

unsigned mzComVariantC::intGetExt(mzComPtrT<mzIUnknown>& object) const {
  auto* s = service();
  return s ? s->getObject(handle_, &object) : 1;
}

unsigned mzComVariantC::getExt(mzComPtrC& object) const {
  mzComPtrT<mzIUnknown> held;
  if (intGetExt(held) != 0 || !held.isValid()) return 1;
  object = held;
  return 0;
}

unsigned mzComVariantC::getExtConverted(mzComPtrC& object) const {
  auto* s = service();
  if (!s) return 1;
  mzComPtrC found;
  if (s->getObjectConverting(handle_, &found) != 0 || !found.isValid()) return 1;
  object = found;
  return 0;
}

unsigned mzComVariantC::getExtFlag(int32_t& flag) const { return getExt(flag); }

mzComStringC mzComVariantC::toString() const {
  mzComStringC text;
  (void)getExt(text);  // text stays empty when the value has none
  return text;
}

int32_t mzComVariantC::toInt() const {
  int32_t value = 0;
  (void)getExt(value);  // value stays 0 when the variant holds no integer
  return value;
}

bool mzComVariantC::hasValue() const {
  auto* s = service();
  uint8_t answer = 0;
  return s && s->hasValue(handle_, &answer) == 0 && answer != 0;
}

bool mzComVariantC::isArray() const {
  auto* s = service();
  uint8_t answer = 0;
  return s && s->isArray(handle_, &answer) == 0 && answer != 0;
}

int32_t mzComVariantC::type() const {
  auto* s = service();
  int32_t code = mzVariantEmpty;
  if (s) (void)s->kind(handle_, &code);  // code stays as preset on failure
  return code;
}

bool mzComVariantC::operator==(const mzComVariantC& other) const {
  auto* s = service();
  uint8_t answer = 0;
  return s && s->equal(handle_, other.handle_, 0, &answer) == 0 && answer != 0;
}

mzComStringC mzComVariantC::kindName() const {
  mzComStringC text;
  if (auto* s = service()) (void)s->kindName(handle_, &text);  // text stays empty on failure
  return text;
}

mzComStringC mzComVariantC::valueText() const {
  mzComStringC text;
  if (auto* s = service()) (void)s->valueText(handle_, &text);  // text stays empty on failure
  return text;
}

namespace {

// The default value of the core's matrix type, which a read starts from.
constexpr double identityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

mzNativeValueH mzComVariantC::userType(const char* name) {
  auto* s = service();
  mzNativeValueH handle = nullptr;
  if (!s || !name || s->findUserType(engineGetter(), name, &handle) != 0) return nullptr;
  return handle;
}

unsigned mzComVariantC::setNative(mzNativeValueH type, const void* value) {
  auto* s = service();
  if (!s || !type) return 1;
  if (!handle_ && s->createEmpty(&handle_) != 0) return 1;
  return s->carryNative(handle_, type, engineGetter(), value);
}

unsigned mzComVariantC::getNative(mzNativeValueH type, void* target) const {
  auto* s = service();
  if (!s || !type) return 1;
  return s->readNative(handle_, type, engineGetter(), target);
}

mzNativeValueH mzComVariantC::nativeValueHandle() {
  static std::atomic<mzNativeValueH> cached{nullptr};
  mzNativeValueH handle = cached.load(std::memory_order_acquire);
  if (handle) return handle;
  handle = userType("matrixC4x4<double>");
  if (handle) cached.store(handle, std::memory_order_release);
  return handle;
}

mzComVariantC mzComVariantC::fromMatrix(const double (&matrix)[16]) {
  mzComVariantC variant;
  (void)variant.setMatrix(matrix);  // a refused matrix gives an empty variant
  return variant;
}

unsigned mzComVariantC::setMatrix(const double (&matrix)[16]) {
  return setNative(nativeValueHandle(), matrix);
}

unsigned mzComVariantC::getMatrix(double (&matrix)[16]) const {
  double read[16];
  std::memcpy(read, identityMatrix, sizeof read);
  if (getNative(nativeValueHandle(), read) != 0) return 1;
  for (int i = 0; i < 16; ++i) matrix[i] = read[i];
  return 0;
}

unsigned mzComVariantC::writeMatrix(mzComDataStreamC& stream) const {
  auto* s = service();
  const mzNativeValueH native = nativeValueHandle();
  if (!s || !native) return 1;
  return s->writeNative(handle_, native, engineGetter(), stream.handle());
}

unsigned mzComVariantC::readMatrix(mzComDataStreamC& stream) {
  auto* s = service();
  const mzNativeValueH native = nativeValueHandle();
  if (!s || !native) return 1;
  if (!handle_ && s->createEmpty(&handle_) != 0) return 1;
  return s->readNativeFrom(handle_, native, engineGetter(), stream.handle());
}
