// A plug-in module for the variant tests: it puts a matrix into a variant the host holds and
// reads one back, each with the plug-in's own copy of the base library. A real plug-in exports
// nothing.
#include <cstring>

#include "QuilCore/loader/mzComDataStream.h"
#include "QuilCore/loader/mzComVariant.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

// The variant holds the matrix; 0 on success.
PROBE_EXPORT unsigned matrixProbeStore(mzComVariantC& target, const double* matrix) {
  double value[16];
  std::memcpy(value, matrix, sizeof value);
  return target.setMatrix(value);
}

// The matrix of the variant read three ways: from a copy of the variant, from the variant
// itself, and from a variant read back from a stream the variant was written to; 0 when all
// three give the same matrix, which goes to out.
PROBE_EXPORT unsigned matrixProbeRead(const mzComVariantC& source, double* out) {
  const mzComVariantC copy = source;
  double fromCopy[16] = {};
  double direct[16] = {};
  double streamed[16] = {};
  if (copy.getMatrix(fromCopy) != 0 || source.getMatrix(direct) != 0) return 1;
  mzComDataStreamC stream;
  if (source.writeMatrix(stream) != 0) return 1;
  mzComDataStreamC in(stream.toBinary());
  mzComVariantC back;
  if (back.readMatrix(in) != 0 || back.getMatrix(streamed) != 0) return 1;
  if (std::memcmp(fromCopy, direct, sizeof direct) != 0 || std::memcmp(streamed, direct, sizeof direct) != 0)
    return 1;
  std::memcpy(out, direct, sizeof direct);
  return 0;
}
