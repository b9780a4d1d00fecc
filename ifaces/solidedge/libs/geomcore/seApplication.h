// The Solid Edge application class: its documents, the active document, the select set, the
// material table, the main window, the status text, setting 44 and quitting. Its members with the
// dispatch ids Solid Edge gives them, as one table beside them. A failing call raises _com_error, a
// null application _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

namespace application {

inline constexpr struct {
  DISPID activeDocument = 2;
  DISPID selectSet = 6;
  DISPID documents = 21;
  DISPID mainWindow = 28;
  DISPID quit = 40;
  DISPID setting44 = 44;
  DISPID statusText = 46;
  DISPID materialTable = 96;
} ids{};

inline dispPtrT documents(IDispatch* app) { return getObject(app, ids.documents); }
inline dispPtrT activeDocument(IDispatch* app) { return getObject(app, ids.activeDocument); }
inline dispPtrT selectSet(IDispatch* app) { return getObject(app, ids.selectSet); }
inline dispPtrT materialTable(IDispatch* app) {
  return dispatchOf(callById(app, ids.materialTable, DISPATCH_METHOD));
}
inline void quit(IDispatch* app) { (void)callById(app, ids.quit, DISPATCH_METHOD); }
// The window handle.
inline int32_t mainWindow(IDispatch* app) { return getLong(app, ids.mainWindow); }
inline void putStatusText(IDispatch* app, const _bstr_t& text) {
  putProperty(app, ids.statusText, _variant_t(text));
}
inline VARIANT_BOOL setting44(IDispatch* app) {
  return static_cast<bool>(getProperty(app, ids.setting44)) ? VARIANT_TRUE : VARIANT_FALSE;
}
inline void putSetting44(IDispatch* app, VARIANT_BOOL value) {
  putProperty(app, ids.setting44, vbool(value != VARIANT_FALSE));
}

}  // namespace application

namespace materialTable {

inline constexpr struct { DISPID apply = 6; } ids{};

// Gives the document the material of the name.
void apply(IDispatch* table, IDispatch* document, const _bstr_t& name);

}  // namespace materialTable

}  // namespace secomtools
