// The exports of IFXCore.so: start and stop, component creation and the control table of tests.
#include <cstring>
#include <string>

#include "components.h"
#include "fileReading.h"
#include "fileWriting.h"
#include "u3d/u3dCoreControl.h"

namespace u3dcore {

// ---- the classes the core makes ----

namespace {

// One body serves every row of the table below. The conversion to objectC* is made here, where C
// is still known, because objectC is a second base and may lie at another address than the
// interface.
template <class C>
objectC* make() {
  // The new component starts with a count of one, which the caller has to release.
  return new C;
}

struct classS {
  const IFXCID* id;
  objectC* (*create)();
};

// Searched from the top by createComponent; a class without a row here cannot be created by
// identifier.
constexpr classS classes[] = {
    {&CID_IFXCoreServices, make<coreServicesC>},   {&CID_IFXView, make<viewNodeC>},
    {&CID_IFXViewResource, make<viewResourceC>},   {&CID_IFXLight, make<lightNodeC>},
    {&CID_IFXLightResource, make<lightResourceC>}, {&CID_IFXModel, make<modelNodeC>},
    {&CID_IFXCLODModifier, make<clodModifierC>},   {&CID_IFXMaterialResource, make<materialResourceC>},
    {&CID_IFXWriteManager, make<writeManagerC>},   {&CID_IFXFileWriteBuffer, make<fileWriteBufferC>},
    {&CID_IFXAuthorCLODMesh, make<authorMeshC>},   {&CID_IFXGeometryCompiler, make<geometryCompilerC>},
    {&CID_IFXShaderList, make<shaderListC>},       {&CID_IFXShaderLitTexture, make<litTextureShaderC>},
    {&CID_IFXTextureObject, make<textureObjectC>}, {&CID_IFXShadingModifier, make<shadingModifierC>},
    {&CID_IFXLoadManager, make<loadManagerC>},     {&CID_IFXFileReadBuffer, make<fileReadBufferC>},
};

}  // namespace

IFXRESULT createComponent(IFXREFCID classId, IFXREFIID interfaceId, void** component) {
  return journaled("IFXCreateComponent", identifierName(classId) + ", " + identifierName(interfaceId),
                   [&](std::string&) -> IFXRESULT {
                     if (!component) return IFX_E_INVALID_POINTER;
                     *component = nullptr;
                     for (const classS& known : classes) {
                       if (!(*known.id == classId)) continue;
                       // Two references meet here: the one from construction and the one a
                       // successful query adds. Dropping the first leaves the caller with a count
                       // of 1. If the interface is not answered, the count goes from 1 to 0, the
                       // component deletes itself and *component stays null.
                       objectC* object = known.create();
                       // query rather than QueryInterface, so that a creation leaves one journal
                       // line and not two.
                       const IFXRESULT result = object->query(interfaceId, component);
                       object->unknown()->Release();
                       return result;
                     }
                     return IFX_E_COMPONENT;
                   });
}

namespace {

size_t controlJournalSize() { return journalSize(); }

void controlFailOperation(const char* operation, IFXRESULT result) {
  // A null name is ignored, since no std::string may be built from it.
  if (operation) failOperation(operation, result);
}

// Returns the length of the text without its NUL, or 0 for an object dumpText does not know. The
// buffer is filled only when everything fits: a text of 10 characters needs a size of 11,
// otherwise the buffer is untouched. A first call with a null buffer gives the length to allocate.
size_t controlDump(IFXUnknown* object, char* buffer, size_t size) {
  bool known = false;
  const std::string text = dumpText(object, known);
  if (!known) return 0;
  if (buffer && size > text.size()) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return text.size();
}

int64_t controlLiveComponents() { return liveComponents().load(); }

// Filled by position, so the order has to follow the members of u3dCoreControlS.
constexpr u3dCoreControlS control = {
    controlJournalSize, copyJournalLine, clearJournal, controlFailOperation,
    failCall,           clearFailures,   controlDump,  controlLiveComponents,
};

}  // namespace
}  // namespace u3dcore

extern "C" {

__attribute__((visibility("default"))) IFXRESULT IFXCoreStart() {
  return u3dcore::journaled("IFXCOMInitialize", "", [](std::string&) { return IFX_OK; });
}

// Releases nothing; it only reports. With two components left, the journal line gets "2 alive" and
// the result is IFX_W_OBJECTS_ALIVE.
__attribute__((visibility("default"))) IFXRESULT IFXCoreStop() {
  return u3dcore::journaled("IFXCOMUninitialize", "", [](std::string& out) {
    const int64_t alive = u3dcore::liveComponents().load();
    if (alive == 0) return IFX_OK;
    out = std::to_string(alive) + " alive";
    return IFX_W_OBJECTS_ALIVE;
  });
}

__attribute__((visibility("default"))) IFXRESULT IFXCoreCreateComponent(const IFXGUID* classId,
                                                                        const IFXGUID* interfaceId,
                                                                        void** component) {
  // Checked before the pointers become references. Such a call leaves no journal line and does not
  // touch *component.
  if (!classId || !interfaceId) return IFX_E_INVALID_POINTER;
  return u3dcore::createComponent(*classId, *interfaceId, component);
}

__attribute__((visibility("default"))) const u3dCoreControlS* IFXCoreControl() { return &u3dcore::control; }
}
