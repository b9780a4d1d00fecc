// Arguments and object references as a stand-in's documents keep them (autoKept.h).

#include "cad/automation/autoKept.h"

#include <algorithm>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoValue.h"

namespace cadauto {

// Works on a dereferenced copy, so the caller's array is only read. A failing element ends the
// walk with false, and the elements copied before it stay in the list.
bool arrayElements(const VARIANT& given, std::vector<_variant_t>& elements) {
  _variant_t value;
  if (FAILED(copyDereferenced(&value, given)) || !(value.vt & VT_ARRAY) || !value.parray) return false;
  SAFEARRAY* array = value.parray;
  const VARTYPE type = value.vt & VT_TYPEMASK;
  // These defaults make the loop run zero times if a bound can't be read.
  LONG low = 0, high = -1;
  (void)SafeArrayGetLBound(array, 1, &low);
  (void)SafeArrayGetUBound(array, 1, &high);
  for (LONG k = low; k <= high; ++k) {
    _variant_t element;
    if (type == VT_VARIANT) {
      if (FAILED(SafeArrayGetElement(array, &k, &element))) return false;
    } else {
      VARIANT held;
      VariantInit(&held);
      // Elements narrower than eight bytes fill only part of the union, so the rest is zeroed
      // first.
      held.llVal = 0;
      // The element's copy (a new text, one more reference) goes to the variant.
      if (FAILED(SafeArrayGetElement(array, &k, &held.llVal))) return false;
      held.vt = type;
      element.Attach(held);
    }
    elements.push_back(std::move(element));
  }
  return true;
}

namespace {

// The object's journal name below the document's, or its whole journal name when it lies
// elsewhere; "" for an object of no stand-in.
std::string placeOf(autoObjectC& document, IUnknown* object) {
  // The shared pointer has no owner: it lends the control for this one call and neither counts nor
  // frees it.
  const autoObjectC* known = autoObjectC::fromDispatch(
      std::shared_ptr<autoControlC>(std::shared_ptr<autoControlC>{}, &document.control()), object);
  if (!known) return {};
  // The closing dot keeps "docs.1" from matching an object below "docs.10".
  const std::string prefix = document.name() + ".";
  const std::string& name = known->name();
  return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

}  // namespace

_variant_t keptValue(autoObjectC& document, const VARIANT& given) {
  _variant_t value;
  if (FAILED(copyDereferenced(&value, given))) return _variant_t();
  const VARTYPE type = value.vt & VT_TYPEMASK;
  if (value.vt & VT_ARRAY) {
    // Arrays of other element types can hold no objects and are kept whole.
    if (type != VT_VARIANT && type != VT_DISPATCH && type != VT_UNKNOWN) return value;
    std::vector<_variant_t> elements, kept;
    (void)arrayElements(value, elements);
    for (const _variant_t& element : elements) kept.push_back(keptValue(document, element));
    return arrayOf(type == VT_VARIANT ? VT_VARIANT : VT_BSTR, kept);
  }
  // A null reference has no place and is kept as it is.
  if ((value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal)
    return _variant_t(placeOf(document, value.punkVal).c_str());
  return value;
}

void keepArguments(autoCallC& call, autoObjectC& keeper, autoObjectC& document, const std::string& prefix) {
  std::vector<_variant_t> types, values;
  for (size_t k = 0; k < call.member().arguments.size(); ++k) {
    // The type is the one sent, with its by-reference flag: a text by reference gives 0x4008, or
    // 16392, while its value below is read through.
    types.emplace_back(static_cast<long>(call.sent(k).vt));
    values.push_back(keptValue(document, call.sent(k)));
  }
  keeper.setProperty(prefix + "Types", arrayOf(VT_I4, types));
  keeper.setProperty(prefix + "Arguments", arrayOf(VT_VARIANT, values));
}

autoObjectC* objectAt(autoObjectC& document, const std::string& place) {
  autoObjectC* at = &document;
  size_t from = 0;
  // "sketches.1" has 10 characters: the parts are "sketches" (0 to 8) and "1" (9 to 10), then from
  // is 11 and the loop ends.
  while (at && from <= place.size()) {
    const size_t end = std::min(place.find('.', from), place.size());
    const std::string part = place.substr(from, end - from);
    from = end + 1;
    autoObjectC* below = at->child(part);
    // A child's name wins over a position. At most nine digits keep the number within 32 bits.
    if (!below && !part.empty() && part.size() < 10 &&
        part.find_first_not_of("0123456789") == std::string::npos)
      below = at->item(std::stoul(part));
    at = below;
  }
  return at;
}

}  // namespace cadauto
