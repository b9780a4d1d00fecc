// Handle tables of the stand-in's path, binary, data stream, file, text stream and environment
// services, shared by the services that hand one kind's handles to another (a stream on a file,
// a block out of a stream) and by the control interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "handleTable.h"
#include "quilcore/mzIBinaryService.h"
#include "quilcore/mzIDataStreamService.h"
#include "quilcore/mzIEnvService.h"
#include "quilcore/mzIFileService.h"
#include "quilcore/mzIPathService.h"
#include "quilcore/mzITextStreamService.h"

struct mzPathS {
  // UTF-8, separators written as "/".
  std::string text;
};

struct mzBinaryS {
  std::vector<uint8_t> bytes;
};

struct mzDataStreamS {
  std::vector<uint8_t> bytes;
  size_t readPosition = 0;
  bool failed = false;
};

struct mzFileS {
  std::string path;
  int fd = -1;
  bool atEnd = false;
  // Streams on this file write out their buffers before it closes.
  std::vector<mzTextStreamH> streams;
};

struct mzTextStreamS {
  mzFileH file;
  int32_t encoding = 0;
  std::string pending;
};

struct mzEnvS {
  std::string name;
  // UTF-8 names and values, in the order they were first set.
  std::vector<std::pair<std::string, std::string>> variables;
  // The process values replaced by apply with restore (absent: the variable did not exist).
  std::vector<std::pair<std::string, std::optional<std::string>>> replaced;
};

namespace quilcore {

handleTableT<mzPathS>& pathTable();
handleTableT<mzBinaryS>& binaryTable();
handleTableT<mzDataStreamS>& dataStreamTable();
handleTableT<mzFileS>& fileTable();
handleTableT<mzTextStreamS>& textStreamTable();
handleTableT<mzEnvS>& envTable();

// The handle held by a client object whose only field is its handle (mzComPathC, mzComBinaryC).
template <class H, class Client>
H clientHandle(const Client* client) {
  return client ? *reinterpret_cast<const H*>(client) : nullptr;
}

// Writes the bytes, retrying after interruptions; answers how many were written.
size_t writeBytes(int fd, const char* data, size_t size);
// Writes out a stream's buffer to its file; false when the file is gone or refuses the bytes.
bool flushTextStream(mzTextStreamS& stream);

extern std::atomic<bool> offersPathService2;

}  // namespace quilcore
