// The session layer's use of the PDM server: checking a target model out before it is changed.
#include "cad/proe/proetoolkitServer.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/tkproe.h"

namespace {

// Releases a text the toolkit handed out when it goes out of scope.
struct heldTextS {
  char16_t* text = nullptr;
  heldTextS() = default;
  heldTextS(const heldTextS&) = delete;
  heldTextS& operator=(const heldTextS&) = delete;
  ~heldTextS() {
    if (text) (void)ProWstringFree(text);
  }
};

}  // namespace

int32_t CheckoutTargetModel(ProMdl targetModel) {
  ProName name{};
  if (tkLoggedCall("error = ProMdlNameGet(targetModel, name)",
                   [&] { return ProMdlNameGet(targetModel, name); }) != PRO_TK_NO_ERROR)
    return -1;
  heldTextS alias;
  if (tkLoggedCall("error = ProServerActiveGet(&alias)", [&] { return ProServerActiveGet(&alias.text); }) !=
      PRO_TK_NO_ERROR)
    return -1;
  heldTextS wspace;
  if (tkLoggedCall("error = ProServerWorkspaceGet(alias, &wspace)",
                   [&] { return ProServerWorkspaceGet(alias.text, &wspace.text); }) != PRO_TK_NO_ERROR)
    return -1;
  int checkedOut = 0;
  int modified = 0;
  if (tkLoggedCall("error = ProServerObjectStatusGet(alias, wspace, name, &checkedOut, &modified)", [&] {
        return ProServerObjectStatusGet(alias.text, wspace.text, name, &checkedOut, &modified);
      }) != PRO_TK_NO_ERROR)
    return -1;
  if (checkedOut) return 0;
  heldTextS url;
  if (tkLoggedCall("error = ProServerObjectsCheckout(targetModel, 0, PRO_B_TRUE, 0, &url, 0)", [&] {
        return ProServerObjectsCheckout(targetModel, nullptr, PRO_B_TRUE, nullptr, &url.text, nullptr);
      }) != PRO_TK_NO_ERROR)
    return -1;
  return 0;
}
