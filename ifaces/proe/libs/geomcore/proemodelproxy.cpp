/*
 * Answers script calls on a Pro/ENGINEER session through small objects that hold a toolkit handle
 * and query the session anew on each call. The root object leads to documents, a document to its
 * model object and its window, and a window back to the document it shows. The member tables are
 * built first and feed the static descriptors that tie each class to its script interface. Where a
 * toolkit query made here fails, the script gets an empty text, a null object or a non-zero result
 * instead of the toolkit status.
 */
#include "proemodelproxy.h"

#include <iterator>

#include "cad/proe/proetoolkitWindows.h"
#include "proe/tkproe.h"

namespace {

// ProEModelProxy adds the model construction members; the other classes answer the members of
// the script object model through their bases.
constexpr auto rootMembers = proxyMemberTable<ProEScriptingRootProxy>();
constexpr auto documentMembers = proxyMemberTable<ProEDocumentProxy>();
// The quoted names are the ones scripts call by, so renaming a C++ method leaves scripts working
// as long as its text here stays the same.
constexpr auto modelMembers =
    proxyMemberTable<ProEModelProxy>(proxyMethod<&ProEModelProxy::CreateAbsoluteCsys>("CreateAbsoluteCsys"),
                                     proxyMethod<&ProEModelProxy::CreateAbsolutePlane>("CreateAbsolutePlane"),
                                     proxyMethod<&ProEModelProxy::CreateOffsetPlane>("CreateOffsetPlane"),
                                     proxyMethod<&ProEModelProxy::InsertUDF>("InsertUDF"));
constexpr auto featureMembers = proxyMemberTable<ProEFeatureProxy>();
constexpr auto windowMembers = proxyMemberTable<ProEWindowProxy>();

mzComStringC textOf(const char16_t* text) { return mzComStringC::fromUtf16(text); }

// A name the session fills into a name buffer; empty when the query fails (the buffer then holds
// nothing the session wrote).
template <class Query>
mzComStringC nameOf(Query&& query) {
  ProName name{};
  if (query(name) != PRO_TK_NO_ERROR) return mzComStringC();
  // Forces an end mark into the last element, so a name that fills the buffer cannot make the text
  // conversion read past it. With 32 elements this is index 31.
  name[std::size(name) - 1] = 0;
  return textOf(name);
}

}  // namespace

const proxyMemberDescListS ProEScriptingRootProxy::descriptor =
    proxyDescribe<ProEScriptingRootProxy, QuilCadProxies::cadScriptingRootC>("ProEScriptingRootProxy",
                                                                             rootMembers);
const proxyMemberDescListS ProEDocumentProxy::descriptor =
    proxyDescribe<ProEDocumentProxy, QuilCadProxies::cadDocumentC>("ProEDocumentProxy", documentMembers);
const proxyMemberDescListS ProEModelProxy::descriptor =
    proxyDescribe<ProEModelProxy, QuilCadProxies::cadModelC>("ProEModelProxy", modelMembers);
const proxyMemberDescListS ProEFeatureProxy::descriptor =
    proxyDescribe<ProEFeatureProxy, QuilCadProxies::cadFeatureC>("ProEFeatureProxy", featureMembers);
const proxyMemberDescListS ProEWindowProxy::descriptor =
    proxyDescribe<ProEWindowProxy, QuilCadProxies::cadWindowC>("ProEWindowProxy", windowMembers);

// Joins name and type with a dot and leaves their case as the session reports it: "BRACKET" and
// "PRT" give "BRACKET.PRT". No folder or version is included.
mzComStringC ProEScriptingRootProxy::ActiveDocumentFileName() {
  ProMdl model = nullptr;
  if (ProMdlCurrentGet(&model) != PRO_TK_NO_ERROR) return mzComStringC();
  ProMdldata data{};
  if (ProMdlDataGet(model, &data) != PRO_TK_NO_ERROR) return mzComStringC();
  return textOf(data.name) + "." + textOf(data.type);
}

// Each call makes a new object, so two calls for the same current model return different objects
// around one handle.
QuilCadProxies::cadDocumentC* ProEScriptingRootProxy::ActiveDocument() {
  ProMdl model = nullptr;
  if (ProMdlCurrentGet(&model) != PRO_TK_NO_ERROR) return nullptr;
  return new ProEDocumentProxy(model);
}

QuilCadProxies::cadDocumentC* ProEScriptingRootProxy::GetDocument(const mzComStringC& name) {
  ProMdl model = nullptr;
  if (documentInSession(name, PRO_MDL_UNUSED, &model) != PRO_TK_NO_ERROR) return nullptr;
  return new ProEDocumentProxy(model);
}

mzComStringC ProEDocumentProxy::Name() {
  // The parameter is a pointer to the buffer in nameOf, so the toolkit writes straight into it.
  return nameOf([&](ProName name) { return ProMdlNameGet(model_, name); });
}

mzComStringC ProEDocumentProxy::DisplayName() { return Name(); }

mzComStringC ProEDocumentProxy::FileName() { return GetModelFilePath(model_, true); }

// Any non-zero argument, -1 included, counts as force. The result is flattened to 0 for success
// and 1 for any failure.
int32_t ProEDocumentProxy::Regenerate(int32_t force) {
  return RegenerateModel(model_, force != 0) == PRO_TK_NO_ERROR ? 0 : 1;
}

// The list holds exactly one entry: a model object on the same handle as this document.
mzComVariantArrayC ProEDocumentProxy::Models() {
  // Held while the list takes its reference, so a list that cannot take it does not leak it.
  const mzComPtrC model((new ProEModelProxy(model_))->getControllingObject());
  mzComVariantArrayC models;
  models.append(mzComVariantC(model));
  return models;
}

QuilCadProxies::cadWindowC* ProEDocumentProxy::Window() {
  int window = 0;
  if (ProMdlWindowGet(model_, &window) != PRO_TK_NO_ERROR) return nullptr;
  return new ProEWindowProxy(window);
}

mzComStringC ProEModelProxy::Name() {
  return nameOf([&](ProName name) { return ProMdlNameGet(model_, name); });
}

mzComStringC ProEModelProxy::DisplayName() { return Name(); }

mzComStringC ProEFeatureProxy::Name() {
  // The toolkit uses one structure for features and model items, which is why the feature's
  // address can be passed here.
  return nameOf([&](ProName name) { return ProModelitemNameGet(&feature_, name); });
}

mzComStringC ProEFeatureProxy::DisplayName() { return Name(); }

int32_t ProEWindowProxy::ID() { return window_; }

// Looks up the model at call time, so the answer follows the window when it comes to show another
// model.
QuilCadProxies::cadDocumentC* ProEWindowProxy::Document() {
  ProMdl model = nullptr;
  if (ProWindowMdlGet(window_, &model) != PRO_TK_NO_ERROR) return nullptr;
  return new ProEDocumentProxy(model);
}
