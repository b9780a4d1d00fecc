// Reports the entries of the module's own 3D registries, one line each:
// "registry name level class" (class as the type name of the prototype).
#include <cstring>
#include <string>
#include <typeinfo>

#include "QuilMetaApi/metaClassRegistry.h"

namespace {

void describe(std::string& out, const char* label, const metaObjClassRegistryC* registry) {
  for (uint32_t i = 0; registry && i < registry->count(); ++i) {
    const metaObjClassRegistryC::entryS& e = registry->at(i);
    out += std::string(label) + " " + e.name + " " + std::to_string(e.level) + " " +
           typeid(*e.prototype).name() + "\n";
  }
}

}  // namespace

// Writes the report into buffer (zero-terminated, cut to size); answers its full length.
extern "C" __attribute__((visibility("default"))) int m3dProbeRegistrations(char* buffer, int size) {
  std::string out;
  describe(out, "geometric", metaRegistry3dObjects);
  describe(out, "document", metaRegistry3dDocuments);
  describe(out, "feature", metaRegistry3dFeatures);
  describe(out, "customdim", metaRegistry3dCustomDims);
  describe(out, "shape2d", metaRegistry2dShapes);
  if (buffer && size > 0) {
    const size_t n = out.size() < static_cast<size_t>(size - 1) ? out.size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, out.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(out.size());
}
