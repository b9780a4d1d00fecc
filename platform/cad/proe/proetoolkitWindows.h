// The toolkit's display, window and PDM server calls as the generator programs use them
// (TOOLKIT.md, "Display, windows and the server"). A window is an id; the current window is the
// one the last displayed or activated model shows in.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// Shows the model: in its window when it has one, else in a new window; that window becomes
// the current one.
ProError ProMdlDisplay(ProMdl model);
// The model of the current window; PRO_TK_E_NOT_FOUND without one.
ProError ProMdlCurrentGet(ProMdl* p_model);
// The window the model shows in; PRO_TK_E_NOT_FOUND when it shows in none.
ProError ProMdlWindowGet(ProMdl model, int* p_window);
ProError ProTreetoolRefresh(ProMdl model);

ProError ProWindowCurrentGet(int* p_window);
ProError ProWindowMdlGet(int window, ProMdl* p_model);
ProError ProWindowActivate(int window);
ProError ProWindowRepaint(int window);
ProError ProWindowRefit(int window);
// The window's view matrix (the identity at first).
ProError ProWindowPanZoomMatrixSet(int window, ProMatrix matrix);
ProError ProWindowCurrentMatrixGet(ProMatrix matrix);

// The active PDM server's alias and its workspace, new texts the caller releases with
// ProWstringFree; PRO_TK_E_NOT_FOUND when no server is set (the control's setServer).
ProError ProServerActiveGet(char16_t** p_server);
ProError ProServerWorkspaceGet(const char16_t* server, char16_t** p_workspace);
}
