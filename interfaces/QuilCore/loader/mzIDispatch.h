// The call-by-name interface of scriptable objects: a member is called, read or written by its
// name with a list of variant arguments.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;
class mzComVariantArrayC;
class mzComVariantC;
class mzIException;

class mzIDispatch : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIDispatch"};
    return id;
  }

  // Calls the member name with flags (method, property get, property put) and arguments; 0 for
  // success with result filled. On failure exception may hold the error (the caller owns it).
  [[nodiscard]] virtual unsigned invokeByName(const mzComStringC& name, unsigned flags,
                                              const mzComVariantArrayC& arguments, mzComVariantC& result,
                                              mzComPtrT<mzIException>& exception) = 0;

 protected:
  ~mzIDispatch() = default;
};
