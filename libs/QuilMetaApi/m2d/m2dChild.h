// Internal helper of the 2D views: a borrowing view of a child element, found or appended.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"

// The child element key of view as a View (appended, empty, when missing; no node without one).
template <class View>
View m2dChild(const metaObjectVirtualDataBaseC& view, const char* key) {
  return View(view.getSafeAttr(mzComStringC(key)), false);
}

// The child element named with View's class key.
template <class View>
View m2dChild(const metaObjectVirtualDataBaseC& view) {
  return metaChildView<View>(view);
}
