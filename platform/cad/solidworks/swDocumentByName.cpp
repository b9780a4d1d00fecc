// The application's open document by its name, as a caller that knows only a document's file name
// asks for it.
#include <string>

#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "swInterfaces.h"

namespace swstandin {

using cadauto::autoCallC;
using cadauto::autoObjectC;

namespace {

// The file name of a path: what follows its last "/" or "\".
std::u16string fileNameOf(const std::u16string& path) {
  const size_t cut = path.find_last_of(u"/\\");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

}  // namespace

cadauto::autoMemberS documentByNameMember() {
  return slotMember(ISwApplication::iid, u"GetOpenDocumentByName", {VT_BSTR}, 1, [](autoCallC& call) {
    const std::u16string name = text(call.argument(0));
    autoObjectC* found = nullptr;
    for (autoObjectC* document : itemsOf(call.object().child("documents"))) {
      const std::u16string path = text(document->property("Path"));
      if (!name.empty() && (path == name || fileNameOf(path) == name)) {
        found = document;
        break;
      }
    }
    call.setResult(found);
    return S_OK;
  });
}

}  // namespace swstandin
