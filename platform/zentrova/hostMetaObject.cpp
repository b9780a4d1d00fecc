/*
 * Answers the prxMetaBaseI calls of a scripted object by fixed rules and records each with its
 * status in the host's journal. hostNewScriptObject picks this class or the plain one.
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
  host_.journalCall(host_.object(index_).name, "reservedOperation3", hostMemberMethod, mzComVariantArrayC(),
                    status, mzComVariantC());
  return status;
}

// Succeeds only for a node the store can write and mode 0. A writable node with mode 2 returns 1,
// yet its text is still journaled.
unsigned hostMetaObjectC::attachNode(metaTreePtrT node, int32_t mode) {
  mzComVariantArrayC arguments;
  std::string text;
  if (node && host_.store().writeString(node, &text, 1, 0) == 0) {
    arguments.append(mzComVariantC(text.c_str()));
  } else {
    // No node, or one the store cannot write.
    node = nullptr;
    arguments.append(mzComVariantC());
  }
  arguments.append(mzComVariantC(mode));
  const unsigned status = node && mode == 0 ? 0 : 1;
  host_.journalCall(host_.object(index_).name, "attachNode", hostMemberMethod, arguments, status,
                    mzComVariantC());
  return status;
}

// The interface list of the object at index decides the class, so without "prxMetaBaseI" there a
// plain hostObjectC is made.
mzComPtrC hostNewScriptObject(hostSimulationC& host, size_t index) {
  const std::vector<std::string>& interfaces = host.object(index).interfaces;
  hostObjectC* object =
      std::find(interfaces.begin(), interfaces.end(), std::string_view("prxMetaBaseI")) != interfaces.end()
          ? new hostMetaObjectC(host, index)
          : new hostObjectC(host, index);
  return mzComPtrC(object->getIUnknown());
}
