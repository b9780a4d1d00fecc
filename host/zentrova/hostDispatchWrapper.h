// "comadapter.dspwrapper": makes a Windows automation object (IDispatch) callable by the host's
// scripts. The system hands the object over through mzIComDispatchWrapper; a call by name on the
// wrapper looks the member up with GetIDsOfNames and calls it with Invoke, its arguments and
// result converted between the engine's variants and VARIANTs. Its calls go to the host's journal
// like those of the scripted objects.
#pragma once

#include <mutex>

#include "hostComObject.h"
#include "hostVariant.h"
#include "win32/oleauto.h"
#include "zentrova/prxMetaBaseI.h"

class hostSimulationC;

class hostDispatchWrapperC final : public hostDispatchC, public mzIComDispatchWrapper {
 public:
  static constexpr const char* className = "comadapter.dspwrapper";

  // Wraps object (one reference kept; null wraps nothing).
  hostDispatchWrapperC(hostSimulationC& host, IDispatch* object = nullptr);
  ~hostDispatchWrapperC() override;

  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return hostDispatchC::addRef(); }
  unsigned release() override { return hostDispatchC::release(); }

  // Slot 3: unused; answers 1.
  [[nodiscard]] unsigned reservedOperation3() override;
  // Slot 4: replaces the wrapped object (null: none); answers 0.
  [[nodiscard]] unsigned setWrappedObject(IDispatch* object) override;

  // The wrapped object's member of that name, called with the flags (1 method, 2 read, 4 write,
  // whose value is the last argument). Fails with the code of GetIDsOfNames or Invoke (the
  // description an exception of the object gives), E_POINTER when nothing is wrapped, and
  // DISP_E_TYPEMISMATCH for a value without a form on the other side.
  [[nodiscard]] unsigned invokeByName(const mzComStringC& name, unsigned flags,
                                      const mzComVariantArrayC& arguments, mzComVariantC& result,
                                      mzComPtrT<mzIException>& exception) override;

  // The wrapped object with one reference for the caller, or null.
  IDispatch* wrapped();

 private:
  unsigned call(const hostStringC& name, unsigned flags, const hostVariantListC& arguments,
                hostVariantC& result, std::string& error);
  HRESULT toVariant(const hostVariantC& value, VARIANT& out, std::string& error);
  HRESULT fromVariant(const VARIANT& value, hostVariantC& out, std::string& error);

  hostSimulationC& host_;
  std::mutex mutex_;
  IDispatch* object_ = nullptr;
};

// The engine's creation function of the class; context is the hostSimulationC.
unsigned hostCreateDispatchWrapper(void* context, mzComPtrC& out);
