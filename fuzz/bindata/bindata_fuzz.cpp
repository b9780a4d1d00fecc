// Input: 4 bytes of SIZE (little-endian), then the DATA text. getData answers -1 for a SIZE it
// cannot serve and otherwise at most SIZE bytes, never writing past them; the input's bytes come
// back unchanged through setData and getData.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "QuilMetaApi/metaObjBinData.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr int32_t kRoom = 4096;
constexpr uint8_t kSentinel = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IMetaTreeApi* api = metaops::api();
  check(api != nullptr);
  if (size < 4) return 0;
  int32_t declared = 0;
  for (int k = 0; k < 4; ++k) declared |= static_cast<int32_t>(uint32_t{data[k]} << (8 * k));
  const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);

  metaObjBinDataC bin(metaObjectC::create("BIN", true), -1);
  bin.setCode(0);
  bin.setSize(declared);
  metaTreePtrT value = nullptr;
  check(api->newStringNode(text, &value) == 0);
  check(metaops::appendChild(value, bin.getSafeAttr("DATA")));

  std::vector<uint8_t> buffer(kRoom + 16, kSentinel);
  const int32_t got = bin.getData(buffer.data(), kRoom);
  if (declared <= 0 || declared > kRoom) {
    check(got == -1);
  } else {
    check(got >= 0 && got <= declared);
  }
  for (size_t k = got > 0 ? static_cast<size_t>(got) : 0; k < buffer.size(); ++k)
    check(buffer[k] == kSentinel);

  const int32_t n = static_cast<int32_t>(text.size());
  metaObjBinDataC copy(metaObjectC::create("BIN", true), -1);
  copy.setData(text.data(), n, 0);
  std::vector<uint8_t> back(text.size() + 1, kSentinel);
  const int32_t decoded = copy.getData(back.data(), n + 1);
  if (n == 0) {
    check(decoded == -1);
  } else {
    check(decoded == n && std::memcmp(back.data(), text.data(), text.size()) == 0);
  }
  return 0;
}
