// The scriptable base of a placement strategy: one way of carrying out a placement in the CAD
// system. A CAD link derives one class per strategy and registers an instance with the host's
// placement manager (cadPlacementManagerC::RegisterStrategy); the host's placement assistant
// calls it by method name ("GetName", "Supports", "Execute", ...), and each script method calls
// the matching virtual operation. The virtual operations answer a status, 0 for success.
//
// A strategy is used on the thread that created it; calls by name from other threads are carried
// over to that thread by the proxy base.
#pragma once

#include <cstdint>

#include "QuilCadXchg/placement/cadPlacement.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"

namespace QuilCadXchg {

class cadPlacementStrategyC : public proxyObjectC {
 public:
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // Virtual operations in slot order. The four with a base behaviour answer "", "", 0 and 0.
  [[nodiscard]] virtual unsigned GetIconName(mzComStringC& pOutResult);
  [[nodiscard]] virtual unsigned GetIconPreviewName(mzComStringC& pOutResult);
  [[nodiscard]] virtual unsigned GetName(mzComStringC& pOutResult) = 0;
  // The description, then "\n", then the text of the user interaction.
  [[nodiscard]] virtual unsigned GetDescription(mzComStringC& pOutResult) = 0;
  [[nodiscard]] virtual unsigned GetDoExecuteImmediate(int32_t& pOutResult);
  [[nodiscard]] virtual unsigned GetCanExecuteRepeated(int32_t& pOutResult);
  [[nodiscard]] virtual unsigned Supports(const cadPlacementC& placement, bool& pOutResult) = 0;
  [[nodiscard]] virtual unsigned PrepareExecute(bool& pOutResult) = 0;
  // pOutResult: the result of the execution, the script's answer whatever the status.
  [[nodiscard]] virtual unsigned Execute(const cadPlacementC& placement, mzComStringC& pOutResult) = 0;
  [[nodiscard]] virtual unsigned EndExecute() = 0;

  // The script methods. A nonzero status raises the script error with the member's name as
  // source and "Error in " and the name as description ("GetUserInteraction" reports as
  // "GetDescription"); "Execute" raises only for an exception out of the operation.
  mzComStringC scriptGetName();
  mzComStringC scriptGetIconName();
  mzComStringC scriptGetIconPreviewName();
  // The text before the first "\n" of the description (all of it when it has none).
  mzComStringC scriptGetDescription();
  // The text after the first "\n" of the description ("" when it has none).
  mzComStringC scriptGetUserInteraction();
  int32_t scriptGetDoExecuteImmediate();
  int32_t scriptGetCanExecuteRepeated();
  int32_t scriptSupports(const mzIDispatchC& placement);
  mzComStringC scriptExecute(const mzIDispatchC& placement);
  int32_t scriptEndExecute();
  int32_t scriptPrepareExecute();

 private:
  // The description split at its first "\n": the part before (first) or after it.
  mzComStringC descriptionPart(bool first);
};

}  // namespace QuilCadXchg
