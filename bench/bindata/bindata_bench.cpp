// The 6-bit text code of binary data elements against OpenSSL's base64 (EVP_EncodeBlock,
// EVP_DecodeBlock), a codec of the same kind (6 bits per character, no line breaks), over a 10 MB
// block: the bare regrouping (metaBinToText) and the element round trip (setData, which writes the
// DATA string into the tree, and getData, which reads it back through the string client).
//
// Saving: a subtree of 100,000 nodes written to a string, once plain and once with a CRC element
// (MOCRC) below its root, whose save computes the CRC-32 of the subtree's text and builds the
// stored copy that is written in place of the live tree. Beside them zlib's crc32 over the same
// bytes the CRC covers, alone and after the plain save (what a CRC save costs at the least).
//
// Counters: "vsOpenSsl", the time over OpenSSL's for the same block; "vsPlainSave", the CRC save
// over the plain one; "vsPlainSaveThenCrc32", the CRC save over the plain save followed by zlib's
// crc32 over the covered text.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObjBinData.h"
#include "QuilMetaApi/metaObjectCRC.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"

namespace {

constexpr int32_t kBlockBytes = 10 * 1024 * 1024;

const std::vector<uint8_t>& block() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(kBlockBytes);
    std::mt19937 random(10);
    for (uint8_t& x : b) x = static_cast<uint8_t>(random());
    return b;
  }();
  return bytes;
}

int32_t codeChars(int32_t bytes) { return (bytes * 8 + 5) / 6; }

const std::array<uint8_t, 256>& decodeMap() {
  static const std::array<uint8_t, 256> map = [] {
    std::array<uint8_t, 256> m{};
    for (int32_t k = 0; k < 64; ++k) m[static_cast<uint8_t>(kMetaBinAlphabet[k])] = static_cast<uint8_t>(k);
    return m;
  }();
  return map;
}

void bytesPerIteration(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * int64_t{kBlockBytes});
}

void BM_BinToTextEncode(benchmark::State& state) {
  std::vector<uint8_t> text(static_cast<size_t>(codeChars(kBlockBytes)));
  for (auto _ : state) {
    int32_t count = static_cast<int32_t>(text.size());
    metaBinToText(block().data(), 8, kBlockBytes, text.data(), 6, count, nullptr,
                  reinterpret_cast<const uint8_t*>(kMetaBinAlphabet));
    benchmark::DoNotOptimize(text.data());
  }
  bytesPerIteration(state);
}

void BM_BinToTextDecode(benchmark::State& state) {
  std::vector<uint8_t> text(static_cast<size_t>(codeChars(kBlockBytes)));
  int32_t count = static_cast<int32_t>(text.size());
  metaBinToText(block().data(), 8, kBlockBytes, text.data(), 6, count, nullptr,
                reinterpret_cast<const uint8_t*>(kMetaBinAlphabet));
  std::vector<uint8_t> back(kBlockBytes);
  for (auto _ : state) {
    int32_t wanted = kBlockBytes;
    metaBinToText(text.data(), 6, count, back.data(), 8, wanted, decodeMap().data(), nullptr);
    benchmark::DoNotOptimize(back.data());
  }
  if (back != block()) state.SkipWithError("round trip changed the block");
  bytesPerIteration(state);
}

void BM_OpenSslBase64Encode(benchmark::State& state) {
  std::vector<uint8_t> text(static_cast<size_t>(4 * ((kBlockBytes + 2) / 3) + 1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_EncodeBlock(text.data(), block().data(), kBlockBytes));
  }
  bytesPerIteration(state);
}

void BM_OpenSslBase64Decode(benchmark::State& state) {
  std::vector<uint8_t> text(static_cast<size_t>(4 * ((kBlockBytes + 2) / 3) + 1));
  const int length = EVP_EncodeBlock(text.data(), block().data(), kBlockBytes);
  std::vector<uint8_t> back(static_cast<size_t>(kBlockBytes) + 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_DecodeBlock(back.data(), text.data(), length));
  }
  if (!std::equal(block().begin(), block().end(), back.begin()))
    state.SkipWithError("round trip changed the block");
  bytesPerIteration(state);
}

void BM_ElementSetData(benchmark::State& state) {
  metaObjBinDataC bin(metaObjectC::create("BIN", true), -1);
  for (auto _ : state) bin.setData(block().data(), kBlockBytes, 0);
  bytesPerIteration(state);
}

void BM_ElementGetData(benchmark::State& state) {
  metaObjBinDataC bin(metaObjectC::create("BIN", true), -1);
  bin.setData(block().data(), kBlockBytes, 0);
  std::vector<uint8_t> back(kBlockBytes);
  for (auto _ : state) benchmark::DoNotOptimize(bin.getData(back.data(), kBlockBytes));
  if (back != block()) state.SkipWithError("round trip changed the block");
  bytesPerIteration(state);
}

// DOC( ITEM( NAME("item k") LEN(k) ) ... ) with 5 nodes per item and the DOC node: 100,001 nodes,
// with an MOCRC element as DOC's last child when asked.
std::string subtreeText(bool withCrc) {
  std::string text = "DOC(";
  for (int k = 0; k < 20000; ++k) {
    text += " ITEM( NAME(\"item " + std::to_string(k) + "\") LEN(" + std::to_string(k) + ") )";
  }
  return text + (withCrc ? " MOCRC )" : " )");
}

metaObjectC parsedSubtree(bool withCrc) {
  metaTreePtrT root = nullptr;
  if (!metaops::api() || metaops::api()->parseString(subtreeText(withCrc), &root) != 0) std::abort();
  return metaObjectC(root, true);
}

void BM_SaveSubtree(benchmark::State& state) {
  const bool withCrc = state.range(0) != 0;
  const metaObjectC tree = parsedSubtree(withCrc);
  size_t bytes = 0;
  for (auto _ : state) {
    mzComStringC text;
    if (!tree.saveToString(text, 1, 0)) state.SkipWithError("save failed");
    bytes = static_cast<size_t>(text.length());
  }
  state.counters["text_chars"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * 100000);
}

// The text the CRC element of the subtree covers (the subtree of its parent, the DOC).
const std::string& coveredText() {
  static const std::string text = [] {
    const metaObjectC tree = parsedSubtree(true);
    metaTreeCrcC crc;
    (void)crc.compute(tree.getThis());
    return crc.getText();
  }();
  return text;
}

uint32_t zlibCrc32(const std::string& text) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

void BM_ZlibCrc32OfCoveredText(benchmark::State& state) {
  const std::string& text = coveredText();
  for (auto _ : state) benchmark::DoNotOptimize(zlibCrc32(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_PlainSaveThenZlibCrc32(benchmark::State& state) {
  const metaObjectC tree = parsedSubtree(false);
  const std::string& covered = coveredText();
  for (auto _ : state) {
    mzComStringC text;
    if (!tree.saveToString(text, 1, 0)) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(zlibCrc32(covered));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

void ratios() {
  benchratio::compare("BM_BinToTextEncode", "BM_OpenSslBase64Encode", "vsOpenSsl");
  benchratio::compare("BM_BinToTextDecode", "BM_OpenSslBase64Decode", "vsOpenSsl");
  benchratio::compare("BM_SaveSubtree/crc:1", "BM_SaveSubtree/crc:0", "vsPlainSave");
  benchratio::compare("BM_SaveSubtree/crc:1", "BM_PlainSaveThenZlibCrc32", "vsPlainSaveThenCrc32");
}

}  // namespace

// The peers first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(BM_OpenSslBase64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinToTextEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslBase64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinToTextDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementSetData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementGetData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCrc32OfCoveredText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSaveThenZlibCrc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSubtree)->Arg(0)->Arg(1)->ArgName("crc")->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
