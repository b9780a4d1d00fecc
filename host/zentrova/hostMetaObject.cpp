/*
 * Adds prxMetaBaseI to a scripted object and chooses, per script element, whether an object gets
 * it. Its calls do no work on the node; they compute a status and journal it under the element's
 * name.
 */
#include "hostMetaObject.h"

#include <algorithm>
#include <string_view>

unsigned hostMetaObjectC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<prxMetaBaseI>(iid, this, out)) return 0;
  return hostObjectC::queryInterface(iid, out);
}

unsigned hostMetaObjectC::reservedOperation3() {
  const unsigned status = 1;
  host_.journalCall(host_.object(index_).name, "reservedOperation3", hostMemberMethod, hostVariantListC(),
                    status, hostVariantC());
  return status;
}

unsigned hostMetaObjectC::attachNode(metaTreePtrT node, int32_t mode) {
  hostVariantListC arguments;
  std::string text;
  // Writing the text doubles as the validity check: a node that cannot be written is treated as
  // null, so it is journaled as an empty value and answered with 1.
  if (node && host_.store().writeString(node, &text, 1, 0) == 0) {
    arguments.append(hostVariantC(text.c_str()));
  } else {
    // No node, or one the store cannot write.
    node = nullptr;
    arguments.append(hostVariantC());
  }
  arguments.append(hostVariantC(mode));
  // A writable node with mode 0 gives 0; the same node with mode 2 gives 1, though its text is
  // still journaled.
  const unsigned status = node && mode == 0 ? 0 : 1;
  host_.journalCall(host_.object(index_).name, "attachNode", hostMemberMethod, arguments, status,
                    hostVariantC());
  return status;
}

mzComPtrT<mzIUnknown> hostNewScriptObject(hostSimulationC& host, size_t index) {
  // The interface name must match exactly, including case; otherwise a plain hostObjectC is made.
  const std::vector<std::string>& interfaces = host.object(index).interfaces;
  hostObjectC* object =
      std::find(interfaces.begin(), interfaces.end(), std::string_view("prxMetaBaseI")) != interfaces.end()
          ? new hostMetaObjectC(host, index)
          : new hostObjectC(host, index);
  return mzComPtrT<mzIUnknown>(object->getIUnknown());
}
