/*
 * Gives C++ callers typed access to the host's placement objects. Apart from GetDispatch, the
 * methods forward to a host method by name through placementCall and, where there is an answer,
 * convert the variant into the out parameter. The bodies test no status and end with 0, so any
 * other return value has to come from placementTraced. Parameters cross as wrappers: GetParameter
 * builds one around the answered object, and AddParameter takes the object out again.
 */
#include "QuilCadXchg/placement/cadPlacement.h"

#include "QuilCadXchg/placement/placementCall.h"

namespace QuilCadXchg {

unsigned cadPlacementHostObjectC::GetDispatch(mzIDispatchC& pOutValue) const {
  return placementTraced("GetDispatch(pOutValue)", [&] {
    // No host call is made here; an empty object_ is handed out as it is.
    pOutValue = object_;
    return 0;
  });
}

unsigned cadPlacementHostObjectC::GetName(mzComStringC& pOutValue) const {
  return placementTraced("GetName(pOutValue)", [&] {
    pOutValue = placementCall(object_, "GetName").toString();
    return 0;
  });
}

unsigned cadPlacementHostObjectC::GetType(mzComStringC& pOutValue) const {
  return placementTraced("GetType(pOutValue)", [&] {
    pOutValue = placementCall(object_, "GetType").toString();
    return 0;
  });
}

unsigned cadPlacementParameterC::GetValue(mzComVariantC& pOutValue) const {
  return placementTraced("GetValue(pOutValue)", [&] {
    pOutValue = placementCall(object_, "GetValue");
    return 0;
  });
}

// Can be const because the new value goes to the host's object, while object_ itself stays the
// same.
unsigned cadPlacementParameterC::SetValue(const mzComVariantC& value) const {
  return placementTraced("SetValue(value)", [&] {
    (void)placementCall(object_, "SetValue", value);
    return 0;
  });
}

unsigned cadPlacementC::GetPreviewPath(mzComStringC& pOutValue) const {
  return placementTraced("GetPreviewPath(pOutValue)", [&] {
    pOutValue = placementCall(object_, "GetPreviewPath").toString();
    return 0;
  });
}

unsigned cadPlacementC::GetCountParameters(int32_t& pOutValue) const {
  return placementTraced("GetCountParameters(pOutValue)", [&] {
    pOutValue = placementCall(object_, "GetCountParameters").toInt();
    return 0;
  });
}

unsigned cadPlacementC::GetParameter(int32_t nr, cadPlacementParameterC& pOutResult) const {
  return placementTraced("GetParameter(nr,pOutResult)", [&] {
    // The number goes to the host unchanged, so the host sets where counting starts. An answer
    // without an object gives a wrapper around an empty dispatch, which is not tested here.
    pOutResult = cadPlacementParameterC(placementCall(object_, "GetParameter", nr).toDispatch());
    return 0;
  });
}

unsigned cadPlacementC::GetParameter(const mzComStringC& name, cadPlacementParameterC& pOutResult) const {
  return placementTraced("GetParameter(name,pOutResult)", [&] {
    // The host has a separate method for names, so the two C++ overloads end in different host
    // calls.
    pOutResult = cadPlacementParameterC(placementCall(object_, "GetParameterByName", name).toDispatch());
    return 0;
  });
}

unsigned cadPlacementC::AddParameter(const cadPlacementParameterC& parameter) const {
  return placementTraced("AddParameter(parameter)", [&] {
    // The host knows only the automation object, not the C++ wrapper, so the object is taken out
    // before the call.
    mzIDispatchC object;
    (void)parameter.GetDispatch(object);  // always 0
    (void)placementCall(object_, "AddParameter", object);
    return 0;
  });
}

unsigned cadPlacementC::GetCountComponentPathEntries(int32_t& pOutResult) const {
  return placementTraced("GetCountComponentPathEntries(pOutResult)", [&] {
    pOutResult = placementCall(object_, "GetCountComponentPathEntries").toInt();
    return 0;
  });
}

unsigned cadPlacementC::GetComponentPathEntry(int32_t index, int32_t& pOutResult) const {
  return placementTraced("GetComponentPathEntry(index,pOutResult)", [&] {
    // Index and answer are both integers but differ in role: the index picks the entry, the answer
    // is the entry's value, the kind of number AddComponentPathEntry passes on.
    pOutResult = placementCall(object_, "GetComponentPathEntry", index).toInt();
    return 0;
  });
}

unsigned cadPlacementC::AddComponentPathEntry(int32_t value) const {
  return placementTraced("AddComponentPathEntry(value)", [&] {
    (void)placementCall(object_, "AddComponentPathEntry", value);
    return 0;
  });
}

}  // namespace QuilCadXchg
