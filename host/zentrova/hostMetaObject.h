// Objects of the script that answer prxMetaBaseI besides mzIDispatch: what the meta-object
// factory's "Create" hands out, so that the system can attach a neutral-model node to them.
#pragma once

#include "hostSimulation.h"
#include "zentrova/prxMetaBaseI.h"

class hostMetaObjectC final : public hostObjectC, public prxMetaBaseI {
 public:
  hostMetaObjectC(hostSimulationC& host, size_t index) : hostObjectC(host, index) {}

  // "prxMetaBaseI": out gets that part, 0; otherwise as hostObjectC.
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return hostObjectC::addRef(); }
  unsigned release() override { return hostObjectC::release(); }

  // Answers 1; journaled.
  [[nodiscard]] unsigned reservedOperation3() override;
  // Journals the node's text (the node alone, canonical one-line form) and the mode; the host
  // keeps no hold on the node. Mode 0, the only one the host knows, attaches it: 0; a null node
  // or another mode: 1.
  [[nodiscard]] unsigned attachNode(metaTreePtrT node, int32_t mode) override;
};

// A new object of the script's element index: one that answers prxMetaBaseI when the element
// names it (one reference for the caller).
mzComPtrT<mzIUnknown> hostNewScriptObject(hostSimulationC& host, size_t index);
