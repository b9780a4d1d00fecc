// The SolidWorks link's attributes: the catalog's extended attributes written as custom
// properties of a document or of its active configuration, the creation options' attribute map
// written into a document (custom properties, summary information, configuration properties), and
// the numbered names of SolidWorks attribute instances.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "solidworks/swtools.h"

// Property types of custom properties.
enum : int32_t { swPropertyTypeNumber = 3, swPropertyTypeText = 30 };

// The property of the name on the document (the configuration name "") or, with
// activeConfiguration set, on the document's active configuration: made with the type and value
// when the configuration has no property of that name (exactly), set to the value when it has one
// of another value and overwrite is set. 1 when it made or set the property, else 0; an empty name
// or value writes nothing. Logs the name, the value, the configuration's name (with
// activeConfiguration) and what it does.
int32_t writeAttributeValue(ISwModelDoc* document, const mzComStringC& name, const mzComStringC& value,
                            int32_t type, int32_t overwrite, int32_t activeConfiguration);
// Each attribute of the list as a property of the document, existing values overwritten:
// "EXTATTRSTR" and "EXTATTRVAR" as text (type 30), "EXTATTRVAL" as its number's text (type 3);
// attributes of any other class write nothing. 1 when one of them was written, else 0.
int32_t addAttributes(ISwModelDoc* document, const mExtAttrListC& attributes);
// The attribute map of the creation-option setting into the document: "DEFAULTATTR" through
// addAttributes, "SUMMARYATTR" into the summary information (the attribute's name is the field
// number; a name that is no integer is skipped with a log message), "CONFIGATTR" as text
// properties of the active configuration (overwritten). The result of addAttributes, or 1 when a
// summary field or configuration property was written.
int32_t writeMetaAttributes(ISwModelDoc* document, const mDocumentCreationOptionSettingC& setting);
// The same with the attribute map of the document's creation options.
int32_t writeMetaAttributes(ISwModelDoc* document, const mDocumentCreationOptionAttrMapC& map);

// Attribute instances are named prefix, "_", number. The next number for the prefix over the
// feature's "Attribute" sub-features (recursively), over every feature of the document, and over
// the document a component shows (0 when that is an assembly).
int32_t countAttributeNumbers(ISwFeature* feature, const mzComStringC& prefix);
int32_t nextAttributeNumber(ISwModelDoc* document, const mzComStringC& prefix);
int32_t nextAttributeNumberOfComponent(ISwComponent* component, const mzComStringC& prefix);
// An instance of the definition on the owner entity of the owner document, named prefix, "_" and
// nextAttributeNumber(owner, prefix + "_"); the instance (null when the definition makes none).
swcom::swPtrC<ISwAttribute> createNumberedAttribute(ISwAttributeDef* definition, ISwModelDoc* owner,
                                                    IDispatch* entity, const mzComStringC& prefix,
                                                    int32_t options);
// 1 when an "Attribute" feature of the document has an instance whose name begins with the name
// and a parameter of that name whose text is the value (exactly), else 0.
int32_t attributeHasValue(ISwModelDoc* document, const mzComStringC& name, const mzComStringC& value);
