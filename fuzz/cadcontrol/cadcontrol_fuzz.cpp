// Any text: the control reader and the document reader of the CAD stand-ins' core answer true or
// a message, never both; a document they read saves to a text that reads and saves again to the
// same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoDocumentFile.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"
#include "metaTreeStore.h"

namespace {

// Aborts instead of using assert, so a broken rule ends the run as a crash even in a build with
// NDEBUG.
void check(bool ok) {
  if (!ok) std::abort();
}

// The function-local static is built on the first call and keeps its address until exit, which
// documentClass needs because its schema stores &itemClass().
const cadauto::autoClassS& itemClass() {
  static const cadauto::autoClassS cls = [] {
    cadauto::autoClassS c;
    c.name = "Item";
    c.schema = {"ITEM", {{cadauto::autoFieldS::property, "NAME", "Name"}}};
    return c;
  }();
  return cls;
}

const cadauto::autoClassS& documentClass() {
  static const cadauto::autoClassS cls = [] {
    cadauto::autoClassS c;
    c.name = "Document";
    // The children are added under the same names, "items" and "spares", that the two collection
    // fields of the schema below give.
    c.onCreate = [](cadauto::autoObjectC& document) {
      document.addChild("items", itemClass());
      document.addChild("spares", itemClass());
    };
    c.schema = {"DOC",
                {{cadauto::autoFieldS::property, "VALUE", "Value"},
                 {cadauto::autoFieldS::path, "FILE", "File"},
                 {cadauto::autoFieldS::collection, "ITEMS", "items", &itemClass()},
                 {cadauto::autoFieldS::property, "MARKS", "Marks", nullptr, true},
                 {cadauto::autoFieldS::collection, "SPARES", "spares", &itemClass(), true}}};
    return c;
  }();
  return cls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IMetaTreeApi& store = metastore::metaTreeStore();
  metaTreePtrT first = nullptr;
  // Text the store cannot parse is an ordinary input, not a failure, so the run ends before either
  // reader is called.
  if (store.parseString(std::string_view(reinterpret_cast<const char*>(data), size), &first) != 0 || !first)
    return 0;
  auto control = cadauto::autoControlC::create({"fuzz", "", nullptr, nullptr});
  control->setStore(&store);
  control->setRoot("/documents");
  std::string error;
  const bool read = control->readControlTree(first, "/control", error);
  // Holds for true with an empty message and for false with a message; the two mixed cases abort.
  check(read == error.empty());

  // A refused control leaves its message here, and without the clear a document that then opens
  // would fail the check below.
  error.clear();
  cadauto::autoRefC document = cadauto::autoObjectC::create(control, documentClass(), "doc1");
  const bool opened = cadauto::readDocumentTree(*document, first, error);
  check(opened == error.empty());
  if (opened) {
    // The input may be laid out differently from a saved text, so the first save is compared with
    // the second, not with the input.
    std::string once, twice;
    metaTreePtrT saved = cadauto::documentTree(*document, error);
    check(saved && store.writeString(saved, &once, 1, 1) == 0);
    (void)store.releaseNode(saved);
    metaTreePtrT again = nullptr;
    check(store.parseString(once, &again) == 0 && again);
    // A second object takes the saved text, so nothing held by the first document can hide a value
    // lost in saving.
    cadauto::autoRefC reopened = cadauto::autoObjectC::create(control, documentClass(), "doc2");
    check(cadauto::readDocumentTree(*reopened, again, error));
    (void)store.releaseNode(again);
    saved = cadauto::documentTree(*reopened, error);
    check(saved && store.writeString(saved, &twice, 1, 1) == 0);
    (void)store.releaseNode(saved);
    check(once == twice);
  }
  cadauto::releaseChain(store, first);
  return 0;
}
