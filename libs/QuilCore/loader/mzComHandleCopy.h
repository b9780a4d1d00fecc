// Helpers of the client objects that own one handle of a core service.
#pragma once

// What an operation of the service wrote into a new T, or a new T when the operation is refused
// (a service may have written part of a result before refusing); op(service, &out) answers the
// service's status. Without the service, a new T.
template <class T, class Service, class F>
T mzComServiceValue(Service* service, F&& op) {
  T out;
  if (service && op(service, &out) != 0) return T();
  return out;
}

// Copy construction of the client objects of a core value service (variants, argument lists): a
// new handle holding a copy of the source, an empty value when the source holds no handle, and
// nothing at all without the service.
template <class Service, class Handle>
void mzComCopyHandle(Service* service, Handle source, Handle* out) {
  if (!service) return;
  if (source)
    (void)service->copy(source, out);  // the handle stays null on failure: no value
  else
    (void)service->createEmpty(out);  // the handle stays null on failure: no value
}
