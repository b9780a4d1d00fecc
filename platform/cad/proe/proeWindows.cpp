// Display and windows of the stand-in session.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitWindows.h"

namespace proe {

namespace {

// A window outlives the model it shows: nothing here removes it when the model is erased, so users
// of model test it with live() first.
struct windowS {
  int id = 0;
  ProMdl model = nullptr;
  // Starts as the identity, which ProWindowCurrentMatrixGet returns until
  // ProWindowPanZoomMatrixSet replaces it.
  double matrix[4][4]{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// The session's windows; the stand-in's lock guards them.
struct displayS {
  // Adding a window may move the others, so pointers from windowOf and windowOfModel must not be
  // kept across a push_back.
  std::vector<windowS> windows;
  // 0 means no current window; it matches none because ids start at 1.
  int current = 0;
  int nextId = 1;
};

displayS& display() {
  static displayS state;
  return state;
}

// Null for an unknown id, including the 0 that current holds before the first display.
windowS* windowOf(int id) {
  for (windowS& window : display().windows)
    if (window.id == id) return &window;
  return nullptr;
}

// The window a live model shows in, or null.
windowS* windowOfModel(const standinC& standin, ProMdl model) {
  if (!standin.live(model)) return nullptr;
  for (windowS& window : display().windows)
    if (window.model == model) return &window;
  return nullptr;
}

}  // namespace

// Numbering starts again at 1, so an id kept from before the reset may name a different window
// later.
void resetDisplay() { display() = {}; }

// Null in two cases: there is no current window, or its model has been erased.
proMdlS* currentModel(const standinC& standin) {
  const windowS* window = windowOf(display().current);
  return window ? standin.live(window->model) : nullptr;
}

}  // namespace proe

using proe::standinC;

// A model gets one window and keeps it. Displaying A, B and then A again gives ids 1, 2 and 1, and
// leaves window 1 current.
ProError ProMdlDisplay(ProMdl model) {
  standinC& standin = standinC::get();
  return standin.call("ProMdlDisplay", standin.model(model), [&](std::string& outputs) -> ProError {
    if (!standin.live(model)) return PRO_TK_BAD_INPUTS;
    proe::displayS& state = proe::display();
    proe::windowS* window = proe::windowOfModel(standin, model);
    if (!window) {
      // Only id and model are given; the matrix takes its identity default.
      state.windows.push_back({state.nextId++, model});
      // Taken after the push_back, which may have moved the storage.
      window = &state.windows.back();
    }
    state.current = window->id;
    outputs = "-> " + std::to_string(window->id);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProMdlCurrentGet(ProMdl* p_model) {
  standinC& standin = standinC::get();
  return standin.call("ProMdlCurrentGet", "", [&](std::string& outputs) -> ProError {
    if (!p_model) return PRO_TK_BAD_INPUTS;
    const proe::windowS* window = proe::windowOf(proe::display().current);
    // A window with an erased model counts as having no current model, so the stale handle is
    // never handed out.
    if (!window || !standin.live(window->model)) return PRO_TK_E_NOT_FOUND;
    *p_model = window->model;
    outputs = "-> " + standin.model(window->model);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProMdlWindowGet(ProMdl model, int* p_window) {
  standinC& standin = standinC::get();
  return standin.call("ProMdlWindowGet", standin.model(model), [&](std::string& outputs) -> ProError {
    // A dead model is a bad input, while a live one that was never displayed answers
    // PRO_TK_E_NOT_FOUND below.
    if (!p_window || !standin.live(model)) return PRO_TK_BAD_INPUTS;
    const proe::windowS* window = proe::windowOfModel(standin, model);
    if (!window) return PRO_TK_E_NOT_FOUND;
    *p_window = window->id;
    outputs = "-> " + std::to_string(window->id);
    return PRO_TK_NO_ERROR;
  });
}

// There is no tree to redraw; the call only checks that the model is live.
ProError ProTreetoolRefresh(ProMdl model) {
  standinC& standin = standinC::get();
  return standin.call("ProTreetoolRefresh", standin.model(model), [&](std::string&) -> ProError {
    return standin.live(model) ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
  });
}

ProError ProWindowCurrentGet(int* p_window) {
  return standinC::get().call("ProWindowCurrentGet", "", [&](std::string& outputs) -> ProError {
    if (!p_window) return PRO_TK_BAD_INPUTS;
    // Only the window has to exist, so this can succeed where ProMdlCurrentGet answers
    // PRO_TK_E_NOT_FOUND because the model is erased.
    if (!proe::windowOf(proe::display().current)) return PRO_TK_E_NOT_FOUND;
    *p_window = proe::display().current;
    outputs = "-> " + std::to_string(*p_window);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProWindowMdlGet(int window, ProMdl* p_model) {
  standinC& standin = standinC::get();
  return standin.call("ProWindowMdlGet", std::to_string(window), [&](std::string& outputs) -> ProError {
    const proe::windowS* found = proe::windowOf(window);
    if (!p_model || !found) return PRO_TK_BAD_INPUTS;
    // An unknown window is a bad input, but a known one whose model is gone answers
    // PRO_TK_E_NOT_FOUND.
    if (!standin.live(found->model)) return PRO_TK_E_NOT_FOUND;
    *p_model = found->model;
    outputs = "-> " + standin.model(found->model);
    return PRO_TK_NO_ERROR;
  });
}

namespace {

// A call on a window that only needs the window to exist.
ProError windowCall(const char* function, int window, void (*action)(proe::windowS&) = nullptr) {
  return standinC::get().call(function, std::to_string(window), [&](std::string&) -> ProError {
    proe::windowS* found = proe::windowOf(window);
    if (!found) return PRO_TK_BAD_INPUTS;
    // Repaint and refit pass no action, so for them the existence check is all that happens.
    if (action) action(*found);
    return PRO_TK_NO_ERROR;
  });
}

}  // namespace

ProError ProWindowActivate(int window) {
  // The lambda captures nothing, as it must to convert to the plain function pointer windowCall
  // takes. An unknown id leaves the current window unchanged.
  return windowCall("ProWindowActivate", window,
                    [](proe::windowS& found) { proe::display().current = found.id; });
}
ProError ProWindowRepaint(int window) { return windowCall("ProWindowRepaint", window); }
ProError ProWindowRefit(int window) { return windowCall("ProWindowRefit", window); }

ProError ProWindowPanZoomMatrixSet(int window, ProMatrix matrix) {
  return standinC::get().call("ProWindowPanZoomMatrixSet", std::to_string(window),
                              [&](std::string&) -> ProError {
                                proe::windowS* found = proe::windowOf(window);
                                if (!found || !matrix) return PRO_TK_BAD_INPUTS;
                                // The size comes from the window's own array, 16 doubles; the
                                // parameter matrix is a pointer here, and its sizeof would copy
                                // only the first few bytes.
                                std::memcpy(found->matrix, matrix, sizeof(found->matrix));
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProWindowCurrentMatrixGet(ProMatrix matrix) {
  return standinC::get().call("ProWindowCurrentMatrixGet", "", [&](std::string&) -> ProError {
    const proe::windowS* found = proe::windowOf(proe::display().current);
    // Tested before the window, so a null matrix is a bad input even when no window is current.
    if (!matrix) return PRO_TK_BAD_INPUTS;
    if (!found) return PRO_TK_E_NOT_FOUND;
    std::memcpy(matrix, found->matrix, sizeof(found->matrix));
    return PRO_TK_NO_ERROR;
  });
}

namespace proe {
// Gives other files, such as the raster writer, the check without exposing windowS. A window whose
// model is erased still exists.
bool windowExists(int window) { return windowOf(window) != nullptr; }
}  // namespace proe
