/*
 * Moves text between C++ strings and handles of the core's string service. The constructors and
 * factories turn 8-bit, local or UTF-16 text into a handle and fall back to an empty string when
 * the service refuses. The readers go the other way: the service hands the text to a receiver on
 * the stack, which collects it. Each object releases the handle it holds, so a copy asks for a
 * handle of its own and a move leaves the source without one.
 */
#include "hostString.h"

#include "hostCore.h"

namespace {

mzIStringService* service() { return hostCore().strings; }

// A receiver of one conversion, on the stack of the converting call: the service only calls
// receive while that call runs, so counting keeps nothing alive.
template <class I, class Text>
class receiverT final : public I {
 public:
  unsigned queryInterface(const mzIIDS&, mzComPtrC&) override { return 1; }
  unsigned addRef() override { return 1; }
  unsigned release() override { return 1; }
  // Appends, so pieces handed over in several calls join up in order; a null or empty piece adds
  // nothing and still answers 0.
  unsigned receive(const typename Text::value_type* data, int32_t count) override {
    if (data && count > 0) text.append(data, static_cast<size_t>(count));
    return 0;
  }
  Text text;
};

// The status of the conversion is not passed on: the result is whatever reached the receiver, and
// empty text when there is no service or no handle.
template <class I, class Text, class Convert>
Text converted(mzComStringHandle handle, Convert convert) {
  receiverT<I, Text> receiver;
  if (mzIStringService* s = service(); s && handle) convert(s, &receiver);
  // The move is spelled out because a member of a local object is not moved implicitly on return.
  return std::move(receiver.text);
}

}  // namespace

hostStringC::hostStringC() {
  if (mzIStringService* s = service()) s->createEmpty(&handle_);
}

hostStringC::hostStringC(adoptS, unsigned status, mzComStringHandle handle) {
  if (status == 0 && handle)
    handle_ = handle;
  else if (mzIStringService* s = service())
    s->createEmpty(&handle_);
}

hostStringC::hostStringC(const char* text, int32_t length) {
  mzIStringService* s = service();
  if (s && (s->createFromChars(text, length, &handle_) != 0 || !handle_)) s->createEmpty(&handle_);
}

hostStringC hostStringC::fromLocal8Bit(const char* text, int32_t length) {
  mzComStringHandle out = nullptr;
  mzIStringService* s = service();
  // The made-up status 1 stands for a missing service and sends the adopting constructor past the
  // handle.
  const unsigned status = s ? s->createFromLocal8Bit(text, length, &out) : 1;
  return hostStringC(adoptS{}, status, out);
}

hostStringC hostStringC::fromUtf16(const char16_t* text, int32_t count) {
  mzComStringHandle out = nullptr;
  mzIStringService* s = service();
  const unsigned status = s ? s->createFromUtf16(text, count, &out) : 1;
  return hostStringC(adoptS{}, status, out);
}

hostStringC::hostStringC(const hostStringC& other) {
  mzIStringService* s = service();
  if (!s) return;
  // A status of 0 that leaves no handle counts as a refusal too, and a source without a handle is
  // copied as an empty string.
  if (!other.handle_ || s->copy(other.handle_, &handle_) != 0 || !handle_) {
    handle_ = nullptr;
    s->createEmpty(&handle_);
  }
}

hostStringC::hostStringC(hostStringC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

hostStringC& hostStringC::operator=(const hostStringC& other) {
  mzIStringService* s = service();
  if (this == &other || !s) return *this;
  if (!other.handle_) {
    // Only a target that has no handle yet needs one made; clearing then empties it in place.
    if (!handle_) s->createEmpty(&handle_);
    s->clear(handle_);
  } else if (handle_) {
    s->assign(handle_, other.handle_);
  } else {
    s->copy(other.handle_, &handle_);
  }
  return *this;
}

hostStringC::~hostStringC() {
  if (mzIStringService* s = service(); s && handle_) s->releaseString(&handle_);
}

std::string hostStringC::toStdString() const {
  return converted<mzIByteReceiver, std::string>(
      handle_, [this](mzIStringService* s, mzIByteReceiver* r) { s->toChars(handle_, r); });
}

std::string hostStringC::toLocal8Bit() const {
  return converted<mzIByteReceiver, std::string>(
      handle_, [this](mzIStringService* s, mzIByteReceiver* r) { s->toLocal8Bit(handle_, r); });
}

std::u16string hostStringC::toUtf16() const {
  return converted<mzIWCharReceiver, std::u16string>(
      handle_, [this](mzIStringService* s, mzIWCharReceiver* r) { s->toUtf16(handle_, r); });
}
