/*
 * Runs an OLE drag of one file and tracks whether the cursor is over a window. drag_file_out
 * builds the file-drop block, gives it to a DataObject and passes that with a DropSource to
 * DoDragDrop, which calls back into both until the drag ends. Receivers ask the DataObject for its
 * formats through an EnumFORMATETC and for the file list through GetData. Each works on copies, so
 * the stored block and format list stay with the DataObject.
 */
#include "QuilCadWin/dragDrop.h"

#include <cstdint>
#include <cstring>

#include "QuilCore/loader/mzComLog.h"

namespace QuilCadWin {

namespace {

// The zero fill is relied on: makeFileDropBlock never writes the terminators of the name and of
// the list.
constexpr UINT blockFlags = GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT;
// The CF_HDROP header: offset of the file list, drop point, non-client and wide flags.
constexpr uint32_t fileListOffset = 20;
constexpr size_t headerBytes = 20;

// A new object of the wrapper with one reference for the caller; null when it cannot be made.
template <class T>
CComObject<T>* newObject() {
  CComObject<T>* object = nullptr;
  if (FAILED(CComObject<T>::CreateInstance(&object))) return nullptr;
  // CreateInstance hands the object out with a count of zero; this first reference is what the
  // caller's Release later gives back to destroy it.
  object->AddRef();
  return object;
}

// A copy of the block in a new block of the same size; null when it cannot be made.
HGLOBAL copyBlock(HGLOBAL block) {
  const SIZE_T size = GlobalSize(block);
  HGLOBAL copy = GlobalAlloc(blockFlags, size);
  if (!copy) return nullptr;
  void* target = GlobalLock(copy);
  // For a null block there is nothing to lock and no bytes are copied.
  const void* source = block ? GlobalLock(block) : nullptr;
  if (source && size) std::memcpy(target, source, size);
  if (block) (void)GlobalUnlock(block);  // the lock count is all that changes
  (void)GlobalUnlock(copy);
  return copy;
}

}  // namespace

DataObject::~DataObject() { (void)GlobalFree(block_); }  // answers null

void DataObject::set_hglobal(HGLOBAL block) {
  // Storing the handle already held must not free it, or the object would keep a dead block.
  if (block_ != block) (void)GlobalFree(block_);  // answers null
  block_ = block;
}

HRESULT DataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_INVALIDARG;
  if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
  // tymed is a mask of the media the receiver accepts, so a request that names others besides
  // global memory still passes.
  if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
  mzLogMessage("GetData Valid");
  HGLOBAL copy = copyBlock(block_);
  if (!copy) return E_OUTOFMEMORY;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = copy;
  // With no release object named, the receiver frees the block itself, which is why it gets a copy
  // and not the stored handle.
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT DataObject::QueryGetData(FORMATETC* format) {
  if (!format) return E_INVALIDARG;
  return format->cfFormat == CF_HDROP ? S_OK : E_NOTIMPL;
}

HRESULT DataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (direction != DATADIR_GET) return E_NOTIMPL;
  CComObject<EnumFORMATETC>* enumerator = newObject<EnumFORMATETC>();
  if (!enumerator) return E_OUTOFMEMORY;
  // The enumerator copies the list, so formats added later do not show up in an enumeration under
  // way.
  enumerator->init(formats_);
  *out = enumerator;
  return S_OK;
}

HRESULT DataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
HRESULT DataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
HRESULT DataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }
HRESULT DataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
HRESULT DataObject::DUnadvise(DWORD) { return E_NOTIMPL; }
HRESULT DataObject::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

HRESULT EnumFORMATETC::Next(ULONG count, FORMATETC* records, ULONG* fetched) {
  if (fetched) *fetched = 0;
  if (count == 0 || !records) return S_FALSE;
  // Without fetched the caller could not learn of a partial copy, so a request for more than one
  // record is refused before the cursor moves. With three records, the cursor at 2 and a count of
  // 2, one record is copied, fetched becomes 1, the cursor 3, and the answer is S_FALSE.
  if (cursor_ >= records_.size() || (count > 1 && !fetched)) return S_FALSE;
  ULONG copied = 0;
  while (copied < count && cursor_ < records_.size()) records[copied++] = records_[cursor_++];
  if (fetched) *fetched = copied;
  return copied == count ? S_OK : S_FALSE;
}

HRESULT EnumFORMATETC::Skip(ULONG count) {
  // The cursor never passes the end of the list, so the subtraction cannot wrap. With three
  // records and the cursor at 1, skipping 2 reaches the end, while skipping 3 is refused.
  if (count > records_.size() - cursor_) return S_FALSE;
  cursor_ += count;
  return S_OK;
}

HRESULT EnumFORMATETC::Reset() {
  cursor_ = 0;
  return S_OK;
}

HRESULT EnumFORMATETC::Clone(IEnumFORMATETC** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CComObject<EnumFORMATETC>* clone = newObject<EnumFORMATETC>();
  if (!clone) return E_OUTOFMEMORY;
  clone->records_ = records_;
  // Copied directly because init would put the clone back at the first record.
  clone->cursor_ = cursor_;
  *out = clone;
  return S_OK;
}

void EnumFORMATETC::init(const std::vector<FORMATETC>& records) {
  mzComTraceOperation("init(ArrFE)", [&] {
    records_ = records;
    cursor_ = 0;
  });
}

void EnumFORMATETC::init(const std::vector<const FORMATETC*>& records) {
  mzComTraceOperation("init(ArrFE)", [&] {
    records_.clear();
    // Null entries are left out, so the list can be shorter than the one passed in.
    for (const FORMATETC* record : records)
      if (record) records_.push_back(*record);
    cursor_ = 0;
  });
}

HRESULT DropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  // Tested first, so a cancel wins over a drop when both buttons are down.
  if (escapePressed || (keyState & cancelMask_) != 0) return DRAGDROP_S_CANCEL;
  // The count rises only when the left button is down, because the second operand is not evaluated
  // otherwise. With the button held, the first query makes it 1 and the drag goes on; the second
  // makes it 2, which drops and sets it back to 0.
  if ((keyState & dropMask_) == dropMask_ && ++drops_ >= 2) {
    drops_ = 0;
    return DRAGDROP_S_DROP;
  }
  return S_OK;
}

HRESULT DropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

HGLOBAL makeFileDropBlock(const std::u16string& name) {
  // 20 header bytes, two per UTF-16 unit, and four for two terminating zero units. A name of 4
  // units takes 32 bytes: header at 0 to 19, name at 20 to 27, zeros at 28 to 31.
  const SIZE_T bytes = 2 * name.size() + 24;
  HGLOBAL block = GlobalAlloc(blockFlags, bytes);
  if (!block) return nullptr;
  auto* memory = static_cast<unsigned char*>(GlobalLock(block));
  // The final 1 marks the names as wide; without it a receiver would read them as 8-bit text.
  const uint32_t header[5] = {fileListOffset, 0, 0, 0, 1};  // list offset, point, non-client, wide
  std::memcpy(memory, header, headerBytes);
  // The name, then its terminating zero and that of the list (zero-filled already).
  if (!name.empty()) std::memcpy(memory + headerBytes, name.data(), 2 * name.size());
  (void)GlobalUnlock(block);  // the lock count is all that changes
  return block;
}

int drag_file_out(const mzComStringC& filename) {
  return mzComTraceOperation("drag_file_out (filename)", [&] {
    HGLOBAL block = makeFileDropBlock(filename.toUtf16());
    if (!block) return 0;
    CComObject<DataObject>* data = newObject<DataObject>();
    if (!data) {
      (void)GlobalFree(block);  // answers null
      return 0;
    }
    data->add(FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    // From here the block belongs to the data object, so the later ways out release the object and
    // do not free the block themselves.
    data->set_hglobal(block);
    CComObject<DropSource>* source = newObject<DropSource>();
    if (!source) {
      data->Release();
      return 0;
    }
    DWORD effect = DROPEFFECT_NONE;
    // Does not return until the drag has ended; the target's choice arrives in effect.
    const HRESULT result = DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
    data->Release();
    source->Release();
    if (result != DRAGDROP_S_DROP) return 0;
    return effect == DROPEFFECT_COPY ? 1 : effect == DROPEFFECT_MOVE ? 2 : 0;
  });
}

dragDropHandlerC::dragDropHandlerC(HWND window) : window_(window) {
  mzComTraceOperation("dragDropHandlerC(tWindow)", [] {});
}

int dragDropHandlerC::inside() {
  POINT cursor{};
  RECT rect{};
  if (!GetCursorPos(&cursor) || !GetWindowRect(window_, &rect)) return 0;
  return cursor.x >= rect.left && cursor.x <= rect.right && cursor.y >= rect.top && cursor.y <= rect.bottom
             ? 1
             : 0;
}

// state_ is 0 before the first step and then holds the last answer. The first step answers 1
// without looking at the cursor, so a cursor that stays inside for two steps and then leaves gives
// 1, 2, 1.
int dragDropHandlerC::step() {
  if (state_ == 0) {
    state_ = 1;
    return 1;
  }
  state_ = inside() ? 2 : 1;
  return state_;
}

}  // namespace QuilCadWin
