#include "QuilMetaApi/m3d/m3dFeatForeign.h"

#include "QuilCore/loader/mzFileName.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObjValue.h"
#include "win32/fileapi.h"

namespace {

// The string element of that name, found or created.
metaObjStrC stringElement(const metaObjectVirtualDataBaseC& view, const char* key) {
  return metaObjStrC(view.getSafeAttr(mzComStringC(key)), false);
}

}  // namespace

mzComStringC m3dFeatForeignC::getFileName(attrStateE& state) const {
  return stringElement(*this, "FILENAME").get(state);
}

mzComStringC m3dFeatForeignInfoC::getFormatName(attrStateE& state) const {
  return stringElement(*this, "FMTNAME").get(state);
}
void m3dFeatForeignInfoC::setFormatName(const mzComStringC& name) const {
  stringElement(*this, "FMTNAME").set(name);
}
mzComStringC m3dFeatForeignInfoC::getFormatVersion(attrStateE& state) const {
  return stringElement(*this, "FMTVERSION").get(state);
}
void m3dFeatForeignInfoC::setFormatVersion(const mzComStringC& version) const {
  stringElement(*this, "FMTVERSION").set(version);
}
mzComStringC m3dFeatForeignInfoC::getFileName(attrStateE& state) const {
  return stringElement(*this, "FILENAME").get(state);
}
void m3dFeatForeignInfoC::setFileName(const mzComStringC& name) const {
  stringElement(*this, "FILENAME").set(name);
}

mzComStringC m3dFeatForeignInfoC::getCheckedFileName(attrStateE& state) const {
  attrStateE found = attrNotFound;
  const mzComStringC name = getFileName(found);
  const mzComStringC last = found == attrFound ? mzLastFileNameComponent(name) : mzComStringC();
  state = last.isEmpty() ? attrNotFound : attrFound;
  return last;
}

namespace {

struct fileCloserS {
  void operator()(HANDLE file) const { (void)CloseHandle(file); }
};
using fileT = std::unique_ptr<void, fileCloserS>;

// The open file at path (in the local 8-bit form), or null when it cannot be opened.
fileT openFile(const std::string& path, DWORD access, DWORD disposition) {
  const HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return fileT(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// The number of text characters that hold n bytes: ceil(8n / 6).
int64_t textLengthFor(int32_t n) { return (int64_t{n} * 8 + 5) / 6; }

// The whole file at path; false when it cannot be opened, its length cannot be taken or is above
// the bound, or it cannot be read whole.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  const fileT file = openFile(path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return false;
  LONG high = 0;
  const DWORD length = SetFilePointer(file.get(), 0, &high, FILE_END);
  // A failure answers INVALID_SET_FILE_POINTER, which lies above the bound as well.
  if (high != 0 || length > m3dFeatForeignC::kMaxForeignBytes) return false;
  if (SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) != 0) return false;
  try {
    bytes.resize(length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // One read may answer fewer bytes than asked for.
  size_t read = 0;
  while (read < bytes.size()) {
    DWORD done = 0;
    if (!ReadFile(file.get(), bytes.data() + read, static_cast<DWORD>(bytes.size() - read), &done, nullptr) ||
        done == 0)
      break;
    read += done;
  }
  return read == bytes.size();
}

// The part of path after its last "/", else after its last "\", else the whole path.
mzComStringC fileNameOf(const mzComStringC& path) {
  int32_t cut = path.lastIndexOf(mzComStringC("/"));
  if (cut < 0) cut = path.lastIndexOf(mzComStringC("\\"));
  return cut < 0 ? path : path.mid(cut + 1);
}

}  // namespace

bool m3dFeatForeignC::saveForeignData(const mzComStringC& fileName) const {
  if (!isValidObj()) return false;
  const m3dFeatForeignDataC data = getData();
  const int32_t size = data.getSize();
  if (size <= 0) return false;
  // "SIZE" comes from the file: the text must hold that many bytes before a buffer is made.
  if (data.getDataText().length() < textLengthFor(size)) return false;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (data.getData(bytes.data(), size) != size) return false;
  fileT file = openFile(fileName.toLocal8Bit(), GENERIC_WRITE, CREATE_ALWAYS);
  if (!file) return false;
  DWORD written = 0;
  const bool wrote = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // A file system may report a failed write only when the file is closed.
  return CloseHandle(file.release()) && wrote && written == bytes.size();
}

bool m3dFeatForeignC::loadForeignData(const mzComStringC& formatName, const mzComStringC& formatVersion,
                                      const mzComStringC& path) const {
  if (!isValidObj()) return false;
  // Read first, so that a failed load leaves the feature's data and info as they were.
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path.toLocal8Bit(), bytes)) return false;
  const m3dFeatForeignInfoC info = getInfo();
  info.setFormatName(formatName);
  info.setFormatVersion(formatVersion);
  info.setFileName(fileNameOf(path));
  (void)removeAttrsOfClass(m3dFeatForeignDataC::getClassKey());
  getData().setData(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
  return true;
}
