/*
 * Binds the script-visible member names to C++ accessors and publishes them as one descriptor per
 * class. Each constant table pairs names with member pointers, and proxyDescribe joins a table
 * with the class name and the base class. getProxyTypeInfo returns the finished descriptor, and
 * calls made through the member pointers reach the overrides, since those functions are virtual. A
 * new script member therefore needs both a declaration in the class and an entry in its table
 * here.
 */
#include "proe/QuilCadProxies.h"

namespace QuilCadProxies {

namespace {

constexpr auto objectMembers = proxyMemberTable<cadObjectC>(proxyGet<&cadObjectC::Attributes>("Attributes"));
constexpr auto rootMembers =
    proxyMemberTable<cadScriptingRootC>(proxyGet<&cadScriptingRootC::ActiveDocument>("ActiveDocument"),
                                        proxyMethod<&cadScriptingRootC::GetDocument>("GetDocument"));
// Regenerate is a method entry because it takes an argument; the other entries are plain getters.
constexpr auto documentMembers = proxyMemberTable<cadDocumentC>(
    proxyGet<&cadDocumentC::Name>("Name"), proxyGet<&cadDocumentC::DisplayName>("DisplayName"),
    proxyGet<&cadDocumentC::FileName>("FileName"), proxyMethod<&cadDocumentC::Regenerate>("Regenerate"),
    proxyGet<&cadDocumentC::Models>("Models"), proxyGet<&cadDocumentC::Window>("Window"));
constexpr auto modelMembers = proxyMemberTable<cadModelC>(proxyGet<&cadModelC::Name>("Name"),
                                                          proxyGet<&cadModelC::DisplayName>("DisplayName"));
constexpr auto windowMembers = proxyMemberTable<cadWindowC>(proxyGet<&cadWindowC::ID>("ID"),
                                                            proxyGet<&cadWindowC::Document>("Document"));
constexpr auto featureMembers = proxyMemberTable<cadFeatureC>(
    proxyGet<&cadFeatureC::Name>("Name"), proxyGet<&cadFeatureC::DisplayName>("DisplayName"));
// The classes that only exist as descriptors add no members.
constexpr auto partMembers = proxyMemberTable<cadPartC>();
constexpr auto assemblyMembers = proxyMemberTable<cadAssemblyC>();
constexpr auto csysMembers = proxyMemberTable<cadCsysFeatureC>();
constexpr auto planeMembers = proxyMemberTable<cadPlaneFeatureC>();

}  // namespace

// Each base is described above the classes that derive from it. Keep that order, since constants
// of one source file that need run-time initialization are set up from top to bottom.
const proxyMemberDescListS cadObjectC::descriptor =
    proxyDescribe<cadObjectC, proxyObjectC>("cadObjectC", objectMembers);
const proxyMemberDescListS cadScriptingRootC::descriptor =
    proxyDescribe<cadScriptingRootC, proxyObjectC>("cadScriptingRootC", rootMembers);
const proxyMemberDescListS cadDocumentC::descriptor =
    proxyDescribe<cadDocumentC, cadObjectC>("cadDocumentC", documentMembers);
const proxyMemberDescListS cadModelC::descriptor =
    proxyDescribe<cadModelC, cadObjectC>("cadModelC", modelMembers);
// The second template argument repeats the C++ base class and must change together with it.
const proxyMemberDescListS cadPartC::descriptor = proxyDescribe<cadPartC, cadModelC>("cadPartC", partMembers);
const proxyMemberDescListS cadAssemblyC::descriptor =
    proxyDescribe<cadAssemblyC, cadModelC>("cadAssemblyC", assemblyMembers);
const proxyMemberDescListS cadWindowC::descriptor =
    proxyDescribe<cadWindowC, cadObjectC>("cadWindowC", windowMembers);
const proxyMemberDescListS cadFeatureC::descriptor =
    proxyDescribe<cadFeatureC, cadObjectC>("cadFeatureC", featureMembers);
const proxyMemberDescListS cadCsysFeatureC::descriptor =
    proxyDescribe<cadCsysFeatureC, cadFeatureC>("cadCsysFeatureC", csysMembers);
const proxyMemberDescListS cadPlaneFeatureC::descriptor =
    proxyDescribe<cadPlaneFeatureC, cadFeatureC>("cadPlaneFeatureC", planeMembers);

// Unlike the other script members this one has a body, so a derived class without attributes of
// its own needs no override.
mzComVariantArrayC cadObjectC::Attributes() { return mzComVariantArrayC(); }

}  // namespace QuilCadProxies
