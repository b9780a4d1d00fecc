// Attributes in a Solid Edge document's property sets (sePropertyAttributes.h).
#include "solidedge/sePropertyAttributes.h"

#include "QuilCore/loader/mzComLog.h"
#include "solidedge/sePropertySets.h"

namespace selink {

namespace {
// A property value as text: a boolean "1" or "0", a text itself, another value its converted text
// (empty when it does not convert).
mzComStringC propertyText(const VARIANT& value) {
  // A boolean is mapped by hand because VariantChangeType, called without flags, would turn
  // VARIANT_TRUE (-1) into the text "-1" and not "1".
  if (value.vt == VT_BOOL) return mzComStringC(value.boolVal != VARIANT_FALSE ? "1" : "0");
  if (value.vt == VT_BSTR) return mzComStringC(_bstr_t(value.bstrVal));
  // Starts as VT_EMPTY, which VariantChangeType needs in its target, and frees the converted
  // string on every return.
  _variant_t text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return mzComStringC();
  return mzComStringC(_bstr_t(text.bstrVal));
}
}  // namespace

unsigned char SetPropAttr(IDispatch* propertySets, const mzComStringC& setName, const mzComStringC& key,
                          const mzComStringC& value, int overwrite) {
  const mzComTraceScopeC scope("SetPropAttr");
  mzLogMessage(setName);
  mzLogMessage(key);
  mzLogMessage(value);
  // Starts as "nothing written", so each early return and each caught exception reports 1; it
  // becomes 0 only once putValue or add has returned.
  unsigned char result = 1;
  try {
    dispPtrT set;
    const int32_t sets = propertySets::count(propertySets);
    // Items count from 1, and the search ends at the first set whose name matches.
    for (int32_t index = 1; index <= sets && !set; ++index) {
      dispPtrT candidate;
      try {
        candidate = propertySets::item(propertySets, index);
      } catch (const _com_error&) {
        // A set that cannot be fetched is passed over, so it does not end the search for the
        // others.
        continue;
      }
      if (candidate && mzComStringC(propertySets::setName(candidate.get())) == setName) {
        mzLogMessage("Folder Found");
        set = candidate;
      }
    }
    if (!set) return result;
    _variant_t newValue(value.toBSTR());
    if (overwrite) {
      const int32_t count = propertySets::count(set.get());
      for (int32_t index = 1; index <= count; ++index) {
        const dispPtrT property = propertySets::item(set.get(), index);
        if (mzComStringC(propertySets::propertyName(property.get())) != key) continue;
        const _variant_t old = propertySets::value(property.get());
        // The comparison is made on text: a stored number 5 equals "5" and a stored true equals
        // "1", and neither is written again.
        if (propertyText(old) != value) {
          mzLogMessage("overwrite key");
          // The new value is still text here; "1" becomes VARIANT_TRUE. A text that does not
          // convert raises _com_error, so the old value stays and 1 is returned.
          if (old.vt == VT_BOOL) newValue.ChangeType(VT_BOOL);
          propertySets::putValue(property.get(), newValue);
          result = 0;
        }
        // Leaves at the first property with the key, changed or not, so an equal value never falls
        // through to the add below.
        return result;
      }
    }
    // Reached when no property has the key, or with overwrite 0, where the existing keys are not
    // looked at.
    mzLogMessage("add key");
    propertySets::add(set.get(), _variant_t(key.toBSTR()), newValue);
    result = 0;
  } catch (const _com_error&) {
  }
  return result;
}

bool getPropAttr(IDispatch* propertySets, const mzComStringC& setName, const mzComStringC& key,
                 mzComStringC& value) {
  // Unlike SetPropAttr, nothing is caught here: a failing call reaches the caller as _com_error.
  const dispPtrT set = propertySets::item(propertySets, setName.toBSTR());
  for (int32_t index = propertySets::count(set.get()); index >= 1; --index) {
    const dispPtrT property = propertySets::item(set.get(), index);
    if (mzComStringC(propertySets::propertyName(property.get())) != key) continue;
    value = propertyText(propertySets::value(property.get()));
    return true;
  }
  return false;
}

unsigned char writeAttrMapToPropertySets(mDocumentCreationOptionAttrMapC attrMap, IDispatch* propertySets) {
  unsigned char result = 1;
  for (int32_t pair = 0; pair < attrMap.countItems(); ++pair) {
    const auto entry = attrMap.getItem(pair);
    const mzComStringC setName = entry.getKey().get(metaObjectC::ATTRVALUEREF);
    const mExtAttrListC attributes = entry.getValue();
    bool found = true;
    // The list is walked without a count; getItem reports through found when the index is past the
    // last attribute.
    for (int32_t index = 0;; ++index) {
      const mExtAttrBaseC attribute = attributes.getItem(index, found);
      if (!found) break;
      const mzComStringC name = attribute.getName();
      if (name.isEmpty()) continue;
      // One write is enough for 0: results 1, 0, 1 give 0, and a failed attribute does not stop
      // the following ones.
      if (SetPropAttr(propertySets, setName, name, attribute.getValueString(), 1) == 0) result = 0;
    }
  }
  return result;
}

}  // namespace selink
