/*
 * Forwards file operations to the service, looked up anew at each call, with the handle the
 * constructor obtained. The queries fold status and answer byte into one bool, so a caller cannot
 * tell a refused call from a plain answer.
 */
#include "QuilCore/loader/mzComFile.h"

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComServices.h"

namespace {

mzIFileService* service() { return getFileServiceInstance(); }

}  // namespace

// A refused creation leaves the file without a handle: it never opens.
mzComFileC::mzComFileC() {
  if (auto* s = service(); s && s->createEmpty(&handle_) != 0) handle_ = nullptr;
}

mzComFileC::mzComFileC(const mzComStringC& path) {
  if (auto* s = service(); s && s->createFromPath(&path, &handle_) != 0) handle_ = nullptr;
}

mzComFileC::mzComFileC(const mzComPathC& path) : mzComFileC(path.native()) {}

mzComFileC::~mzComFileC() {
  if (!handle_) return;
  if (auto* s = service()) (void)s->releaseFile(&handle_);  // refused: not the service's handle
}

bool mzComFileC::open(int32_t mode) {
  uint8_t opened = 0;
  auto* s = service();
  return s && s->open(handle_, mode, &opened) == 0 && opened;
}

bool mzComFileC::isOpen() const {
  uint8_t out = 0;
  auto* s = service();
  return s && s->isOpen(handle_, &out) == 0 && out;
}

void mzComFileC::close() {
  if (auto* s = service()) (void)s->close(handle_);  // refused: the file was not open
}

bool mzComFileC::atEnd() const {
  // Starts at 1, unlike the other queries: a missing service or a refused call counts as the end,
  // so a loop that reads until atEnd stops instead of spinning.
  uint8_t out = 1;
  auto* s = service();
  return !s || s->atEnd(handle_, &out) != 0 || out;
}

bool mzComFileC::exists() const {
  uint8_t out = 0;
  auto* s = service();
  return s && s->exists(handle_, &out) == 0 && out;
}
