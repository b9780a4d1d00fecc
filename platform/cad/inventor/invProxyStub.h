// The proxy-stub class of the Inventor stand-in's dispatch interfaces (the application's, the
// add-in's, the documents', the work-geometry proxies', the mate constraints', the part features',
// the thread information's and the cylinder and cone geometries of faces), for the
// processes that call its program: each interface has only the methods of IDispatch, so its proxy
// hands every call to the object's IDispatch proxy and its stub serves no slot of its own. The
// registry names the class as ProxyStubClsid32 of each interface, and the program registers it for
// itself.
#pragma once

#include "win32/objbase.h"
#include "win32/proxystub.h"

// {7B3C1D2E-4F50-4A61-8B72-C3D4E5F60719}, the stand-in's own.
inline constexpr CLSID invProxyStubClass{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x19}};

namespace invproxy {

// A dispatch interface: IDispatch under its own identifier.
template <const IID& id>
struct dispatchInterfaceS : IDispatch {
  static constexpr const IID& iid = id;
};
inline constexpr IID applicationId{
    0x70109AA0, 0x63C1, 0x11D2, {0xB7, 0x8B, 0x00, 0x60, 0xB0, 0xEC, 0x02, 0x0B}};
inline constexpr IID addInId{0x6ECCBC87, 0xA50D, 0x11D4, {0x8D, 0xE4, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
// The document interface, the work-geometry proxies' and the mate and flush constraints'.
inline constexpr IID documentId{0x29F0D463, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
inline constexpr IID workPlaneProxyId{
    0x3CBE8A9F, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
inline constexpr IID workAxisProxyId{
    0x3CBE8AA5, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
inline constexpr IID workPointProxyId{
    0x3CBE8AA7, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
inline constexpr IID mateConstraintId{
    0xAA044AA2, 0xD685, 0x11D3, {0xB7, 0xA0, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
// The part- and assembly-document interfaces (the stand-in's own identifiers).
inline constexpr IID partDocumentId{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x53}};
inline constexpr IID assemblyDocumentId{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x54}};
// A part's features, thread information and the geometries of cylindrical and conical faces.
inline constexpr IID partFeatureId{
    0xDA33F1A4, 0x7C3F, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
inline constexpr IID threadInfoId{
    0x1470BE5E, 0xD0B2, 0x4177, {0xA4, 0x84, 0x35, 0x28, 0xD6, 0xB0, 0xFC, 0x37}};
inline constexpr IID cylinderId{0x5DF860A2, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
inline constexpr IID coneId{0x5DF860A3, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};

template <const IID& id>
class dispatchProxyC final : public win32::proxyBaseC<dispatchInterfaceS<id>> {
 public:
  using win32::proxyBaseC<dispatchInterfaceS<id>>::proxyBaseC;
};
// No slot beyond IDispatch's: calls go through the object's IDispatch.
inline HRESULT noSlot(void*, ULONG, DISPPARAMS*) { return E_NOTIMPL; }

inline const win32::proxyStubEntryS entries[] = {
    {applicationId, win32::makeProxy<dispatchProxyC<applicationId>>, noSlot},
    {addInId, win32::makeProxy<dispatchProxyC<addInId>>, noSlot},
    {documentId, win32::makeProxy<dispatchProxyC<documentId>>, noSlot},
    {workPlaneProxyId, win32::makeProxy<dispatchProxyC<workPlaneProxyId>>, noSlot},
    {workAxisProxyId, win32::makeProxy<dispatchProxyC<workAxisProxyId>>, noSlot},
    {workPointProxyId, win32::makeProxy<dispatchProxyC<workPointProxyId>>, noSlot},
    {mateConstraintId, win32::makeProxy<dispatchProxyC<mateConstraintId>>, noSlot},
    {partDocumentId, win32::makeProxy<dispatchProxyC<partDocumentId>>, noSlot},
    {assemblyDocumentId, win32::makeProxy<dispatchProxyC<assemblyDocumentId>>, noSlot},
    {partFeatureId, win32::makeProxy<dispatchProxyC<partFeatureId>>, noSlot},
    {threadInfoId, win32::makeProxy<dispatchProxyC<threadInfoId>>, noSlot},
    {cylinderId, win32::makeProxy<dispatchProxyC<cylinderId>>, noSlot},
    {coneId, win32::makeProxy<dispatchProxyC<coneId>>, noSlot},
};

// The class object of invProxyStubClass.
inline win32::proxyStubFactoryC& factory() {
  static win32::proxyStubFactoryC held(entries, sizeof entries / sizeof entries[0]);
  return held;
}

}  // namespace invproxy
