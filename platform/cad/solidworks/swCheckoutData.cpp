// What the SolidWorks stand-in answers to a native check-out: the open document of a full path,
// configurations by name (made, deleted, their parameters set), the design table (its presence,
// the call before a row, rows, the update that makes each row a configuration), the save to the
// document's own path and a native copy under another, the unsaved-changes flag with the two
// operations around the change test, and dimension values set. The members are listed in
// MEMBERS.md.
//
// The unsaved-changes flag (bag `Unsaved`, not part of the document form) is set by the members of
// this file that change the document and cleared by its save; a document read from its file has
// none.

#include <string>
#include <vector>

#include "cad/automation/autoDocumentFile.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"
#include "swInterfaces.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

void markUnsaved(autoObjectC* document) {
  if (document) document->setProperty("Unsaved", _variant_t(true));
}

std::vector<std::u16string> textsIn(const VARIANT& value) {
  std::vector<std::u16string> texts;
  for (const _variant_t& item : textItems(value)) texts.push_back(text(item));
  return texts;
}

_variant_t textArrayOf(const std::vector<std::u16string>& texts) {
  std::vector<_variant_t> values;
  for (const std::u16string& item : texts) values.emplace_back(item.c_str());
  return cadauto::arrayOf(VT_BSTR, values);
}

// The parameters of the configuration with the names given their values: a name it has gets the
// new value, any other is appended.
void setParameters(autoObjectC& configuration, const std::vector<std::u16string>& names,
                   const std::vector<std::u16string>& values) {
  std::vector<std::u16string> heldNames = textsIn(configuration.property("ParameterNames"));
  std::vector<std::u16string> heldValues = textsIn(configuration.property("ParameterValues"));
  heldValues.resize(heldNames.size());
  for (size_t k = 0; k < names.size(); ++k) {
    const std::u16string value = k < values.size() ? values[k] : std::u16string();
    size_t at = 0;
    while (at < heldNames.size() && heldNames[at] != names[k]) ++at;
    if (at == heldNames.size()) {
      heldNames.push_back(names[k]);
      heldValues.push_back(value);
    } else {
      heldValues[at] = value;
    }
  }
  configuration.setProperty("ParameterNames", textArrayOf(heldNames));
  configuration.setProperty("ParameterValues", textArrayOf(heldValues));
}

// A new configuration of the name at the end of the document's; null for an empty name or one the
// document has.
autoObjectC* newConfiguration(autoObjectC& document, const std::u16string& name) {
  if (name.empty() || configurationNamed(document, name)) return nullptr;
  autoObjectC* made = document.child("configurations")->addItem(configurationItemClass());
  made->setProperty("Name", _variant_t(name.c_str()));
  markUnsaved(&document);
  return made;
}

const autoClassS& designRowsClass() {
  static const autoClassS cls{.name = "SwDesignTableRows"};
  return cls;
}
const autoClassS& designRowClass() {
  static const autoClassS cls{.name = "SwDesignTableRow"};
  return cls;
}

// The design table of a document whose form has DESIGNTABLE (the column names, the first the
// configuration's name). Rows added wait for the update, which makes each row whose first value
// names no configuration a new configuration with the other columns as its parameters.
const autoClassS& designTableClass() {
  const IID& table = ISwDesignTable::iid;
  static const autoClassS cls{
      .name = "SwDesignTable",
      .interfaces = {table},
      .members = cadauto::members(
          // Answers the table itself; the value is kept (bag `Call936`).
          slotMember(table, u"DesignTableCall", {VT_I4}, 1,
                     [](autoCallC& call) {
                       call.object().setProperty("Call936", _variant_t(call.argument(0)));
                       call.setResult(&call.object());
                       return S_OK;
                     }),
          // An array of texts (or of VARIANTs holding them): true; anything else or an empty
          // array: false, nothing added.
          slotMember(table, u"AddRow", {VT_VARIANT}, 1,
                     [](autoCallC& call) {
                       const std::vector<std::u16string> values = textsIn(call.argument(0));
                       if (!values.empty())
                         call.object()
                             .child("rows")
                             ->addItem(designRowClass())
                             ->setProperty("Values", textArrayOf(values));
                       call.setResult(_variant_t(!values.empty()));
                       return S_OK;
                     }),
          slotMember(table, u"UpdateTable", {VT_I4, VT_BOOL}, 2,
                     [](autoCallC& call) {
                       autoObjectC* document = documentOf(&call.object());
                       autoObjectC* rows = call.object().child("rows");
                       const std::vector<std::u16string> columns =
                           document ? textsIn(document->property("DesignTableColumns"))
                                    : std::vector<std::u16string>();
                       for (autoObjectC* row : itemsOf(rows)) {
                         const std::vector<std::u16string> values = textsIn(row->property("Values"));
                         autoObjectC* made = document ? newConfiguration(*document, values[0]) : nullptr;
                         if (!made) continue;
                         std::vector<std::u16string> names, parameters;
                         for (size_t k = 1; k < columns.size() && k < values.size(); ++k) {
                           names.push_back(columns[k]);
                           parameters.push_back(values[k]);
                         }
                         setParameters(*made, names, parameters);
                       }
                       while (rows->count()) (void)rows->removeItem(rows->item(rows->count()));
                       call.setResult(_variant_t(document != nullptr));
                       return S_OK;
                     })),
      .onCreate =
          [](autoObjectC& object) {
            cadauto::attachView<SwDesignTableViewC>(object);
            object.addChild("rows", designRowsClass());
          },
  };
  return cls;
}

bool hasDesignTable(const autoObjectC& document) {
  return document.property("DesignTableColumns").vt != VT_EMPTY;
}

}  // namespace

std::vector<autoFieldS> checkoutDocumentFields() {
  return {
      {.kind = autoFieldS::property, .key = "DESIGNTABLE", .name = "DesignTableColumns", .optional = true}};
}

std::vector<autoMemberS> checkoutDocumentMembers() {
  const IID& doc = ISwModelDoc::iid;
  const auto record = [](const char16_t* method, std::string key, std::vector<VARTYPE> arguments) {
    const size_t count = arguments.size();
    return slotMember(ISwModelDoc::iid, method, std::move(arguments), count, [key, count](autoCallC& call) {
      if (count) call.object().setProperty(key, _variant_t(call.argument(0)));
      return S_OK;
    });
  };
  return cadauto::members(
      slotMember(doc, u"GetConfigurationByName", {VT_BSTR}, 1,
                 [](autoCallC& call) {
                   call.setResult(configurationNamed(call.object(), text(call.argument(0))));
                   return S_OK;
                 }),
      // As the configuration manager's: the null object for an empty name or one the document
      // has; the comment is kept, the alternate name and the options are not.
      slotMember(doc, u"AddConfiguration3", {VT_BSTR, VT_BSTR, VT_BSTR, VT_I4}, 4,
                 [](autoCallC& call) {
                   autoObjectC* made = newConfiguration(call.object(), text(call.argument(0)));
                   if (made) made->setProperty("Comment", _variant_t(text(call.argument(1)).c_str()));
                   call.setResult(made);
                   return S_OK;
                 }),
      // The shown configuration and a name the document lacks are not deleted: false.
      slotMember(doc, u"DeleteConfiguration2", {VT_BSTR}, 1,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   autoObjectC* named = configurationNamed(document, text(call.argument(0)));
                   const bool deleted = named && named != activeConfiguration(document) &&
                                        document.child("configurations")->removeItem(named);
                   if (deleted) markUnsaved(&document);
                   call.setResult(_variant_t(deleted));
                   return S_OK;
                 }),
      slotMember(doc, u"SetConfigurationParams", {VT_BSTR, VT_VARIANT, VT_VARIANT}, 3,
                 [](autoCallC& call) {
                   autoObjectC* configuration = configurationNamed(call.object(), text(call.argument(0)));
                   if (configuration) {
                     setParameters(*configuration, textsIn(call.argument(1)), textsIn(call.argument(2)));
                     markUnsaved(&call.object());
                   }
                   call.setResult(_variant_t(configuration != nullptr));
                   return S_OK;
                 }),
      slotMember(doc, u"GetDesignTable", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   autoObjectC* held = document.child("designTable");
                   if (!held && hasDesignTable(document))
                     held = document.addChild("designTable", designTableClass());
                   call.setResult(hasDesignTable(document) ? held : nullptr);
                   return S_OK;
                 }),
      // Writes the document file at its own path (whole or not at all) and clears the flag; a
      // document without a path or a file that cannot be written: false, errors 1.
      slotMember(doc, u"Save3", {VT_I4, VT_BYREF | VT_I4, VT_BYREF | VT_I4}, 1,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   const std::string path = cadauto::valueText(document.property("Path"));
                   std::string error;
                   const bool saved = !path.empty() && cadauto::saveDocument(document, path, error);
                   if (saved) document.setProperty("Unsaved", _variant_t(false));
                   call.setOut(1, _variant_t(saved ? 0L : 1L));
                   call.setOut(2, _variant_t(0L));
                   call.setResult(_variant_t(saved));
                   return S_OK;
                 }),
      // The document file written at path; the document keeps its own path and flag.
      slotMember(doc, u"SaveAsCopy", {VT_BSTR, VT_I4, VT_I4}, 3,
                 [](autoCallC& call) {
                   const std::string path = cadauto::valueText(call.argument(0));
                   std::string error;
                   call.setResult(
                       _variant_t(!path.empty() && cadauto::saveDocument(call.object(), path, error)));
                   return S_OK;
                 }),
      slotMember(doc, u"GetSaveFlag", {}, 0,
                 [](autoCallC& call) {
                   const _variant_t flag = call.object().property("Unsaved");
                   call.setResult(_variant_t(flag.vt == VT_BOOL && flag.boolVal != VARIANT_FALSE));
                   return S_OK;
                 }),
      record(u"DocumentCall944", "", {}), record(u"DocumentCall945", "Call945", {VT_I4}));
}

autoMemberS designTablePresenceMember() {
  return slotMember(ISwModelDocExtension::iid, u"HasDesignTable", {}, 0, [](autoCallC& call) {
    autoObjectC* document = documentOf(&call.object());
    call.setResult(_variant_t(document && hasDesignTable(*document)));
    return S_OK;
  });
}

// The value (metres or radians) of the dimension; its document gets the flag.
autoMemberS dimensionValueMember() {
  return slotMember(ISwDimension::iid, u"SetSystemValue", {VT_R8, VT_I4, VT_BYREF | VT_I4}, 2,
                    [](autoCallC& call) {
                      call.object().setProperty("Value", _variant_t(call.argument(0)));
                      markUnsaved(documentOf(&call.object()));
                      call.setOut(2, _variant_t(0L));
                      return S_OK;
                    });
}

}  // namespace swstandin
