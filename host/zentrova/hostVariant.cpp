/*
 * Wraps the handles of the core's value and list services in objects that each release the handle
 * they hold. Constructors build a handle from a C++ value, and copies ask the service for a handle
 * of their own. The getExt forms answer a status, 0 for success, and deliver through a reference;
 * the conversions such as toInt drop that status and give a default instead. Lists enter a value
 * by assignment and come back through getExt. Without the services, nothing is created and the
 * getters answer 1.
 */
#include "hostVariant.h"

#include "hostCore.h"

namespace {

mzIVariantService* service() { return hostCore().variants; }
mzIVariantArrayService* listService() { return hostCore().lists; }

// A new handle holding a copy of the source's value, an empty value for no source; nothing at all
// without the service. A refused call leaves the handle null: no value.
template <class Service, class Handle>
void copyHandle(Service* s, Handle source, Handle* out) {
  if (!s) return;
  if (source)
    (void)s->copy(source, out);
  else
    (void)s->createEmpty(out);
}

}  // namespace

// Each constructor leaves the handle null when the service refuses: no value.
hostVariantC::hostVariantC() {
  if (auto* s = service()) (void)s->createEmpty(&handle_);
}

hostVariantC::hostVariantC(bool value) {
  if (auto* s = service()) (void)s->createFromBool(value ? 1 : 0, &handle_);
}

hostVariantC::hostVariantC(double value) {
  if (auto* s = service()) (void)s->createFromDouble(&value, &handle_);
}

hostVariantC::hostVariantC(const int32_t& value) {
  if (auto* s = service()) (void)s->createFromInt(&value, &handle_);
}

hostVariantC::hostVariantC(mzIUnknown* object) {
  if (auto* s = service()) (void)s->createFromObject(object, &handle_);
}

// The pointer that hostQuery returns lives until the delegated constructor is done, so the object
// stays held while the service takes it.
hostVariantC::hostVariantC(const mzComPtrT<mzIDispatch>& object)
    : hostVariantC(hostQuery<mzIUnknown>(object.iface()).iface()) {}

hostVariantC::hostVariantC(const hostStringC& text) {
  if (auto* s = service()) (void)s->createFromText(&text.record(), &handle_);
}

hostVariantC::hostVariantC(const char* text) : hostVariantC(hostStringC(text ? text : "", -1)) {}

hostVariantC hostVariantC::copyOf(mzVariantH handle) {
  // Starting without a handle matters: copyHandle writes over the out handle, and one made
  // beforehand would be lost.
  hostVariantC out(mzVariantH{nullptr});
  copyHandle(service(), handle, &out.handle_);
  return out;
}

// A source without a handle gives an empty value here, not another object without a handle.
hostVariantC::hostVariantC(const hostVariantC& other) { copyHandle(service(), other.handle_, &handle_); }

hostVariantC::~hostVariantC() { releaseHandle(); }

// Nulling the handle lets the destructor run harmlessly after an earlier release or a move.
void hostVariantC::releaseHandle() {
  if (!handle_) return;
  if (auto* s = service()) (void)s->releaseVariant(&handle_);
  handle_ = nullptr;
}

// The caller takes over the handle and must release it; the destructor then finds null and does
// nothing.
mzVariantH hostVariantC::release() noexcept {
  mzVariantH out = handle_;
  handle_ = nullptr;
  return out;
}

// A refused change leaves the old value.
hostVariantC& hostVariantC::operator=(const hostVariantC& other) {
  auto* s = service();
  if (this == &other || !s) return *this;
  // A target that has a handle keeps it and only its content changes, so a source without a handle
  // clears the value. If neither has one, nothing happens.
  if (!other.handle_) {
    if (handle_) (void)s->clear(handle_);
  } else if (handle_) {
    (void)s->setFromVariant(handle_, other.handle_);
  } else {
    (void)s->copy(other.handle_, &handle_);
  }
  return *this;
}

hostVariantC& hostVariantC::operator=(hostVariantC&& other) noexcept {
  // Unlike copy assignment, this replaces the target's handle, so a handle read from the target
  // earlier is no longer valid. Without the self test the value would be released before it was
  // taken over.
  if (this != &other) {
    releaseHandle();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

hostVariantC& hostVariantC::operator=(const hostVariantListC& list) {
  auto* s = service();
  // The list can only be stored into an existing value, so a missing handle is created first; if
  // that is refused, the assignment does nothing.
  if (!s || (!handle_ && s->createEmpty(&handle_) != 0)) return *this;
  (void)s->setFromArray(handle_, &list.record());
  return *this;
}

void hostVariantC::clear() {
  if (auto* s = service(); s && handle_) (void)s->clear(handle_);
}

unsigned hostVariantC::getExt(int32_t& value) const {
  auto* s = service();
  return s ? s->getInt(handle_, &value) : 1;
}

unsigned hostVariantC::getExtConverted(int32_t& value) const {
  auto* s = service();
  return s ? s->getIntConverting(handle_, &value) : 1;
}

unsigned hostVariantC::getExt(double& value) const {
  auto* s = service();
  return s ? s->getDouble(handle_, &value) : 1;
}

unsigned hostVariantC::getExt(bool& value) const {
  auto* s = service();
  // The service answers a byte, and any nonzero byte reads as true. The caller's value is written
  // only on success, and every failure becomes status 1.
  uint8_t byte = 0;
  if (!s || s->getBool(handle_, &byte) != 0) return 1;
  value = byte != 0;
  return 0;
}

unsigned hostVariantC::getExt(hostVariantListC& list) const {
  auto* s = service();
  return s ? s->getArray(handle_, &list.record()) : 1;
}

unsigned hostVariantC::getExt(mzComPtrT<mzIUnknown>& object) const {
  auto* s = service();
  // The object arrives in a local pointer, so the caller's pointer keeps its old object on
  // failure. A success status with no object also answers 1, so 0 means that there is an object.
  mzComPtrT<mzIUnknown> held;
  if (!s || s->getObject(handle_, &held) != 0 || !held) return 1;
  object = held;
  return 0;
}

unsigned hostVariantC::getExt(mzComPtrT<mzIDispatch>& object) const {
  mzComPtrT<mzIUnknown> held;
  if (getExt(held) != 0) return 1;
  // An object that does not offer mzIDispatch answers 1, just like a value that holds no object.
  mzComPtrT<mzIDispatch> asked = hostQuery<mzIDispatch>(held.iface());
  if (!asked) return 1;
  object = asked;
  return 0;
}

hostStringC hostVariantC::toString() const {
  hostStringC text;
  if (auto* s = service()) (void)s->getText(handle_, &text.record());  // stays empty without a text
  return text;
}

// A stored 0 and a value that is no integer look alike here; getExt tells them apart by its
// status.
int32_t hostVariantC::toInt() const {
  int32_t value = 0;
  (void)getExt(value);  // stays 0 without an integer
  return value;
}

mzComPtrT<mzIDispatch> hostVariantC::toDispatch() const {
  mzComPtrT<mzIDispatch> dispatch;
  (void)getExt(dispatch);  // stays empty without a dispatch object
  return dispatch;
}

int32_t hostVariantC::type() const {
  // With this preset, a failed query cannot be told from a value that is really empty.
  int32_t code = mzVariantEmpty;
  if (auto* s = service()) (void)s->kind(handle_, &code);  // stays as preset on failure
  return code;
}

hostVariantListC::hostVariantListC() {
  if (auto* s = listService()) (void)s->createEmpty(&handle_);
}

hostVariantListC::hostVariantListC(const hostVariantListC& other) {
  copyHandle(listService(), other.handle_, &handle_);
}

hostVariantListC::~hostVariantListC() {
  if (auto* s = listService(); s && handle_) (void)s->releaseArray(&handle_);
}

hostVariantListC& hostVariantListC::operator=(const hostVariantListC& other) {
  auto* s = listService();
  if (this == &other || !s) return *this;
  // The same cases as for a single value: an existing handle stays and its content is replaced.
  // Assigning a list without a handle to a list of three elements leaves a count of 0.
  if (!handle_) {
    if (other.handle_) (void)s->copy(other.handle_, &handle_);
  } else if (other.handle_) {
    (void)s->assign(handle_, other.handle_);
  } else {
    (void)s->resize(handle_, 0);
  }
  return *this;
}

int32_t hostVariantListC::count() const {
  int32_t n = 0;
  if (auto* s = listService()) (void)s->count(handle_, &n);  // stays 0 on failure
  return n;
}

void hostVariantListC::append(const hostVariantC& value) {
  if (auto* s = listService()) (void)s->append(handle_, value.handle());  // refused: the list stays
}

hostVariantC hostVariantListC::at(int32_t index) const {
  mzVariantH element = nullptr;
  if (auto* s = listService()) (void)s->readElement(handle_, index, &element);  // none: no value
  // The element's handle passes to the returned value, which releases it.
  return hostVariantC(element);
}

hostVariantListC hostListOf(std::initializer_list<hostVariantC> values) {
  hostVariantListC list;
  // The order is kept, but a refused append is passed over: if the second of three values is
  // refused, the count is 2 and the third value stands at index 1.
  for (const hostVariantC& value : values) list.append(value);
  return list;
}
