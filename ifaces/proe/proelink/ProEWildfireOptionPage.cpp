/*
 * Fills a new option page node in its constructor; the values live in the node, so GetMeta3dV2Caps
 * can drop the temporary view at once.
 */
#include "ProEWildfireOptionPage.h"

#include "ProEWildfirePlugin.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceOpt.h"

ProEWildfireOptionPage::ProEWildfireOptionPage(metaTreePtrT node, bool owns) : metaViewT(node, owns) {
  if (!isValidObj() || hasId()) return;
  // Marks the node as filled: a later view of it returns at the check above and adds no second
  // option.
  setId(pageId);
  setDesc("Pro/ENGINEER Wildfire");
  setPriority(0);
  const mDllIfaceOptItemC item = addOption(exeDirOption);
  item.setDesc(
      mzComStringC::translate(mzComStringC(exeDirText), mzComStringC(ProEWildfirePlugin::moduleName)));
  item.setTyp("dir");
  item.setGroup(mDllIfaceOptGroupC().getId());
  getOption(exeDirOption).setFnrq(1.0);
}
