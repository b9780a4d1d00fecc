/*
 * Writes catalog attributes into SolidWorks documents and manages numbered attribute features in
 * the feature tree. writeMetaAttributes takes three lists from the option map: the default and
 * configuration lists end in writeAttributeValue as custom properties, the summary list goes
 * straight into the summary information. Values already present are not written again, and the 1
 * or 0 handed back lets a caller decide whether a save is needed. The feature functions walk the
 * tree to find the next number for a new attribute instance or to look for an instance holding a
 * given value. They keep no state of their own, so each call reads the document afresh.
 */
#include "solidworks/swAttributes.h"

#include "QuilCore/loader/mzComLog.h"
#include "solidworks/swRecords.h"

namespace {

using swcom::swPtrC;

// The messages of the attribute tools carry the tools' source text, and the line they are
// logged at.
void logAttributeMessage(const mzComStringC& text, mzSourceLocation where = mzSourceLocation::current()) {
  mzLogMessage("..\\..\\libs\\geomcore\\swtools", mzLogLine(where), text.toUtf8().c_str());
}

_bstr_t comText(const mzComStringC& text) { return text.toBSTR(); }

// The names of the configuration's custom properties, in array order.
std::vector<_bstr_t> propertyNames(ISwModelDoc* document, const _bstr_t& configuration) {
  _variant_t names;
  (void)swcom::call(document, &ISwModelDoc::GetCustomPropertyNames, configuration.GetBSTR(), &names);
  std::vector<_bstr_t> found;
  // An empty variant means that there are no properties and is no error; any other answer that is
  // not an array raises a type mismatch.
  if (names.vt == VT_EMPTY) return found;
  if (!(names.vt & VT_ARRAY) || !names.parray) _com_issue_error(DISP_E_TYPEMISMATCH);
  // These starting bounds describe an empty range, and an array without elements likewise has an
  // upper bound below its lower one, so the loop does not run.
  LONG low = 0, high = -1;
  HRESULT status = SafeArrayGetLBound(names.parray, 1, &low);
  if (SUCCEEDED(status)) status = SafeArrayGetUBound(names.parray, 1, &high);
  if (FAILED(status)) _com_issue_error(status);
  for (LONG at = low; at <= high; ++at) {
    if ((names.vt & VT_TYPEMASK) == VT_BSTR) {
      BSTR name = nullptr;
      status = SafeArrayGetElement(names.parray, &at, &name);
      if (FAILED(status)) _com_issue_error(status);
      // SafeArrayGetElement returns a copy that the caller must free. The false makes _bstr_t take
      // over that copy instead of making another.
      found.emplace_back(name, false);
    } else {
      _variant_t element;
      status = SafeArrayGetElement(names.parray, &at, &element);
      if (FAILED(status)) _com_issue_error(status);
      // An element that is not text becomes an empty name instead of an error, so one odd entry
      // does not end the listing. The text itself is copied, because element frees its own at the
      // end of the block.
      found.emplace_back(element.vt == VT_BSTR ? _bstr_t(element.bstrVal) : _bstr_t(u""));
    }
  }
  return found;
}

// The getter is passed as a member pointer, so any text property of a feature can be read this
// way. The returned string is owned by the _bstr_t and freed with it.
_bstr_t featureText(ISwFeature* feature, HRESULT (ISwFeature::*get)(BSTR*)) {
  BSTR text = nullptr;
  (void)swcom::call(feature, get, &text);
  return _bstr_t(text, false);
}

bool isAttributeFeature(ISwFeature* feature) {
  return swcom::sameComString(featureText(feature, &ISwFeature::GetTypeName), _bstr_t(u"Attribute"));
}

// The attribute instance of an "Attribute" feature.
swPtrC<ISwAttribute> instanceOf(ISwFeature* feature) {
  IDispatch* specific = nullptr;
  (void)swcom::call(feature, &ISwFeature::GetSpecificFeature, &specific);
  // Holds the reference from GetSpecificFeature and releases it on return; the attribute interface
  // handed back is kept by its own pointer.
  const swPtrC<IDispatch> held(specific);
  return swcom::queryAs<ISwAttribute>(held.get());
}

mzComStringC instanceName(ISwAttribute* instance) {
  BSTR name = nullptr;
  (void)swcom::call(instance, &ISwAttribute::GetName, &name);
  return mzComStringC(_bstr_t(name, false));
}

}  // namespace

// Sets one custom property and returns 1 when it wrote, 0 when there was nothing to do. A property
// of that name is looked for first, and a new one is added only when the search finds none.
int32_t writeAttributeValue(ISwModelDoc* document, const mzComStringC& name, const mzComStringC& value,
                            int32_t type, int32_t overwrite, int32_t activeConfiguration) {
  return mzComTraceOperation("writeAttributeValue", [&]() -> int32_t {
    logAttributeMessage(mzComStringC("Attributename:  ") + name);
    logAttributeMessage(mzComStringC("Attributevalue: ") + value);
    ISwConfiguration* active = nullptr;
    (void)swcom::call(document, &ISwModelDoc::GetActiveConfiguration, &active);
    const swPtrC<ISwConfiguration> configuration(active);
    _bstr_t configurationName(u"");
    if (activeConfiguration) {
      BSTR held = nullptr;
      (void)swcom::call(configuration, &ISwConfiguration::GetName, &held);
      configurationName = _bstr_t(held, false);
      logAttributeMessage(mzComStringC("Configname: ") + mzComStringC(configurationName));
    }
    // An empty value writes nothing, so this function cannot be used to clear a property. The
    // check comes after the configuration was queried, so a failure there is raised even for an
    // empty value.
    if (name.isEmpty() || value.isEmpty()) return 0;
    const _bstr_t propertyName = comText(name);
    const _bstr_t newValue = comText(value);
    for (const _bstr_t& existing : propertyNames(document, configurationName)) {
      if (!swcom::sameComString(existing, propertyName)) continue;
      BSTR current = nullptr;
      (void)swcom::call(document, &ISwModelDoc::GetCustomPropertyValue, configurationName.GetBSTR(),
                        propertyName.GetBSTR(), &current);
      // With "steel" in the document, a new "steel" gives 0 whatever overwrite says; "brass"
      // replaces it and gives 1 with overwrite set, and is dropped with 0 without it.
      if (swcom::sameComString(_bstr_t(current, false), newValue) || !overwrite) return 0;
      // The type argument plays no part here: it is used only when a property is created, and this
      // call passes just the new text.
      logAttributeMessage(mzComStringC("Overwrite existing attribute"));
      (void)swcom::call(document, &ISwModelDoc::SetCustomPropertyValue, configurationName.GetBSTR(),
                        propertyName.GetBSTR(), newValue.GetBSTR());
      return 1;
    }
    logAttributeMessage(mzComStringC("Create new attribute"));
    LONG added = 0;
    (void)swcom::call(document, &ISwModelDoc::AddCustomProperty, configurationName.GetBSTR(),
                      propertyName.GetBSTR(), static_cast<LONG>(type), newValue.GetBSTR(), &added);
    return 1;
  });
}

int32_t addAttributes(ISwModelDoc* document, const mExtAttrListC& attributes) {
  return mzComTraceOperation("addAttributes", [&]() -> int32_t {
    int32_t written = 0;
    // An invalid list counts as empty, so a missing list is no error.
    const int32_t count = attributes.isValidObj() ? attributes.countItems() : 0;
    for (int32_t k = 0; k < count; ++k) {
      bool found = false;
      const mExtAttrBaseC attribute = attributes.getItem(k, found);
      mzComStringC name, value;
      // The class of the attribute decides how its value is read. One of none of the three classes
      // leaves name and value empty, and writeAttributeValue then returns 0 for it.
      int32_t type = swPropertyTypeText;
      if (attribute.isValidClass(mzComStringC(mExtAttrStrC::classKey))) {
        name = attribute.getName();
        value = mExtAttrStrC(attribute.getThis(), false).getValue();
      } else if (attribute.isValidClass(mzComStringC(mExtAttrValC::classKey))) {
        name = attribute.getName();
        // Numbers are passed on as text too, written with "." as the decimal sign; only the type
        // marks the property as a number.
        value = mzComStringC::number(mExtAttrValC(attribute.getThis(), false).getValue(), '.', 14);
        type = swPropertyTypeNumber;
      } else if (attribute.isValidClass(mzComStringC(mExtAttrVarC::classKey))) {
        name = attribute.getName();
        value = mExtAttrVarC(attribute.getThis(), false).getValue();
      }
      if (writeAttributeValue(document, name, value, type, 1, 0) == 1) written = 1;
    }
    return written;
  });
}

int32_t writeMetaAttributes(ISwModelDoc* document, const mDocumentCreationOptionSettingC& setting) {
  return writeMetaAttributes(document, setting.getAttrMap());
}

// Handles the lists independently of each other: a missing one is passed over, and a change in any
// of them makes the result 1.
int32_t writeMetaAttributes(ISwModelDoc* document, const mDocumentCreationOptionAttrMapC& map) {
  int32_t result = addAttributes(document, swcom::attributeListForKey(map, mzComStringC("DEFAULTATTR")));

  const mExtAttrListC summary = swcom::attributeListForKey(map, mzComStringC("SUMMARYATTR"));
  for (int32_t k = 0; summary.isValidObj() && k < summary.countItems(); ++k) {
    bool found = false;
    const mExtAttrBaseC attribute = summary.getItem(k, found);
    const mzComStringC name = attribute.getName();
    bool isNumber = false;
    // The attribute name serves as the number of the summary field: "4" addresses field 4, while
    // "Author" is logged and skipped.
    const int32_t field = name.toInt(&isNumber);
    // A name that is no field number would write field 0.
    if (!isNumber) {
      logAttributeMessage(mzComStringC("Summary attribute skipped, its name is no field number: ") + name);
      continue;
    }
    const _bstr_t text = comText(attribute.getValueString());
    BSTR current = nullptr;
    (void)swcom::call(document, &ISwModelDoc::GetSummaryInfo, static_cast<LONG>(field), &current);
    // Only an equal text is passed over. Unlike in writeAttributeValue, an empty text is written
    // when the field holds something else, which clears the field.
    if (swcom::sameComString(_bstr_t(current, false), text)) continue;
    (void)swcom::call(document, &ISwModelDoc::SetSummaryInfo, static_cast<LONG>(field), text.GetBSTR());
    result = 1;
  }

  const mExtAttrListC configuration = swcom::attributeListForKey(map, mzComStringC("CONFIGATTR"));
  const int32_t count = configuration.isValidObj() ? configuration.countItems() : 0;
  for (int32_t k = 0; k < count; ++k) {
    bool found = false;
    const mExtAttrBaseC attribute = configuration.getItem(k, found);
    // All values of this list are stored as text, numbers included. The last 1 directs them to the
    // active configuration, where addAttributes passes 0.
    if (writeAttributeValue(document, attribute.getName(), attribute.getValueString(), swPropertyTypeText, 1,
                            1))
      result = 1;
  }
  return result;
}

// Works out the next number from the attribute instances below the feature, at any depth; the
// feature itself is not tested. No match gives 0.
int32_t countAttributeNumbers(ISwFeature* feature, const mzComStringC& prefix) {
  int32_t next = 0;
  ISwFeature* first = nullptr;
  (void)swcom::call(feature, &ISwFeature::GetFirstSubFeature, &first);
  for (swPtrC<ISwFeature> sub(first); sub;) {
    next += countAttributeNumbers(sub.get(), prefix);
    if (isAttributeFeature(sub.get())) {
      const mzComStringC name = instanceName(instanceOf(sub.get()).get());
      if (name.indexOf(prefix, 0, mzComStringC::caseSensitive) >= 0) {
        // The digits are what remains after cutting the prefix length off the front: "Q_7" with
        // the prefix "Q_" gives 7.
        const int32_t number = name.right(name.length() - prefix.length()).toInt();
        // Keeps next above each number met at this level. For Q_0, Q_3 and Q_1 in this order it
        // goes 1, 4, 5, so the result is beyond the highest number but not always the next one,
        // and gaps are not filled.
        next = number < next ? next + 1 : number + 1;
      }
    }
    ISwFeature* following = nullptr;
    (void)swcom::call(sub, &ISwFeature::GetNextSubFeature, &following);
    sub = swPtrC<ISwFeature>(following);
  }
  return next;
}

int32_t nextAttributeNumber(ISwModelDoc* document, const mzComStringC& prefix) {
  int32_t next = 0;
  ISwFeature* first = nullptr;
  (void)swcom::call(document, &ISwModelDoc::FirstFeature, &first);
  for (swPtrC<ISwFeature> feature(first); feature;) {
    const int32_t counted = countAttributeNumbers(feature.get(), prefix);
    // A feature without matching attributes counts 0 and leaves next as it was. When no feature
    // has any, the answer is 0 and numbering starts there.
    if (counted != 0) next = counted;
    ISwFeature* following = nullptr;
    (void)swcom::call(feature, &ISwFeature::GetNextFeature, &following);
    feature = swPtrC<ISwFeature>(following);
  }
  return next;
}

int32_t nextAttributeNumberOfComponent(ISwComponent* component, const mzComStringC& prefix) {
  ISwModelDoc* shown = nullptr;
  (void)swcom::call(component, &ISwComponent::GetModelDoc, &shown);
  const swPtrC<ISwModelDoc> document(shown);
  LONG type = 0;
  (void)swcom::call(document, &ISwModelDoc::GetType, &type);
  // Type 2 is an assembly. Such a component answers 0 without a walk through its features.
  return type == 2 ? 0 : nextAttributeNumber(document.get(), prefix);
}

swPtrC<ISwAttribute> createNumberedAttribute(ISwAttributeDef* definition, ISwModelDoc* owner,
                                             IDispatch* entity, const mzComStringC& prefix, int32_t options) {
  // The underscore belongs to the searched prefix, so "Bolt" does not pick up "Bolts_3". With 4 as
  // the next number the new instance is called "Bolt_4".
  const mzComStringC searched = prefix + mzComStringC("_");
  const mzComStringC name = searched + mzComStringC::number(nextAttributeNumber(owner, searched));
  ISwAttribute* made = nullptr;
  (void)swcom::call(definition, &ISwAttributeDef::CreateInstance, owner, entity, comText(name).GetBSTR(),
                    static_cast<LONG>(options), &made);
  // Takes over the reference from CreateInstance; the pointer is empty when no instance came back.
  return swPtrC<ISwAttribute>(made);
}

// Here name has two roles: the instance name has to begin with it, and it is also the name of the
// parameter whose text is compared. The first match ends the walk with 1. Only the features of the
// top level are visited, not their sub-features.
int32_t attributeHasValue(ISwModelDoc* document, const mzComStringC& name, const mzComStringC& value) {
  ISwFeature* first = nullptr;
  (void)swcom::call(document, &ISwModelDoc::FirstFeature, &first);
  const _bstr_t parameterName = comText(name);
  const _bstr_t expected = comText(value);
  for (swPtrC<ISwFeature> feature(first); feature;) {
    if (isAttributeFeature(feature.get())) {
      const swPtrC<ISwAttribute> instance = instanceOf(feature.get());
      // Position 0 means "begins with", so "Bolt" also accepts the numbered instance "Bolt_4".
      if (instanceName(instance.get()).indexOf(name, 0, mzComStringC::caseSensitive) == 0) {
        ISwParameter* held = nullptr;
        (void)swcom::call(instance, &ISwAttribute::GetParameter, parameterName.GetBSTR(), &held);
        const swPtrC<ISwParameter> parameter(held);
        BSTR text = nullptr;
        (void)swcom::call(parameter, &ISwParameter::GetStringValue, &text);
        if (swcom::sameComString(_bstr_t(text, false), expected)) return 1;
      }
    }
    ISwFeature* following = nullptr;
    (void)swcom::call(feature, &ISwFeature::GetNextFeature, &following);
    // The successor was fetched while the current feature was still held; this assignment then
    // releases the old one.
    feature = swPtrC<ISwFeature>(following);
  }
  return 0;
}
