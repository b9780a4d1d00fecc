/*
 * Fills an empty option page node with its one folder option when first viewed.
 */
#include "mNXOptionsAttr.h"

#include "QuilCadComm/userMessages.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceOpt.h"

mNXOptionsAttrC::mNXOptionsAttrC(metaTreePtrT node, bool owns) : metaViewT(node, owns) {
  // The ID marks a filled page, so viewing it again adds no second option.
  if (!isValidObj() || hasId()) return;
  setId(pageId);
  setDesc("NX");
  setPriority(0);
  const mDllIfaceOptItemC item = addOption(dependPathOption);
  mzComStringC text;
  QuilCadComm::translateModuleText(text, dependPathText);
  item.setDesc(text);
  item.setTyp("dir");
  item.setGroup(mDllIfaceOptGroupC().getId());
}
