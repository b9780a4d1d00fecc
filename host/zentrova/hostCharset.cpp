/*
 * Converts bytes between character sets with ICU and offers this through a factory and its
 * converter objects. The factory tests both names by opening them, then hands out a converter that
 * stores only the names and a reference to the host, so the host must outlive it. Each convert
 * call narrows the text to bytes and passes them to hostConvertCharset, which opens two fresh ICU
 * converters and goes through UTF-16. No ICU handle is kept between calls. Failures come back as
 * status 1 and are journaled just as successes are.
 */
#include "hostCharset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <vector>

#include "hostSimulation.h"

namespace {

// A converter of ICU that is closed when it goes.
struct icuConverterS {
  // Null after a failed open; users test this before handing it to ICU.
  UConverter* handle = nullptr;
  explicit icuConverterS(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    handle = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) {
      if (handle) ucnv_close(handle);
      handle = nullptr;
    }
  }
  ~icuConverterS() {
    if (handle) ucnv_close(handle);
  }
  // A copy would close the same handle a second time.
  icuConverterS(const icuConverterS&) = delete;
  icuConverterS& operator=(const icuConverterS&) = delete;
};

// Both directions stop at the first byte or character they cannot carry over: a conversion that
// would silently put substitutes in is a failure.
bool stopOnErrors(UConverter* converter) {
  // ICU calls return at once when status already holds a failure, so one check at the end covers
  // both settings.
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  return U_SUCCESS(status);
}

class hostCharsetConverterC final : public hostUnknownC, public mzICharsetConverter {
 public:
  hostCharsetConverterC(hostSimulationC& host, std::string source, std::string target)
      : host_(host), source_(std::move(source)), target_(std::move(target)) {}

  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (answerInterface<mzICharsetConverter>(iid, this, out)) return 0;
    return hostUnknownC::queryInterface(iid, out);
  }
  unsigned addRef() override { return hostUnknownC::addRef(); }
  unsigned release() override { return hostUnknownC::release(); }
  unsigned reservedOperation3() override { return 1; }

  unsigned convert(const mzComStringC& inputText, mzComStringC& outputText) override {
    const hostStringC& input = hostStringC::of(inputText);
    hostStringC& output = hostStringC::of(outputText);
    std::string bytes;
    bool ok = true;
    for (char16_t unit : input.toUtf16()) {
      // Each UTF-16 unit stands for one byte: 0x00E9 becomes byte E9, while 0x20AC does not fit
      // and fails the whole call.
      if (unit > 0xFF) ok = false;
      bytes.push_back(static_cast<char>(unit));
    }
    std::string converted;
    ok = ok && hostConvertCharset(source_, target_, bytes, converted);
    // The caller's text is assigned only on success, so a failed conversion leaves it as it was.
    if (ok) output = hostStringC(converted.data(), static_cast<int32_t>(converted.size()));
    const unsigned status = ok ? 0 : 1;
    host_.journalCall("mzICharsetConverter", "convert", hostMemberMethod, hostListOf({input}), status,
                      ok ? hostVariantC(output) : hostVariantC());
    return status;
  }

 private:
  hostSimulationC& host_;
  const std::string source_;
  const std::string target_;
};

}  // namespace

// ICU opens its default converter for an empty name: that is no name the caller gave.
bool hostKnowsCharset(const std::string& name) { return !name.empty() && icuConverterS(name).handle; }

bool hostConvertCharset(const std::string& source, const std::string& target, const std::string& input,
                        std::string& out) {
  if (source.empty() || target.empty()) return false;
  icuConverterS from(source);
  icuConverterS to(target);
  if (!from.handle || !to.handle || !stopOnErrors(from.handle) || !stopOnErrors(to.handle)) return false;
  // Through UTF-16 with the two converters, so that both stop at errors; each step measures its
  // result first.
  const auto inputLength = static_cast<int32_t>(input.size());
  UErrorCode status = U_ZERO_ERROR;
  // With no buffer, ICU returns the needed length and reports an overflow, which is expected here;
  // an empty result reports no failure.
  const int32_t units = ucnv_toUChars(from.handle, nullptr, 0, input.data(), inputLength, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  // One extra unit leaves room for the terminator: 3 units get a buffer of 4, and an empty text
  // still has a buffer.
  std::vector<UChar> text(static_cast<size_t>(units) + 1);
  // The measuring call usually leaves an overflow in status, and ICU would skip the second call if
  // it stayed.
  status = U_ZERO_ERROR;
  (void)ucnv_toUChars(from.handle, text.data(), units + 1, input.data(), inputLength, &status);
  if (U_FAILURE(status)) return false;
  status = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(to.handle, nullptr, 0, text.data(), units, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  std::vector<char> bytes(static_cast<size_t>(length) + 1);
  status = U_ZERO_ERROR;
  (void)ucnv_fromUChars(to.handle, bytes.data(), length + 1, text.data(), units, &status);
  if (U_FAILURE(status)) return false;
  out.assign(bytes.data(), static_cast<size_t>(length));
  return true;
}

unsigned hostCharsetFactoryC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<mzICharsetFactory>(iid, this, out)) return 0;
  return hostUnknownC::queryInterface(iid, out);
}

unsigned hostCharsetFactoryC::createConverter(const char* source, const char* target, mzComPtrC& converter) {
  converter.attach(nullptr);
  // A null name becomes empty, which hostKnowsCharset refuses, so the call ends in status 1 with
  // the name journaled as empty.
  const std::string from = source ? source : "";
  const std::string to = target ? target : "";
  unsigned status = 1;
  if (hostKnowsCharset(from) && hostKnowsCharset(to)) {
    converter.attach(static_cast<mzICharsetConverter*>(new hostCharsetConverterC(host_, from, to)));
    status = 0;
  }
  host_.journalCall(hostCharsetFactoryName, "createConverter", hostMemberMethod,
                    hostListOf({hostVariantC(from.c_str()), hostVariantC(to.c_str())}), status,
                    hostVariantC());
  return status;
}
