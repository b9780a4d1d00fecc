// File drag and drop out of a CAD link: drag_file_out packs one file name into a file-drop data
// object (CF_HDROP, wide names) and lets the drag follow the cursor until the left mouse button
// drops it or the right button (or Escape) cancels it; dragDropHandlerC tells, step by step, when
// the cursor has left a window.
//
// Everything runs on the calling thread, which has initialised COM (a single-threaded apartment);
// the objects count their references for one thread (CComObject).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "win32/atlbase.h"
#include "win32/oleidl.h"

namespace QuilCadWin {

// The data object of one drag: the CF_HDROP block and the formats it offers. It owns the block
// (freed with the object or when another block is stored); GetData hands out copies, which belong
// to their receivers.
class DataObject : public CComObjectRootEx<CComSingleThreadModel>, public IDataObject {
 public:
  DataObject() = default;
  virtual ~DataObject();
  DataObject(const DataObject&) = delete;
  DataObject& operator=(const DataObject&) = delete;

  HRESULT InternalQueryInterface(REFIID iid, void** out) {
    return AtlQueryInterfaceOf<IDataObject>(this, iid, IID_IDataObject, out);
  }

  // A copy of the stored block for format CF_HDROP with TYMED_HGLOBAL in its medium mask
  // (DV_E_FORMATETC, DV_E_TYMED otherwise; E_INVALIDARG for a null argument).
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  // S_OK for CF_HDROP, otherwise E_NOTIMPL.
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  // A new enumerator over a copy of the offered formats (DATADIR_GET only, else E_NOTIMPL).
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT DUnadvise(DWORD connection) override;
  HRESULT EnumDAdvise(IEnumSTATDATA** out) override;

  // Offers one more format.
  void add(const FORMATETC& format) { formats_.push_back(format); }
  // Stores the data block (the object owns it from now on).
  void set_hglobal(HGLOBAL block);

 private:
  HGLOBAL block_ = nullptr;
  std::vector<FORMATETC> formats_;
};

// An enumerator over its own copy of a format list, with a cursor (the next record, from 0).
class EnumFORMATETC : public CComObjectRootEx<CComSingleThreadModel>, public IEnumFORMATETC {
 public:
  EnumFORMATETC() = default;
  virtual ~EnumFORMATETC() = default;
  EnumFORMATETC(const EnumFORMATETC&) = delete;
  EnumFORMATETC& operator=(const EnumFORMATETC&) = delete;

  HRESULT InternalQueryInterface(REFIID iid, void** out) {
    return AtlQueryInterfaceOf<IEnumFORMATETC>(this, iid, IID_IEnumFORMATETC, out);
  }

  // Copies up to count records from the cursor on and advances it: S_OK when all were copied,
  // S_FALSE when fewer (fetched, when given, gets the number; a null fetched allows count 1 only).
  HRESULT Next(ULONG count, FORMATETC* records, ULONG* fetched) override;
  // Advances the cursor when it stays within the list (S_OK); S_FALSE, unchanged, otherwise.
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  // A new enumerator over a copy of the list with the same cursor.
  HRESULT Clone(IEnumFORMATETC** out) override;

  // The list becomes a copy of the records (or of the records pointed to), in order; the cursor
  // goes back to 0.
  void init(const std::vector<FORMATETC>& records);
  void init(const std::vector<const FORMATETC*>& records);
  void add(const FORMATETC& record) { records_.push_back(record); }

 private:
  std::vector<FORMATETC> records_;
  size_t cursor_ = 0;
};

// The drop source of drag_file_out: Escape or the right button cancels at once; the second query
// that sees the left button down drops (the count of such queries is not reset when the button
// is released).
class DropSource : public CComObjectRootEx<CComSingleThreadModel>, public IDropSource {
 public:
  DropSource() = default;
  virtual ~DropSource() = default;
  DropSource(const DropSource&) = delete;
  DropSource& operator=(const DropSource&) = delete;

  HRESULT InternalQueryInterface(REFIID iid, void** out) {
    return AtlQueryInterfaceOf<IDropSource>(this, iid, IID_IDropSource, out);
  }

  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  HRESULT GiveFeedback(DWORD effect) override;

 private:
  int drops_ = 0;
  DWORD cancelMask_ = MK_RBUTTON;
  DWORD dropMask_ = MK_LBUTTON;
};

// The CF_HDROP block of one file name (UTF-16 units) in a new moveable, shareable, zero-filled
// global block of 2n + 24 bytes; null when it cannot be allocated. The caller frees it.
HGLOBAL makeFileDropBlock(const std::u16string& name);

// Drags the file out with the copy effect allowed: 1 when it was dropped with the copy effect,
// 2 when the target reported the move effect, 0 when the drag was cancelled or failed.
int drag_file_out(const mzComStringC& filename);

// Watches when the cursor leaves a window.
class dragDropHandlerC {
 public:
  explicit dragDropHandlerC(HWND window);

  // 1 when the cursor (screen coordinates) lies within the window's rectangle, edges included;
  // 0 otherwise, also when the cursor or the rectangle cannot be read.
  int inside();
  // 1 on the first step and while the cursor is outside the window (so also when it has just
  // left it), 2 while it is inside after the first step; a caller starts drag_file_out on the 1
  // that follows a 2.
  int step();

 private:
  HWND window_;
  int state_ = 0;
};

}  // namespace QuilCadWin
