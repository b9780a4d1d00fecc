// Copy construction of the client objects that own one handle of a core value service (variants,
// argument lists): a new handle holding a copy of the source, an empty value when the source
// holds no handle, and nothing at all without the service.
#pragma once

template <class Service, class Handle>
void mzComCopyHandle(Service* service, Handle source, Handle* out) {
  if (!service) return;
  if (source)
    (void)service->copy(source, out);  // the handle stays null on failure: no value
  else
    (void)service->createEmpty(out);  // the handle stays null on failure: no value
}
