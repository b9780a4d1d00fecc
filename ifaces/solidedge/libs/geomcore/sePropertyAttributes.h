// Attributes kept in a Solid Edge document's property sets: one value written or read by set name
// and key, and a map of neutral attributes written set by set.
#pragma once

#include <utility>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "solidedge/seLink.h"

namespace selink {

// Writes the value under key into the property set of that name: with overwrite a property of
// the key is changed when its text differs (a boolean stays a boolean), else a property is added.
// 0 when a value was written, 1 when nothing was (no such set, an equal value, a failing call).
unsigned char SetPropAttr(IDispatch* propertySets, const mzComStringC& setName, const mzComStringC& key,
                          const mzComStringC& value, int overwrite);
// The text of the last property of the set with the key; false when there is none.
bool getPropAttr(IDispatch* propertySets, const mzComStringC& setName, const mzComStringC& key,
                 mzComStringC& value);
// Every named attribute of the map, under its pair's key as set name, through SetPropAttr with
// overwrite; 0 when one was written, else 1.
unsigned char writeAttrMapToPropertySets(mDocumentCreationOptionAttrMapC attrMap, IDispatch* propertySets);
inline unsigned char applyAttrMapToPropertySets(mDocumentCreationOptionAttrMapC attrMap,
                                                IDispatch* propertySets) {
  return writeAttrMapToPropertySets(std::move(attrMap), propertySets);
}

}  // namespace selink
