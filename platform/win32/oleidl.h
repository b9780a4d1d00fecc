// Data transfer and drag and drop: format records, storage media, data objects, format
// enumerators, drop sources and drop targets, and a headless drag loop.
//
// DoDragDrop runs without a mouse: it polls the drop source with the steps a test scripts
// (QuilOleScriptDrag), one step per poll, each giving the Escape flag, the key state and the
// cursor position (which GetCursorPos then answers). On DRAGDROP_S_DROP the drop target
// registered (RegisterDragDrop) for the topmost window of the headless desktop whose rectangle
// holds the cursor gets the data object in its Drop, with the allowed effects, and chooses the
// effect (DragEnter, DragOver and DragLeave are not called); without such a target the effect is
// DROPEFFECT_NONE. After each poll that continues the drag the source's GiveFeedback gets the
// allowed effects. When the script runs out the drag
// ends as cancelled, since no user will ever press a key. The scripted steps, the registered
// targets and the cursor are process-wide (quilwin32sys.so).
#pragma once

#include "win32/objbase.h"
#include "win32/winuser.h"

using CLIPFORMAT = WORD;

constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_UNICODETEXT = 13;
constexpr CLIPFORMAT CF_HDROP = 15;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

// Key states of the drag loop.
constexpr DWORD MK_LBUTTON = 0x1;
constexpr DWORD MK_RBUTTON = 0x2;
constexpr DWORD MK_SHIFT = 0x4;
constexpr DWORD MK_CONTROL = 0x8;
constexpr DWORD MK_MBUTTON = 0x10;

struct DVTARGETDEVICE;

struct FORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};

struct STGMEDIUM {
  DWORD tymed;
  union {
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
  };
  IUnknown* pUnkForRelease;
};

struct POINTL {
  LONG x;
  LONG y;
};

inline constexpr IID IID_IDataObject{0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumFORMATETC{0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropSource{0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropTarget{0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IAdviseSink;
struct IEnumSTATDATA;

struct IEnumFORMATETC : IUnknown {
  virtual HRESULT Next(ULONG count, FORMATETC* records, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** out) = 0;
};

struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** out) = 0;
};

struct IDropSource : IUnknown {
  virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

struct IDropTarget : IUnknown {
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

// Frees the medium's data: releases pUnkForRelease when given, else frees its global block
// (TYMED_HGLOBAL); the medium is then TYMED_NULL.
void ReleaseStgMedium(STGMEDIUM* medium);

// The drag loop (see above). E_INVALIDARG for a null argument, CO_E_NOTINITIALIZED on a thread
// that has not initialised COM. DRAGDROP_S_DROP with *effect the target's choice,
// DRAGDROP_S_CANCEL with DROPEFFECT_NONE, or the failure of the source's QueryContinueDrag or of
// the target's Drop (effect DROPEFFECT_NONE).
QUILWIN32_SYS_API HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects,
                                     DWORD* effect);
// Registers target (one reference kept) for a window of the desktop; DRAGDROP_E_INVALIDHWND for a
// window that does not exist, DRAGDROP_E_ALREADYREGISTERED when it has one.
QUILWIN32_SYS_API HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
QUILWIN32_SYS_API HRESULT RevokeDragDrop(HWND window);
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);

// Control interface for tests: the steps the drag loop will take, appended to those not yet
// taken; each poll takes the first.
struct QuilOleDragStepS {
  BOOL escapePressed;
  DWORD keyState;
  LONG x;
  LONG y;
};
QUILWIN32_SYS_API void QuilOleScriptDrag(const QuilOleDragStepS* steps, UINT count);
// How many scripted steps have not been taken yet; QuilOleClearDrag drops them.
QUILWIN32_SYS_API UINT QuilOleDragStepsLeft();
QUILWIN32_SYS_API void QuilOleClearDrag();
