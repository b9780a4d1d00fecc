// Small forms the Inventor stand-in's assembly and family objects share: the stand-in's object
// behind an argument, the document an object lies in, classes of nothing but members, and getters
// of found objects.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoControl.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"

namespace invstandin::objects {

inline std::string text(const VARIANT& value) { return cadauto::valueText(value); }

// The stand-in's object a value holds (also by reference), or null.
inline cadauto::autoObjectC* objectIn(cadauto::autoObjectC& caller, const VARIANT& value) {
  _variant_t held;
  if (FAILED(cadauto::copyDereferenced(&held, value)) || held.vt != VT_DISPATCH || !held.pdispVal)
    return nullptr;
  return cadauto::autoObjectC::fromDispatch({std::shared_ptr<cadauto::autoControlC>{}, &caller.control()},
                                            held.pdispVal);
}

// The document an object lies in (itself for a document), or null.
inline cadauto::autoObjectC* documentOf(cadauto::autoObjectC* object) {
  for (; object; object = object->parent())
    if (object->cls().type) return object;
  return nullptr;
}

// A class with nothing but its name and members; a collection (Count, Item by position or name).
inline cadauto::autoClassS plain(const char* name, std::vector<cadauto::autoMemberS> members = {},
                                 bool collection = false) {
  cadauto::autoClassS cls;
  cls.name = name;
  cls.members = std::move(members);
  if (collection) cls.collection = cadauto::autoCollectionS{0x7f000006, 0, true};
  return cls;
}

// A get answering the object found (null: the null object).
inline cadauto::autoMemberS getter(DISPID id, std::u16string name,
                                   std::function<cadauto::autoObjectC*(cadauto::autoObjectC&)> find) {
  return {id, std::move(name), cadauto::autoKindE::get, {}, 0, [find](cadauto::autoCallC& call) {
            call.setResult(find(call.object()));
            return S_OK;
          }};
}

// A get answering the document's child of that name.
inline cadauto::autoMemberS documentChild(DISPID id, std::u16string name, std::string child) {
  return getter(id, std::move(name), [child](cadauto::autoObjectC& object) {
    cadauto::autoObjectC* document = documentOf(&object);
    return document ? document->child(child) : nullptr;
  });
}

}  // namespace invstandin::objects
