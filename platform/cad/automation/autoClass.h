// Class descriptions of the CAD stand-ins' automation objects: plain data a stand-in declares once
// per class (name, interfaces, "Type", members, collection and document schema) and from which
// autoObjectC makes its objects. A description is complete before its first object is made and
// outlives every object made from it.
//
// A stand-in declares a class in one place, as its class table row, with designated initializers:
//   const autoClassS& refAxisClass() {
//     static const autoClassS cls{
//         .name = "RefAxis",
//         .members = cadauto::members(cadauto::bagProperty(1, u"Name", "Name", VT_BSTR, true),
//                                     autoMemberS{2, u"Reverse", autoKindE::method, {}, 0, reverse}),
//         .schema = {"REFAXIS", {{autoFieldS::property, "NAME", "Name"}}},
//     };
//     return cls;
//   }
//
// Members are reached through IDispatch by dispatch id or by name (any case). A member's key is
// its dispatch id and call kind; a member of an early-bound interface also carries its
// (interface, vtable slot) key, so that a stand-in called through such interfaces keys the same
// descriptions by slot.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/comutil.h"

namespace cadauto {

class autoCallC;
class autoObjectC;

// The call kind a member takes.
enum class autoKindE : WORD {
  method = DISPATCH_METHOD,
  get = DISPATCH_PROPERTYGET,
  put = DISPATCH_PROPERTYPUT,
};

// What a member does once the core has checked and coerced its arguments (autoCallC). Runs under
// the stand-in's lock. Answers the call's status; S_FALSE is success.
using autoHandlerT = std::function<HRESULT(autoCallC& call)>;

struct autoMemberS {
  DISPID id = 0;
  std::u16string name;
  autoKindE kind = autoKindE::method;
  // The declared arguments in order, each a VARTYPE; VT_BYREF marks a by-reference argument,
  // whose caller's VARIANT must have exactly that type (VT_BYREF | VT_ARRAY | VT_R8: an array of
  // doubles the member fills). A by-value argument is coerced as VariantChangeType does;
  // VT_VARIANT takes any value as it is. For a put the value is the last argument.
  std::vector<VARTYPE> arguments;
  // The first `required` arguments must be given; the rest are optional and arrive missing when
  // left out (a put's value is always required).
  size_t required = 0;
  autoHandlerT handler{};
  // By-value arguments taken only of exactly their declared type (read through a reference, and
  // VT_VARIANT any): another fails with DISP_E_TYPEMISMATCH, as for one that does not convert.
  bool exact = false;
  // Its text arguments are journaled as "***" (credentials), whatever they hold.
  bool secret = false;
  // The early-bound key: the interface that declares the member and its vtable slot there. None
  // for a member reached through IDispatch only.
  struct slotS {
    IID interfaceId;
    int32_t slot;
  };
  std::optional<slotS> slot{};
};

// The member rows of a class in their order: each argument one member (autoMemberS) or a group of
// them (such as bagProperty answers).
inline void appendMembers(std::vector<autoMemberS>& rows, autoMemberS member) {
  rows.push_back(std::move(member));
}
inline void appendMembers(std::vector<autoMemberS>& rows, std::vector<autoMemberS> group) {
  for (autoMemberS& member : group) rows.push_back(std::move(member));
}
template <class... Rows>
std::vector<autoMemberS> members(Rows&&... rows) {
  std::vector<autoMemberS> all;
  (appendMembers(all, std::forward<Rows>(rows)), ...);
  return all;
}

// A property kept in the object's property bag under key: a get (answers the stored value, empty
// when none is stored) and, unless readOnly, a put of a value of the type (stored coerced).
std::vector<autoMemberS> bagProperty(DISPID id, std::u16string name, std::string key, VARTYPE type,
                                     bool readOnly = false);

// A get answering the object's child of that name (the same object at every call).
autoMemberS childGetter(DISPID id, std::u16string name, std::string child);
// A method that does nothing but count its calls in the bag property key (a VT_I4 from 1); its
// arguments are all required.
autoMemberS countedOperation(DISPID id, std::u16string name, std::vector<VARTYPE> arguments, std::string key);

// The members an object of the class has as a collection: "Count" (get) and "Item" (a method with
// one VT_VARIANT argument, 1-based; by name when byName and the argument is a text, compared with
// the items' "Name" property without regard to case). Item(0) or past the end: DISP_E_BADINDEX.
struct autoCollectionS {
  DISPID countId = 0;
  DISPID itemId = 0;
  bool byName = false;
  // A text no item is named by is looked up again as the name this answers for it, when it
  // answers one (null: no other names).
  std::u16string (*otherName)(std::u16string_view text) = nullptr;
};

// One field of a class's document form, in the order the file holds them.
struct autoFieldS {
  enum kindE {
    property,    // the bag property `name`, one value
    path,        // the bag property `name`, a file path: written relative to the control's root
                 // when it lies below it, read back below the root
    collection,  // the items of the child `name` (empty: of the object itself), each in its
                 // item class's form (itemClass)
  };
  kindE kind = property;
  // The element key in the file.
  std::string key;
  std::string name;
  const struct autoClassS* itemClass = nullptr;
  // Written only when it holds something (a value that is not empty, a collection with items);
  // a file may leave it out.
  bool optional = false;
};

struct autoSchemaS {
  // The element that holds an object of the class; empty: the class has no document form.
  std::string key;
  std::vector<autoFieldS> fields;
};

struct autoClassS {
  std::string name{};
  // The interfaces QueryInterface answers besides IUnknown and IDispatch; the first is the type
  // GUID that GetTypeInfo(0) answers. None: the object has no type information.
  std::vector<IID> interfaces{};
  // "Type": the initial value of the bag property "Type", read by the get member typeId
  // (named "Type").
  struct typeS {
    long value;
    DISPID id;
  };
  std::optional<typeS> type{};
  std::vector<autoMemberS> members{};
  std::optional<autoCollectionS> collection{};
  // Run once for each new object before it is handed out, to add its fixed children.
  std::function<void(autoObjectC& object)> onCreate{};
  autoSchemaS schema{};

  // Appends members (such as those of bagProperty).
  autoClassS& add(std::vector<autoMemberS> more);
  autoClassS& add(autoMemberS member);
};

}  // namespace cadauto
