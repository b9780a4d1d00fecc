// The builder of a part's feature list "ITEMS", and the walk both child-list builders share.
#include "BuildItems.h"

#include "QuilMetaApi/metaObjEnum.h"
#include "proe/ProE3dBuilders.h"

void executeChildNodes(metaReaderC& reader, metaTreePtrT firstChild, void* data) {
  if (!firstChild) return;
  metaObjEnumC children(firstChild);
  do {
    reader.exeNode(children.getCurrent(), data, 0);
  } while (children.next());
}

ProE3dItemsBuilderC::ProE3dItemsBuilderC() : ProE3dBuilderC(mzComStringC("ITEMS")) {}

void ProE3dItemsBuilderC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
  tkTraceResult("execute(reader, node, data)", [&] { executeChildNodes(reader, node, data); });
}
