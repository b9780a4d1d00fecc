// Argument conversion, result storing, signature names and the argument list of calls by name.
#include <span>

#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "QuilCore/loader/typeNameOf.h"

void proxyThrowExecuteException(const mzComStringC& source, const mzComStringC& description, int32_t code) {
  throw proxyExecuteExceptionC(source, description, code);
}

void proxyThrowTypeCast() { throw proxyAutoTypeCastExceptionC(); }

proxyArgListC::proxyArgListC(const mzComVariantArrayC& arguments) {
  const int32_t n = arguments.count();
  if (n > inlineCount) {
    more_ = std::make_unique<proxyArgEntryS[]>(static_cast<size_t>(n));
    entries_ = more_.get();
  }
  // The element's copy is taken over, not copied again.
  for (int32_t i = 0; i < n; ++i, ++count_) entries_[i].value = static_cast<mzComVariantC&&>(arguments.at(i));
}

proxyArgListC::~proxyArgListC() { (void)finish(); }

proxyArgEntryS& proxyArgListC::at(int32_t index) {
  current_ = index;
  if (index < 0 || index >= count()) proxyThrowTypeCast();
  return entries_[index];
}

bool proxyArgListC::finish() {
  if (finished_) return true;
  finished_ = true;
  bool ok = true;
  for (proxyArgEntryS& e : std::span(entries_, static_cast<size_t>(count_))) {
    if (!e.writeBack) continue;
    ok = e.writeBack->writeBack() && ok;
    delete e.writeBack;
    e.writeBack = nullptr;
  }
  return ok;
}

void proxyArgListC::dropWriteBacks() {
  for (proxyArgEntryS& e : std::span(entries_, static_cast<size_t>(count_))) {
    delete e.writeBack;
    e.writeBack = nullptr;
  }
}

mzComStringC proxyTypeC::getName() const {
  if (!type) return mzComStringC();
  const std::type_info& t = *type;
  if (t == typeid(int32_t*)) return mzComStringC("int");
  if (t == typeid(double*)) return mzComStringC("double");
  if (t == typeid(mzComStringC*) || t == typeid(QStringHelper*)) return mzComStringC("string");
  if (t == typeid(mzComPtrT<mzIDispatch>*) || t == typeid(mzIDispatchC*) ||
      t == typeid(mzComPtrT<mzIUnknown>*) || t == typeid(proxyObjectC**))
    return mzComStringC("object");
  if (t == typeid(proxyAutoTypeCastC**) || t == typeid(mzComVariantC*)) return mzComStringC("any");
  if (t == typeid(proxyAutoParaListC**)) return mzComStringC("list of any");
  return typeNameOf(t);
}

namespace proxyDetail {

namespace {

// The plain value of an argument; in the strict pass it must hold a value.
mzComVariantC plainValue(const mzComVariantC& argument, int32_t pass) {
  mzComVariantC value = argument.toPlainValue();
  if (pass == 0 && !value.hasValue()) proxyThrowTypeCast();
  return value;
}

// An int out-parameter bound to a script variable: written back with a default put.
class intReferenceC final : public proxyAutoTypeCastRefHelperC {
 public:
  bool bind(const mzComVariantC& argument) override {
    if (argument.getExt(symbol_) != 0) return false;
    mzComVariantC current;
    value_ = 0;
    if (symbol_->getValue(current) != 0 || current.type() == mzVariantEmpty) return true;
    const mzComVariantC plain = current.toPlainValue();
    int32_t converted = 0;
    if (plain.hasValue() && plain.getExtConverted(converted) == 0) value_ = converted;
    return true;
  }
  bool writeBack() override {
    mzComVariantArrayC list;
    list.append(mzComVariantC(value_));
    mzComVariantC result;
    mzComPtrT<mzIException> discarded;
    return symbol_->invokeByName(mzComStringC(), proxyKindPut, list, result, discarded) == 0;
  }
  int32_t& value() { return value_; }

 private:
  mzComPtrT<mzScriptSymbolRefI> symbol_;
  int32_t value_ = 0;
};

}  // namespace

// Objects never convert to numbers, so a reading that succeeds on the argument itself is the
// reading of its plain value; only a 0 may still come from an empty argument, which the strict
// pass refuses.
int32_t toInt(const mzComVariantC& argument, int32_t pass) {
  int32_t value = 0;
  if (argument.getExtConverted(value) == 0 && (value != 0 || pass != 0 || argument.hasValue())) return value;
  if (plainValue(argument, pass).getExtConverted(value) != 0) proxyThrowTypeCast();
  return value;
}

bool toFlag(const mzComVariantC& argument, int32_t pass) { return toInt(argument, pass) != 0; }

double toDouble(const mzComVariantC& argument, int32_t pass) {
  double value = 0;
  if (argument.getExtConverted(value) == 0 && (value != 0 || pass != 0 || argument.hasValue())) return value;
  if (plainValue(argument, pass).getExtConverted(value) != 0) proxyThrowTypeCast();
  return value;
}

mzComStringC toText(const mzComVariantC& argument, int32_t pass) {
  const mzComVariantC value = argument.toPlainValue();
  mzComStringC text;
  if ((pass == 0 ? value.getExt(text) : value.getExtStrict(text)) != 0) proxyThrowTypeCast();
  return text;
}

mzIDispatchC toObject(const mzComVariantC& argument, int32_t) {
  mzIDispatchC object;
  if (argument.valueSymbolValue().getExtConverted(object) != 0 || !object.isValid()) proxyThrowTypeCast();
  return object;
}

int32_t& bindIntReference(proxyArgEntryS& entry) {
  auto* reference = new intReferenceC;
  if (!reference->bind(entry.value)) {
    delete reference;
    proxyThrowTypeCast();
  }
  delete entry.writeBack;
  entry.writeBack = reference;
  return reference->value();
}

// A result entry holds the caller's result handle or none: integers and texts are set into the
// handle (or make one), the other kinds are made in one step.
void storeResult(mzComVariantC& out, int32_t value) { out = value; }
void storeResult(mzComVariantC& out, bool value) { out = int32_t{value ? 1 : 0}; }
void storeResult(mzComVariantC& out, double value) { out = mzComVariantC(value); }
void storeResult(mzComVariantC& out, const mzComStringC& value) { out = value; }
void storeResult(mzComVariantC& out, const mzIDispatchC& value) { out = mzComVariantC(value); }
void storeResult(mzComVariantC& out, const mzComVariantC& value) { out = value; }
void storeResult(mzComVariantC& out, const mzComVariantArrayC& value) {
  out = mzComVariantC();
  out = value;
}
void storeResult(mzComVariantC& out, proxyObjectC* value) {
  out = value ? mzComVariantC(value->getControllingObject()) : mzComVariantC();
}

}  // namespace proxyDetail

// The strict pass's reading, in both passes.
int32_t mzComVariantC::toIntChecked(const mzComVariantC& argument) { return proxyDetail::toInt(argument, 0); }
