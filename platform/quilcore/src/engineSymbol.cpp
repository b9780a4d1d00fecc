// The engine's script symbol class "MZSCR.Symbol": a slot holding one value. Called by name, the
// default member (the empty name) and "Value" read (flags 1 or 2) and write (flags 4, one
// argument) the value; "Flags" reads and writes the flag word, whose bit 0 says that the symbol
// stands for its value. A new symbol is empty with flags 0. Other names answer 1.
#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "QuilCore/loader/mzcomdsp/mzScriptSymbolRefI.h"
#include "engine.h"
#include "engineIid.h"
#include "engineObject.h"
#include "stringText.h"
#include "variantValue.h"

namespace quilcore {

namespace {

constexpr unsigned callMethod = 1;
constexpr unsigned readProperty = 2;
constexpr unsigned writeProperty = 4;

bool isName(const std::string& name, const char* wanted) {
  size_t i = 0;
  for (; wanted[i] != '\0'; ++i)
    if (i >= name.size() || std::tolower(static_cast<unsigned char>(name[i])) !=
                                std::tolower(static_cast<unsigned char>(wanted[i])))
      return false;
  return i == name.size();
}

class scriptSymbolC final : public objectT<scriptSymbolC, mzScriptSymbolRefI> {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (!sameIid(iid, mzIUnknown::iid()) && !sameIid(iid, mzIDispatch::iid()) &&
        !sameIid(iid, mzScriptSymbolRefI::iid()))
      return 1;
    out.attach(static_cast<mzScriptSymbolRefI*>(this));
    return 0;
  }

  unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                        mzComVariantC& result, mzComPtrT<mzIException>&) override {
    const std::string member = utf8Of(clientStringHandle(&name));
    const bool isValue = member.empty() || isName(member, "Value");
    if (!isValue && !isName(member, "Flags")) return 1;
    if (flags == writeProperty) {
      const std::vector<quilcoreVariantValueS>* items = quilcoreClientArrayItems(&arguments);
      if (!items || items->size() != 1) return 1;
      const quilcoreVariantValueS& given = items->front();
      std::lock_guard<std::mutex> lock(mutex_);
      if (isValue) {
        value_ = given;
      } else if (given.kind == mzVariantInt) {
        flags_ = static_cast<uint32_t>(given.integer);
      } else {
        return 1;
      }
      return 0;
    }
    if (flags != callMethod && flags != readProperty) return 1;
    quilcoreVariantValueS* out = quilcoreClientVariant(&result);
    if (!out) return 1;
    std::lock_guard<std::mutex> lock(mutex_);
    if (isValue) {
      *out = value_;
    } else {
      *out = quilcoreVariantValueS{};
      out->kind = mzVariantInt;
      out->integer = static_cast<int32_t>(flags_);
    }
    return 0;
  }

  unsigned getValue(mzComVariantC& out) override {
    quilcoreVariantValueS* target = quilcoreClientVariant(&out);
    if (!target) return 1;
    std::lock_guard<std::mutex> lock(mutex_);
    *target = value_;
    return 0;
  }

  unsigned getFlags(uint32_t& flags) override {
    std::lock_guard<std::mutex> lock(mutex_);
    flags = flags_;
    return 0;
  }

 private:
  std::mutex mutex_;
  quilcoreVariantValueS value_;
  uint32_t flags_ = 0;
};

}  // namespace

mzIUnknown* createScriptSymbol() { return static_cast<mzScriptSymbolRefI*>(new scriptSymbolC); }

}  // namespace quilcore
