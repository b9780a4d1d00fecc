// The script objects of the generator's CAD session on the running Pro/ENGINEER session: a
// scripting root, documents and models on a model handle, features on a feature item and windows
// on a window id. They answer the members of the script object model (QuilCadProxies.h) by
// asking the session; the handles are not owned (no object frees, closes or erases what it
// wraps) and no object keeps a reference to another.
//
// Made by the application proxy's GetObject("iface.cadapplication") (the root), by the part and
// assembly builders (a document as the system object of their document events) and by each
// other's members; none can be made by name. The toolkit calls behind the members are not
// logged.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/QuilCadProxies.h"

// The root: the current model's document and documents in session by name.
class ProEScriptingRootProxy : public QuilCadProxies::cadScriptingRootC {
 public:
  ProEScriptingRootProxy() = default;
  ~ProEScriptingRootProxy() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // "<name>.<type>" of the current model's data; empty without a current model or its data.
  mzComStringC ActiveDocumentFileName() override;
  // A new document on the current model; null without one.
  QuilCadProxies::cadDocumentC* ActiveDocument() override;
  // A new document on the model of the file name in session (its type by its extension); null
  // when it is not in session.
  QuilCadProxies::cadDocumentC* GetDocument(const mzComStringC& name) override;

  static const proxyMemberDescListS descriptor;
};

// A document on a model.
class ProEDocumentProxy : public QuilCadProxies::cadDocumentC {
 public:
  explicit ProEDocumentProxy(ProMdl model) : model_(model) {}
  ~ProEDocumentProxy() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // The model's name; empty when the session cannot give it.
  mzComStringC Name() override;
  // The object's own Name.
  mzComStringC DisplayName() override;
  // The model's file with its version (GetModelFilePath).
  mzComStringC FileName() override;
  // Regenerates the model, forced for any force but 0: 0 done, 1 failed.
  int32_t Regenerate(int32_t force) override;
  // A list of one new model object on the same model.
  mzComVariantArrayC Models() override;
  // A new window object on the window the model shows in; null when it shows in none.
  QuilCadProxies::cadWindowC* Window() override;

  ProMdl model() const { return model_; }

  static const proxyMemberDescListS descriptor;

 private:
  ProMdl model_;
};

// A model of a document, with the members that build in it (proemodelConstruction.cpp):
// "CreateAbsoluteCsys", "CreateAbsolutePlane", "CreateOffsetPlane" and "InsertUDF" (calls).
class ProEModelProxy : public QuilCadProxies::cadModelC {
 public:
  explicit ProEModelProxy(ProMdl model) : model_(model) {}
  ~ProEModelProxy() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // As the document's.
  mzComStringC Name() override;
  mzComStringC DisplayName() override;

  // The transform is a script object whose properties "x", "y", "z" (the axes) and "t" (the
  // origin) give objects with the number properties "x", "y" and "z", in model coordinates. A
  // value that cannot be read keeps the identity's and leaves its failure as the thread's last
  // error. Names go to the session in the local 8-bit code page.
  // A coordinate system of the name at the transform: a new feature object, or null.
  QuilCadProxies::cadFeatureC* CreateAbsoluteCsys(const mzComStringC& name, const mzIDispatchC& transform);
  // A datum plane of the name on the X axis of a new unnamed coordinate system at the transform
  // (which stays, also when the plane cannot be made): a new feature object, or null.
  QuilCadProxies::cadFeatureC* CreateAbsolutePlane(const mzComStringC& name, const mzIDispatchC& transform);
  // A datum plane of the name at the offset along the axis (0 X, 1 Y, 2 Z) of the coordinate
  // system feature that the object's "Name" names: a new feature object, or null.
  QuilCadProxies::cadFeatureC* CreateOffsetPlane(const mzComStringC& name, const mzIDispatchC& csys,
                                                 int32_t axis, double offset);
  // Places the UDF file (its folder, up to its last "/" or "\", the working directory meanwhile)
  // and ungroups what it placed: 0, or 1 when it cannot be placed.
  int32_t InsertUDF(const mzComStringC& file);

  ProMdl model() const { return model_; }

  static const proxyMemberDescListS descriptor;

 private:
  ProMdl model_;
};

// A feature: its toolkit item (owner model, id, item type).
class ProEFeatureProxy : public QuilCadProxies::cadFeatureC {
 public:
  explicit ProEFeatureProxy(const ProFeature& feature) : feature_(feature) {}
  ~ProEFeatureProxy() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // The feature's name; empty when the session cannot give it.
  mzComStringC Name() override;
  // The object's own Name.
  mzComStringC DisplayName() override;

  const ProFeature& feature() const { return feature_; }

  static const proxyMemberDescListS descriptor;

 private:
  ProFeature feature_;
};

// A window by its id.
class ProEWindowProxy : public QuilCadProxies::cadWindowC {
 public:
  explicit ProEWindowProxy(int window) : window_(window) {}
  ~ProEWindowProxy() override = default;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // The window id.
  int32_t ID() override;
  // A new document on the model the window shows; null when the session cannot give it.
  QuilCadProxies::cadDocumentC* Document() override;

  static const proxyMemberDescListS descriptor;

 private:
  int window_;
};
