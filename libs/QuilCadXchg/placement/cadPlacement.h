// Thin wrappers of the host's placement objects: a placement (one way of putting the chosen
// catalog part into the CAD model) and one of its parameters. Each holds the host object's
// dispatch pointer (copies share the reference) and calls it by method name.
//
// Every forwarder answers 0: the host's status is not looked at, and a failed call (also on a
// wrapper without object) gives the out value the conversion of an empty result (0, "", an empty
// variant or wrapper). A wrapper is used by one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadXchg {

// What placements and parameters share: the held host object, its name and type.
class cadPlacementHostObjectC {
 public:
  cadPlacementHostObjectC() = default;
  explicit cadPlacementHostObjectC(const mzIDispatchC& object) : object_(object) {}

  // The held host object (a shared reference).
  [[nodiscard]] unsigned GetDispatch(mzIDispatchC& pOutValue) const;
  [[nodiscard]] unsigned GetName(mzComStringC& pOutValue) const;
  [[nodiscard]] unsigned GetType(mzComStringC& pOutValue) const;

 protected:
  mzIDispatchC object_;
};

class cadPlacementParameterC : public cadPlacementHostObjectC {
 public:
  using cadPlacementHostObjectC::cadPlacementHostObjectC;

  // A copy of the host's value.
  [[nodiscard]] unsigned GetValue(mzComVariantC& pOutValue) const;
  [[nodiscard]] unsigned SetValue(const mzComVariantC& value) const;
};

class cadPlacementC : public cadPlacementHostObjectC {
 public:
  using cadPlacementHostObjectC::cadPlacementHostObjectC;

  [[nodiscard]] unsigned GetPreviewPath(mzComStringC& pOutValue) const;
  [[nodiscard]] unsigned GetCountParameters(int32_t& pOutValue) const;
  // The parameter at nr ("GetParameter") or of that name ("GetParameterByName").
  [[nodiscard]] unsigned GetParameter(int32_t nr, cadPlacementParameterC& pOutResult) const;
  [[nodiscard]] unsigned GetParameter(const mzComStringC& name, cadPlacementParameterC& pOutResult) const;
  // Hands the host the parameter's object.
  [[nodiscard]] unsigned AddParameter(const cadPlacementParameterC& parameter) const;
  // The component path: one member position per assembly level.
  [[nodiscard]] unsigned GetCountComponentPathEntries(int32_t& pOutResult) const;
  [[nodiscard]] unsigned GetComponentPathEntry(int32_t index, int32_t& pOutResult) const;
  [[nodiscard]] unsigned AddComponentPathEntry(int32_t value) const;
};

}  // namespace QuilCadXchg
