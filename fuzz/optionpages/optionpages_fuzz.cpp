// Any text as the option pages of a conversion or of a plug-in's description (a TRANSFEROPTPAGES
// list) and as its section entries (SECTION elements with their ENTRY elements): the list
// operations the host and the plug-ins apply (find, merge, take and apply values, add what is
// missing) between the text's list and a second copy of it, and the entry lookups. No crash; a
// page that was added is found by its ID afterwards; the lists still write to text that reads
// back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../fuzzTree.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mIni.h"

using fuzztree::check;
using fuzztree::checkRoundTrip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const metaObjectC given = fuzztree::treeOf(data, size);
  if (!given.isValidObj()) return 0;
  const metaObjectC described = fuzztree::treeOf(data, size);
  check(described.isValidObj());
  const mDllIfaceOptionPageListBaseC pages(given.getThis(), false);
  const mDllIfaceOptionPageListBaseC description(described.getThis(), false);

  // The pages and their options as the plug-ins read them.
  for (int32_t k = 0; k < 32; ++k) {
    bool found = false;
    const mDllIfaceOptionPageC page = pages.getItem(k, found);
    if (!found) break;
    const mzComStringC id = page.getId();
    check(pages.findPage(id).isValidObj() == pages.hasPage(id));
    const mDllIfaceOptItemListC items = page.getOptItems();
    for (int32_t n = 0; n < items.countItems() && n < 32; ++n) {
      const mDllIfaceOptItemC item = items.getItem(n);
      const mzComStringC name = item.getId();
      (void)item.isTextType();
      if (item.hasValue()) {
        (void)item.getValue();
        (void)item.getTextValue();
      }
      (void)page.getOption(name).hasValue();
    }
    (void)description.takeValuesFrom(page);
  }
  // The host's and the plug-ins' list operations, both ways.
  (void)description.applyValuesToAll(pages);
  (void)description.mergePages(pages);
  (void)pages.addPagesIfMissing(description);
  for (int32_t k = 0; k < 32; ++k) {
    bool found = false;
    const mDllIfaceOptionPageC page = description.getItem(k, found);
    if (!found) break;
    const mzComStringC id = page.getId();
    if (!id.isEmpty()) check(pages.hasPage(id));
  }
  checkRoundTrip(given);
  checkRoundTrip(described);

  // Section entries.
  const mIniSectionsC sections(given.getThis(), false);
  const mIniEntriesC entries(given.getThis(), false);
  for (int32_t k = 0; k < entries.countItems() && k < 32; ++k) {
    const mIniEntryC entry = entries.getItem(k);
    const mzComStringC key = entry.getKey();
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    (void)entries.getEntryText(key, state);
    check(state == metaObjectVirtualDataBaseC::attrFound);
    (void)entries.getEntryTextDef(key, mzComStringC("default"));
  }
  for (int32_t k = 0; k < sections.countItems() && k < 32; ++k) {
    const mIniSectionC section = sections.getItem(k);
    check(sections.getSection(section.getName()).isValidObj());
  }
  return 0;
}
