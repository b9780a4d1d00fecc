// The script object model of the generator's CAD session: the abstract script objects through
// which the catalog host's scripts reach the session (a scripting root that finds documents, the
// documents, their models, features and windows). The Pro/ENGINEER classes (proe/proemodelproxy.h)
// implement them; cadPartC, cadAssemblyC, cadCsysFeatureC and cadPlaneFeatureC are never made and
// exist only as registered descriptors.
//
// Every class is a proxy object (reference counted, called by name); none has a create function,
// so objects come only from the application proxy's GetObject and from other objects' members. A
// member that makes an object hands it to the caller as the call's result and keeps no reference.
// No member is writable. The classes have no locks; the proxy machinery moves a call to the
// object's owning thread.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"

namespace QuilCadProxies {

class cadDocumentC;
class cadWindowC;

// The class identifier of a script object class: a name identifier of its alias or, without one,
// its class name, built on first use.
template <class Class>
const mzIIDS& classIdOf() {
  static const mzIIDS id{Class::descriptor.alias ? Class::descriptor.alias : Class::descriptor.name};
  return id;
}
// The class name as text.
template <class Class>
mzComStringC classNameOf() {
  return mzComStringC(Class::descriptor.name);
}

// Script member "Attributes" (get): a new empty list; no class of the generator answers more.
class cadObjectC : public proxyObjectC {
 public:
  cadObjectC() = default;
  ~cadObjectC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  virtual mzComVariantArrayC Attributes();

  static const proxyMemberDescListS descriptor;
};

// "ActiveDocument" (get) and "GetDocument"(name) (call): a new document, or the empty value.
// ActiveDocumentFileName has no script member.
class cadScriptingRootC : public proxyObjectC {
 public:
  cadScriptingRootC() = default;
  ~cadScriptingRootC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  virtual mzComStringC ActiveDocumentFileName() = 0;
  virtual cadDocumentC* ActiveDocument() = 0;
  virtual cadDocumentC* GetDocument(const mzComStringC& name) = 0;

  static const proxyMemberDescListS descriptor;
};

// "Name", "DisplayName", "FileName" (get, text), "Regenerate"(force) (call, int), "Models" (get,
// a list of model objects) and "Window" (get, a window object or the empty value).
class cadDocumentC : public cadObjectC {
 public:
  cadDocumentC() = default;
  ~cadDocumentC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  virtual mzComStringC Name() = 0;
  virtual mzComStringC DisplayName() = 0;
  virtual mzComStringC FileName() = 0;
  virtual int32_t Regenerate(int32_t force) = 0;
  virtual mzComVariantArrayC Models() = 0;
  virtual cadWindowC* Window() = 0;

  static const proxyMemberDescListS descriptor;
};

// "Name" and "DisplayName" (get, text).
class cadModelC : public cadObjectC {
 public:
  cadModelC() = default;
  ~cadModelC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  virtual mzComStringC Name() = 0;
  virtual mzComStringC DisplayName() = 0;

  static const proxyMemberDescListS descriptor;
};

class cadPartC : public cadModelC {
 public:
  cadPartC() = default;
  ~cadPartC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  static const proxyMemberDescListS descriptor;
};

class cadAssemblyC : public cadModelC {
 public:
  cadAssemblyC() = default;
  ~cadAssemblyC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  static const proxyMemberDescListS descriptor;
};

// "ID" (get, int) and "Document" (get, a document object or the empty value).
class cadWindowC : public cadObjectC {
 public:
  cadWindowC() = default;
  ~cadWindowC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  virtual int32_t ID() = 0;
  virtual cadDocumentC* Document() = 0;

  static const proxyMemberDescListS descriptor;
};

// "Name" and "DisplayName" (get, text).
class cadFeatureC : public cadObjectC {
 public:
  cadFeatureC() = default;
  ~cadFeatureC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  virtual mzComStringC Name() = 0;
  virtual mzComStringC DisplayName() = 0;

  static const proxyMemberDescListS descriptor;
};

class cadCsysFeatureC : public cadFeatureC {
 public:
  cadCsysFeatureC() = default;
  ~cadCsysFeatureC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  static const proxyMemberDescListS descriptor;
};

class cadPlaneFeatureC : public cadFeatureC {
 public:
  cadPlaneFeatureC() = default;
  ~cadPlaneFeatureC() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  static const proxyMemberDescListS descriptor;
};

}  // namespace QuilCadProxies
