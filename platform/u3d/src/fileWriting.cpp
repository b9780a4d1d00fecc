/*
 * Writes the marked part of a scene into a write buffer, and supplies a write buffer that stores
 * its bytes in a regular file. Write first describes the scene as records, then encodes them in
 * memory, and hands the buffer the finished bytes in one call, so a scene that cannot be described
 * or encoded leaves the buffer untouched. The file buffer goes through Open, Write and Close, and
 * Close reports a failure of any write since Open. The load manager shares holdCoreServices.
 */
#include "fileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sceneRecords.h"

namespace u3dcore {

IFXRESULT holdCoreServices(IFXCoreServices* given, IFXCoreServices*& held) {
  if (!given) return IFX_E_INVALID_POINTER;
  if (held) return IFX_E_ALREADY_INITIALIZED;
  void* own = nullptr;
  objectC* core = coreObject(given);
  // query takes the reference that held keeps, so there is no AddRef here. The managers give it
  // back in their destructors.
  if (!core || IFXFAILURE(core->query(IID_IFXCoreServices, &own))) return IFX_E_UNSUPPORTED;
  held = static_cast<IFXCoreServices*>(own);
  return IFX_OK;
}

// ---- write manager ----

IFXRESULT writeManagerC::Initialize(IFXCoreServices* coreServices) {
  return call("Initialize", coreServices ? "core services" : "null",
              [&](std::string&) { return holdCoreServices(coreServices, services_); });
}

IFXRESULT writeManagerC::Write(IFXWriteBuffer* buffer, U32 options) {
  return call("Write", std::string(buffer ? "buffer" : "null") + ", " + hexText(options),
              [&](std::string& out) -> IFXRESULT {
                if (!buffer) return IFX_E_INVALID_POINTER;
                if (!services_) return IFX_E_NOT_INITIALIZED;
                if (options != IFXEXPORT_EVERYTHING) return IFX_E_UNSUPPORTED;
                u3dstream::sceneFileS records;
                if (const IFXRESULT result = describeMarkedScene(services_, records); IFXFAILURE(result))
                  return result;
                std::vector<U8> bytes;
                if (const IFXRESULT written = u3dstream::writeSceneFile(records, bytes); IFXFAILURE(written))
                  return written;
                out = "bytes " + std::to_string(bytes.size());
                return buffer->Write(bytes.data(), static_cast<U32>(bytes.size()));
              });
}

// ---- file write buffer ----

fileWriteBufferC::~fileWriteBufferC() {
  if (file_ >= 0) ::close(file_);
}

IFXRESULT fileWriteBufferC::query(IFXREFIID id, void** object) {
  if (!(id == IID_IFXFile)) return componentT<IFXWriteBuffer>::query(id, object);
  if (!object) return IFX_E_INVALID_POINTER;
  AddRef();
  *object = static_cast<IFXFile*>(this);
  return IFX_OK;
}

IFXRESULT fileWriteBufferC::Open(const IFXCHAR* path) {
  const IFXString name(path);
  return call("Open", path ? quoted(name) : "null", [&](std::string&) -> IFXRESULT {
    if (!path) return IFX_E_INVALID_POINTER;
    if (file_ >= 0) return IFX_E_ALREADY_INITIALIZED;
    std::string utf8;
    if (name.IsEmpty() || IFXFAILURE(name.ToUTF8(utf8))) return IFX_E_CANNOT_OPEN_FILE;
    // Without blocking: a FIFO with no reader must not hang the writer; anything but a regular
    // file is refused before a byte goes to it.
    const int file = ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (file < 0) return IFX_E_CANNOT_OPEN_FILE;
    struct stat status {};
    // The file is emptied only now, not by O_TRUNC in open, so that nothing is cut before the
    // descriptor is known to be a regular file.
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || ::ftruncate(file, 0) != 0) {
      ::close(file);
      return IFX_E_CANNOT_OPEN_FILE;
    }
    file_ = file;
    failed_ = false;
    return IFX_OK;
  });
}

IFXRESULT fileWriteBufferC::Write(const U8* bytes, U32 size) {
  return call("Write", std::to_string(size), [&](std::string&) -> IFXRESULT {
    if (!bytes && size) return IFX_E_INVALID_POINTER;
    if (file_ < 0) return IFX_E_NOT_INITIALIZED;
    for (U32 done = 0; done < size;) {
      // write may store only part of the bytes; the loop goes on from done, and an interrupted
      // call is repeated.
      const ssize_t written = ::write(file_, bytes + done, size - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        // Kept for Close, so that a caller who looks only at the result of Close still learns of
        // the incomplete file.
        failed_ = true;
        return IFX_E_WRITE_FAILED;
      }
      done += static_cast<U32>(written);
    }
    return IFX_OK;
  });
}

IFXRESULT fileWriteBufferC::Close() {
  return call("Close", "", [&](std::string&) -> IFXRESULT {
    if (file_ < 0) return IFX_E_NOT_INITIALIZED;
    const int closed = ::close(file_);
    // Cleared even when close reports an error: the descriptor must not be closed a second time,
    // since its number may already belong to another file.
    file_ = -1;
    return closed != 0 || failed_ ? IFX_E_WRITE_FAILED : IFX_OK;
  });
}

}  // namespace u3dcore
