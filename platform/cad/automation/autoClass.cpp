/*
 * Builds the member rows of automation classes whose behaviour is the same everywhere: stored
 * properties, child objects and counted calls. Each builder returns plain descriptions whose
 * handlers keep their own copy of the key or child name. The object is reached only through the
 * call, so one description serves every object of its class. The add overloads append such rows to
 * a class and return it, so that calls can be chained.
 */
#include "cad/automation/autoClass.h"

#include "cad/automation/autoObject.h"

namespace cadauto {

std::vector<autoMemberS> bagProperty(DISPID id, std::u16string name, std::string key, VARTYPE type,
                                     bool readOnly) {
  std::vector<autoMemberS> members;
  // The name is copied here because the put row below still needs it.
  members.push_back({id, name, autoKindE::get, {}, 0, [key](autoCallC& call) {
                       call.setResult(call.object().property(key));
                       return S_OK;
                     }});
  if (!readOnly)
    members.push_back({id, std::move(name), autoKindE::put, {type}, 1, [key](autoCallC& call) {
                         call.object().setProperty(key, _variant_t(call.argument(0)));
                         return S_OK;
                       }});
  return members;
}

autoMemberS childGetter(DISPID id, std::u16string name, std::string child) {
  return {id, std::move(name), autoKindE::get, {}, 0, [child](autoCallC& call) {
            call.setResult(call.object().child(child));
            return S_OK;
          }};
}

autoMemberS countedOperation(DISPID id, std::u16string name, std::vector<VARTYPE> arguments,
                             std::string key) {
  // Read before arguments is moved into the row; afterwards the size would no longer be reliable.
  const size_t required = arguments.size();
  return {id, std::move(name), autoKindE::method, std::move(arguments), required, [key](autoCallC& call) {
            const _variant_t count = call.object().property(key);
            // A stored 4 becomes 5; a property that is absent or not a VT_I4 starts again at 1.
            call.object().setProperty(key, _variant_t(count.vt == VT_I4 ? count.lVal + 1 : 1L));
            return S_OK;
          }};
}

autoClassS& autoClassS::add(std::vector<autoMemberS> more) {
  for (autoMemberS& member : more) members.push_back(std::move(member));
  return *this;
}

autoClassS& autoClassS::add(autoMemberS member) {
  members.push_back(std::move(member));
  return *this;
}

}  // namespace cadauto
