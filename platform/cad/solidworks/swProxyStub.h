// The proxies and stubs of the SolidWorks stand-in's early-bound interfaces (swInterfaces.h), for
// calls across processes when the stand-in runs as its own program: one declaration list per
// interface, each row a method with its slot, its parameters and their names, from which both its
// proxy (win32::proxyBaseC) and its stub (win32::callStub) are made. The compiler holds the list
// to the interfaces (each proxy overrides every method, with its exact parameters) and to the slot
// table (swSlotTable.h: each row names a row of the table, and the lists have as many rows as it).
// The proxy-stub class is registered as ProxyStubClsid32 of every interface (platform/cad/solidworks/
// CMakeLists.txt) and served by solidworksps.so; the program registers it in process.
#pragma once

#include <cstddef>
#include <string_view>

#include "cad/solidworks/swSlotTable.h"
#include "swInterfaces.h"
#include "win32/proxystub.h"

// The proxy-stub class of every interface of the stand-in.
inline constexpr CLSID swProxyStubClass{
    0x4E1F2A3B, 0x6C7D, 0x4E8F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x08}};

// clang-format off
// M(slot, method, (parameters), (, names)) once per method.
#define SW_PROXY_ISwApplication(M)                                                             \
  M(52, GetUserPreferenceToggle, (LONG toggle, VARIANT_BOOL* value), (, toggle, value))       \
  M(53, SetUserPreferenceToggle, (LONG toggle, VARIANT_BOOL value), (, toggle, value))         \
  M(59, GetUserPreferenceIntegerValue, (LONG preference, LONG* value), (, preference, value)) \
  M(60, SetUserPreferenceIntegerValue, (LONG preference, LONG value, VARIANT_BOOL* done),     \
    (, preference, value, done))                                                               \
  M(94, GetFirstDocument, (ISwModelDoc** document), (, document))                             \
  M(176, OpenDocument,                                                                         \
    (BSTR path, LONG type, LONG options, BSTR configuration, LONG* errors, LONG* warnings,   \
     ISwModelDoc** document),                                                                 \
    (, path, type, options, configuration, errors, warnings, document))                        \
  M(177, ExitApp, (), ())
#define SW_PROXY_ISwModelDoc(M)                                                                      \
  M(7, SelectionManager, (ISwSelectionManager** selection), (, selection))                          \
  M(10, ActiveView, (ISwModelView** view), (, view))                                                \
  M(90, GetTitle, (BSTR* title), (, title))                                                         \
  M(91, GetPathName, (BSTR* path), (, path))                                                        \
  M(92, GetType, (LONG* type), (, type))                                                            \
  M(171, CreatePlaneThroughThreePoints,                                                              \
    (VARIANT first, VARIANT second, VARIANT third, VARIANT_BOOL last, VARIANT_BOOL* created),       \
    (, first, second, third, last, created))                                                         \
  M(234, GetDocumentFlagB, (VARIANT_BOOL* value), (, value))                                        \
  M(235, SetDocumentFlagB, (VARIANT_BOOL value), (, value))                                          \
  M(236, GetDocumentFlagA, (VARIANT_BOOL* value), (, value))                                        \
  M(237, SetDocumentFlagA, (VARIANT_BOOL value), (, value))                                          \
  M(240, DocumentCall240, (VARIANT_BOOL value), (, value))                                           \
  M(280, FirstFeature, (ISwFeature** feature), (, feature))                                         \
  M(320, GetActiveConfiguration, (ISwConfiguration** configuration), (, configuration))             \
  M(331, ShowNamedView, (BSTR name, LONG number), (, name, number))                                  \
  M(389, DocumentCall389, (LONG value), (, value))                                                   \
  M(390, DocumentCall390, (), ())                                                                    \
  M(472, GetNext, (ISwModelDoc** document), (, document))                                           \
  M(560, ViewZoomToFit, (), ())                                                                      \
  M(752, ClearSelection, (VARIANT_BOOL value), (, value))                                            \
  M(796, FeatureManager, (ISwFeatureManager** creation), (, creation))                              \
  M(798, Extension, (ISwModelDocExtension** extension), (, extension))                              \
  M(799, SelectByName, (BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL* selected), \
    (, name, type, x, y, z, selected))                                                               \
  M(800, EditRebuild3, (VARIANT_BOOL* done), (, done))                                              \
  M(132, EditSketch, (), ())                                                                         \
  M(543, GetActiveSketch2, (ISwSketch** sketch), (, sketch))                                        \
  M(167, DocumentCall167, (), ())                                                                    \
  M(168, DocumentCall168, (), ())                                                                    \
  M(410, DocumentCall410, (LONG value), (, value))                                                   \
  M(474, AddCustomProperty, (BSTR configuration, BSTR name, LONG type, BSTR value, LONG* added),     \
    (, configuration, name, type, value, added))                                                     \
  M(475, GetCustomPropertyValue, (BSTR configuration, BSTR name, BSTR* value),                       \
    (, configuration, name, value))                                                                  \
  M(476, SetCustomPropertyValue, (BSTR configuration, BSTR name, BSTR value),                        \
    (, configuration, name, value))                                                                  \
  M(479, GetCustomPropertyNames, (BSTR configuration, VARIANT* names), (, configuration, names))     \
  M(655, DocumentCall655, (VARIANT_BOOL value), (, value))
#define SW_PROXY_ISwModelDocExtension(M)                                                                  \
  M(12, SelectByID2,                                                                                      \
    (BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL append, LONG mark, VARIANT callout, \
     LONG options, VARIANT_BOOL* selected),                                                               \
    (, name, type, x, y, z, append, mark, callout, options, selected))                                    \
  M(118, CreateMeasure, (ISwMeasure** measure), (, measure))
#define SW_PROXY_ISwMeasure(M)                                                 \
  M(7, Calculate, (VARIANT entities, VARIANT_BOOL* done), (, entities, done)) \
  M(8, GetDistance, (double* distance), (, distance))
#define SW_PROXY_ISwModelView(M) M(92, SetViewFlag, (VARIANT_BOOL value), (, value))
#define SW_PROXY_ISwFeatureManager(M) M(28, SetCreationFlag, (VARIANT_BOOL value), (, value))
#define SW_PROXY_ISwSelectionManager(M)                   \
  M(7, GetSelectedObjectCount, (LONG* count), (, count)) \
  M(9, GetSelectedObject, (LONG index, IDispatch** object), (, index, object))
#define SW_PROXY_ISwConfiguration(M)                                             \
  M(7, GetRootComponent, (ISwComponent** component), (, component)) \
  M(9, GetName, (BSTR* name), (, name))
#define SW_PROXY_ISwFeature(M)                                     \
  M(7, GetName, (BSTR* name), (, name))                           \
  M(11, GetNextFeature, (ISwFeature** feature), (, feature))      \
  M(13, GetTypeName, (BSTR* type), (, type))                      \
  M(14, GetSpecificFeature, (IDispatch** specific), (, specific)) \
  M(27, GetFirstSubFeature, (ISwFeature** feature), (, feature))  \
  M(29, GetNextSubFeature, (ISwFeature** feature), (, feature))   \
  M(30, SetName, (BSTR name), (, name))
#define SW_PROXY_ISwRefPlane(M) M(7, GetPlaneParameters, (VARIANT* parameters), (, parameters))
#define SW_PROXY_ISwSketch(M)                            \
  M(42, GetSketchPoints, (VARIANT* points), (, points)) \
  M(47, SketchCall47, (LONG* value), (, value)) \
  M(63, ModelToSketchTransform, (ISwMathTransform** transform), (, transform)) \
  M(78, RelationManager, (ISwSketchRelationManager** relations), (, relations))
#define SW_PROXY_ISwSketchPoint(M) \
  M(7, GetX, (double* x), (, x))   \
  M(8, GetY, (double* y), (, y))   \
  M(9, GetZ, (double* z), (, z))   \
  M(22, SetCoords, (double x, double y, double z), (, x, y, z))
#define SW_PROXY_ISwMathTransform(M) M(9, ArrayData, (VARIANT* values), (, values))
#define SW_PROXY_ISwSketchRelationManager(M) \
  M(10, AddRelation, (VARIANT entities, LONG type, IDispatch** relation), (, entities, type, relation))
#define SW_PROXY_ISwPartDoc(M) M(105, GetBodies2, (LONG type, VARIANT* bodies), (, type, bodies))
#define SW_PROXY_ISwAssemblyDoc(M) M(33, EditAssembly, (), ())
#define SW_PROXY_ISwBody(M) \
  M(7, GetFirstFace, (ISwFace** face), (, face)) \
  M(9, GetFaceCount, (LONG* count), (, count))
#define SW_PROXY_ISwFace(M) \
  M(7, GetNormal, (VARIANT* normal), (, normal)) \
  M(17, GetNextFace, (ISwFace** face), (, face))
#define SW_PROXY_ISwComponent(M) \
  M(7, GetChildren, (VARIANT* children), (, children)) \
  M(30, GetModelDoc, (ISwModelDoc** document), (, document)) \
  M(44, GetPathName, (BSTR* path), (, path)) \
  M(84, FirstFeature, (ISwFeature** feature), (, feature))

// X(interface) once per interface of the stand-in.
#define SW_PROXY_INTERFACES(X) \
  X(ISwApplication)            \
  X(ISwModelDoc)               \
  X(ISwModelDocExtension)      \
  X(ISwMeasure)                \
  X(ISwModelView)              \
  X(ISwFeatureManager)         \
  X(ISwSelectionManager)       \
  X(ISwConfiguration)          \
  X(ISwFeature)                \
  X(ISwRefPlane)               \
  X(ISwSketch)                 \
  X(ISwSketchPoint)            \
  X(ISwMathTransform)          \
  X(ISwSketchRelationManager)  \
  X(ISwPartDoc)                \
  X(ISwAssemblyDoc)            \
  X(ISwBody)                   \
  X(ISwFace)                   \
  X(ISwComponent)
// clang-format on

namespace swproxy {

#define SW_PROXY_UNPAREN(...) __VA_ARGS__

// ---- the lists against the slot table ----

struct tableRowS {
  std::string_view interfaceName;
  int slot;
  std::string_view method;
};
#define SW_PROXY_TABLE_ROW(interface, slot, method, roleOnly) {#interface, slot, #method},
inline constexpr tableRowS tableRows[] = {SW_SLOT_TABLE(SW_PROXY_TABLE_ROW)};
#undef SW_PROXY_TABLE_ROW

constexpr bool inTable(std::string_view interfaceName, int slot, std::string_view method) {
  for (const tableRowS& row : tableRows)
    if (row.interfaceName == interfaceName && row.slot == slot && row.method == method) return true;
  return false;
}

#define SW_PROXY_COUNT_ROW(slot, method, parameters, names) +1
#define SW_PROXY_COUNT_INTERFACE(interface) SW_PROXY_##interface(SW_PROXY_COUNT_ROW)
static_assert(0 SW_PROXY_INTERFACES(SW_PROXY_COUNT_INTERFACE) == sizeof tableRows / sizeof tableRows[0],
              "every row of the slot table has its row in the proxy lists (swProxyStub.h)");
#undef SW_PROXY_COUNT_INTERFACE
#undef SW_PROXY_COUNT_ROW

// ---- proxies and stubs ----

#define SW_PROXY_METHOD(slot, method, parameters, names) \
  HRESULT method parameters override { return call(slot SW_PROXY_UNPAREN names); }
#define SW_PROXY_STUB_CASE(slot, method, parameters, names) \
  case slot:                                                \
    return win32::callStub(target, &interfaceT::method, arguments);
#define SW_PROXY_CHECK_ROW(slot, method, parameters, names) \
  static_assert(inTable(interfaceName, slot, #method),      \
                "a proxy row the slot table does not "      \
                "have: " #method);
#define SW_PROXY_CLASSES(interface)                                                          \
  class interface##ProxyC final : public win32::proxyBaseC<interface> {                      \
   public:                                                                                   \
    using proxyBaseC::proxyBaseC;                                                            \
    SW_PROXY_##interface(SW_PROXY_METHOD)                                                    \
  };                                                                                         \
  struct interface##StubS {                                                                  \
    using interfaceT = interface;                                                            \
    static constexpr std::string_view interfaceName = #interface;                            \
    SW_PROXY_##interface(SW_PROXY_CHECK_ROW) static HRESULT                                  \
        call(void* server, ULONG slot, DISPPARAMS* arguments) {                              \
      auto* target = static_cast<interface*>(server);                                        \
      switch (slot) { SW_PROXY_##interface(SW_PROXY_STUB_CASE) default : return E_NOTIMPL; } \
    }                                                                                        \
  };
SW_PROXY_INTERFACES(SW_PROXY_CLASSES)
#undef SW_PROXY_CLASSES
#undef SW_PROXY_CHECK_ROW
#undef SW_PROXY_STUB_CASE
#undef SW_PROXY_METHOD

// One entry per identifier: a face and a component answer their second identifier with the same
// function table, so it crosses through the same proxy and stub.
#define SW_PROXY_ENTRY(interface) \
  {interface::iid, win32::makeProxy<interface##ProxyC>, interface##StubS::call},
#define SW_PROXY_ALSO_ENTRY(interface) \
  {interface::alsoIid, win32::makeProxy<interface##ProxyC>, interface##StubS::call},
inline const win32::proxyStubEntryS entries[] = {
    SW_PROXY_INTERFACES(SW_PROXY_ENTRY) SW_PROXY_ALSO_ENTRY(ISwFace) SW_PROXY_ALSO_ENTRY(ISwComponent)};
#undef SW_PROXY_ALSO_ENTRY
#undef SW_PROXY_ENTRY

// The class object of swProxyStubClass.
inline win32::proxyStubFactoryC& factory() {
  static win32::proxyStubFactoryC held(entries, sizeof entries / sizeof entries[0]);
  return held;
}

}  // namespace swproxy
