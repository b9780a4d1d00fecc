// The SolidWorks stand-in's assembly components and root components, the bodies and faces of
// parts, and the math transform and relation object of sketches. A component and a face answer
// both of their interface identifiers with one function table (swInterfaces.h). The members are
// listed in MEMBERS.md.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoMembers.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

namespace fs = std::filesystem;
using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// ---- components ----

// How the documents of components are read: once per file, among the application's open
// documents.
const cadauto::memberFilesS& componentFiles() {
  // Built at the first call and kept for the life of the program, so readComponents and
  // resetComponentDocuments both hand over the same object.
  static const cadauto::memberFilesS files{
      "documents", "Path",
      [](const std::string& path) -> const autoClassS* {
        const long type = fileType(path);
        // A path whose file type is 0 has no document class; the null pointer says so instead of
        // falling back to some default class.
        return type ? &documentClass(type) : nullptr;
      },
      [](autoObjectC& document, const std::string& path, std::string& error) {
        return fillDocument(document, path, fileType(path), error);
      }};
  return files;
}

bool isRoot(const autoObjectC& component) {
  const _variant_t root = component.property("Root");
  // A component that never had the property holds no VT_BOOL and so counts as an ordinary one;
  // rootComponentMember sets it on the component it makes.
  return root.vt == VT_BOOL && root.boolVal != VARIANT_FALSE;
}

autoObjectC* componentDocument(autoObjectC& component) { return componentShownDocument(component); }

// A member that answers what the handler finds of the component's document (null when it has
// none).
autoMemberS ofComponentDocument(std::u16string_view method,
                                std::function<_variant_t(autoObjectC* document)> find) {
  // The handler keeps its own copy of find, since it runs long after this function has returned.
  // It calls find without a document too, so each find must cope with null.
  return slotMember(ISwComponent::iid, method, {}, 0, [find](autoCallC& call) {
    call.setResult(find(componentDocument(call.object())));
    return S_OK;
  });
}

_variant_t objectValue(autoObjectC* object) {
  // No object is answered as a VT_DISPATCH variant holding a null pointer, not as an empty
  // variant, so the caller still receives an object type. The cast selects the IDispatch
  // constructor of _variant_t.
  return object ? _variant_t(object->dispatch()) : _variant_t(static_cast<IDispatch*>(nullptr));
}

const autoClassS& componentsClass() {
  static const autoClassS cls{.name = "SwComponents"};
  return cls;
}

// ---- bodies and faces ----

const autoClassS& faceClass() {
  // Normal is the one field not marked optional. Material is the property that
  // SetFaceMaterialPropertyValues writes, so the key and name here must stay matched to
  // faceMaterialMember.
  static const autoClassS cls{
      .name = "SwFace",
      .interfaces = {ISwFace::iid},
      .members = cadauto::members(slotMember(ISwFace::iid, u"GetNormal", {}, 0,
                                             [](autoCallC& call) {
                                               call.setResult(call.object().property("Normal"));
                                               return S_OK;
                                             }),
                                  slotMember(ISwFace::iid, u"GetNextFace", {}, 0,
                                             [](autoCallC& call) {
                                               // Continues the walk that a body's GetFirstFace
                                               // starts, going by the face's place in the body's
                                               // collection.
                                               call.setResult(nextItem(call.object()));
                                               return S_OK;
                                             }),
                                  faceGeometryMembers(), faceEdgeCountMember(), entitySelectionMember(),
                                  faceMaterialMember()),
      .onCreate =
          [](autoObjectC& face) {
            cadauto::attachView<SwFaceViewC>(face, ISwFace::alsoIid);
            attachEntity(face);
          },
      .schema = {"SWFACE",
                 {{autoFieldS::property, "NORMAL", "Normal"},
                  {.kind = autoFieldS::property, .key = "NAME", .name = "Name", .optional = true},
                  {.kind = autoFieldS::property, .key = "MATERIAL", .name = "Material", .optional = true}}},
  };
  return cls;
}

const autoClassS& facesClass() {
  static const autoClassS cls{.name = "SwFaces"};
  return cls;
}

const autoClassS& bodiesClass() {
  static const autoClassS cls{.name = "SwBodies"};
  return cls;
}

// ---- sketch transforms and relations ----

// The sketch a transform or relation object belongs to.
autoObjectC& sketchOf(autoObjectC& object) { return object.parent() ? *object.parent() : object; }

}  // namespace

_variant_t transformArray(autoObjectC& transform) {
  // The transform object holds no numbers itself: they are read from its parent at each call, so a
  // later change shows in an object already handed out. The parent need not be a sketch.
  // GetMathTransform hangs the same class below a component, and then the component's Transform is
  // read.
  const _variant_t kept = sketchOf(transform).property("Transform");
  // The fallback is the identity, sixteen numbers long. GetTransform of components has its own
  // copy of it, and the two must stay equal, or a component without a transform would answer
  // differently by the two routes.
  return kept.vt != VT_EMPTY ? kept : doubleArray({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
}

const autoClassS& mathTransformClass() {
  static const autoClassS cls{
      .name = "SwMathTransform",
      .interfaces = {ISwMathTransform::iid},
      .members = cadauto::members(slotMember(ISwMathTransform::iid, u"ArrayData", {}, 0,
                                             [](autoCallC& call) {
                                               call.setResult(transformArray(call.object()));
                                               return S_OK;
                                             }),
                                  mathTransformDataMember()),
      .onCreate = [](autoObjectC& transform) { cadauto::attachView<SwMathTransformViewC>(transform); },
  };
  return cls;
}

namespace {

// The name a relation keeps of an entity: its journal name below its document's ("features.4",
// "features.2.subFeatures.1.points.1"), the whole journal name for an object of no document.
std::string entityName(autoObjectC& entity) {
  const autoObjectC* document = documentOf(&entity);
  // The closing dot keeps whole name parts together: the prefix "documents.1." does not match an
  // entity of "documents.12".
  const std::string prefix = document ? document->name() + "." : std::string();
  // With the document "documents.1", the entity "documents.1.features.4" loses the first 12
  // characters and becomes "features.4". The document itself is shorter than the prefix, fails the
  // comparison and keeps its whole name.
  return !prefix.empty() && entity.name().compare(0, prefix.size(), prefix) == 0
             ? entity.name().substr(prefix.size())
             : entity.name();
}

// The objects of the stand-in an array (of VARIANTs or of objects) holds; none when it holds
// anything else or nothing.
std::vector<autoObjectC*> entitiesOf(const VARIANT& value) {
  // Unwraps one level of reference, for callers that pass the array inside a VARIANT by reference.
  // Nothing is copied; the array stays the caller's.
  const VARIANT& given = value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal ? *value.pvarVal : value;
  std::vector<autoObjectC*> found;
  LONG low = 0, high = -1;
  // The type and the null pointer are tested before the bounds are asked for, and the order
  // matters because parray means something only for an array type. Arrays of other element types,
  // VT_UNKNOWN included, are refused.
  if ((given.vt != (VT_ARRAY | VT_VARIANT) && given.vt != (VT_ARRAY | VT_DISPATCH)) || !given.parray ||
      FAILED(SafeArrayGetLBound(given.parray, 1, &low)) || FAILED(SafeArrayGetUBound(given.parray, 1, &high)))
    return {};
  // Runs from the array's own lower bound, which need not be 0. An array without elements has its
  // upper bound one below the lower, so the loop does not run and the result is empty, just as for
  // a refused value.
  for (LONG at = low; at <= high; ++at) {
    _variant_t element;
    if (given.vt == (VT_ARRAY | VT_VARIANT)) {
      if (FAILED(SafeArrayGetElement(given.parray, &at, &element))) return {};
    } else {
      IDispatch* object = nullptr;
      if (FAILED(SafeArrayGetElement(given.parray, &at, &object))) return {};
      // SafeArrayGetElement has already added a reference to the object. Passing false lets the
      // variant take that reference over; with true, one reference per element would never be
      // released.
      element = _variant_t(object, false);
    }
    autoObjectC* entity = objectOf(element);
    // All or nothing: if the second of three elements is foreign, the answer is an empty list and
    // not the other two, so AddRelation never makes a relation with part of its entities.
    if (!entity) return {};
    // The list holds plain pointers without references of their own; it is meant for use during
    // the call, while the caller's array still holds the objects.
    found.push_back(entity);
  }
  return found;
}

const autoClassS& relationManagerClass() {
  static const autoClassS cls{
      .name = "SwSketchRelationManager",
      .interfaces = {ISwSketchRelationManager::iid},
      .members = cadauto::members(
          // A relation of the type between the entities joins the sketch's relations; entities
          // that are not the stand-in's objects add none and answer the null object.
          slotMember(ISwSketchRelationManager::iid, u"AddRelation", {VT_VARIANT, VT_I4}, 2,
                     [](autoCallC& call) {
                       const std::vector<autoObjectC*> entities = entitiesOf(call.argument(0));
                       if (entities.empty()) {
                         call.setResult(static_cast<autoObjectC*>(nullptr));
                         return S_OK;
                       }
                       std::vector<_variant_t> names;
                       // The variant makes its own BSTR from the text, so the temporary string may
                       // end with the statement.
                       for (autoObjectC* entity : entities) names.emplace_back(entityName(*entity).c_str());
                       // The relation goes into the collection of the sketch that owns this
                       // manager, not below the manager itself.
                       autoObjectC* relation =
                           sketchOf(call.object()).child("relations")->addItem(relationClass());
                       relation->setProperty("Type", _variant_t(call.argument(1)));
                       // Entities are kept as an array of texts, names rather than object
                       // pointers, under the property that the ENTITIES field of relationClass
                       // uses.
                       relation->setProperty("Entities", cadauto::arrayOf(VT_BSTR, names));
                       call.setResult(relation);
                       return S_OK;
                     }),
          relationListMembers()),
      .onCreate =
          [](autoObjectC& relations) { cadauto::attachView<SwSketchRelationManagerViewC>(relations); },
  };
  return cls;
}

// A member that answers the feature's child name, made at the first call.
autoMemberS sketchChild(std::u16string_view method, const char* name, const autoClassS& (*cls)()) {
  // Only the pointers name and cls are captured. The name must therefore outlive the member, as a
  // string literal does, and the child's class is not built until a call needs it.
  return slotMember(ISwSketch::iid, method, {}, 0, [name, cls](autoCallC& call) {
    autoObjectC& sketch = call.object();
    autoObjectC* held = sketch.child(name);
    // Later calls find the child made by the first, so a caller gets the same object each time.
    call.setResult(held ? held : sketch.addChild(name, cls()));
    return S_OK;
  });
}

// The component form: its name and file, then its suppression and referenced configuration.
std::vector<autoFieldS> componentFields() {
  std::vector<autoFieldS> fields{{autoFieldS::property, "NAME", "Name"},
                                 {autoFieldS::property, "FILE", "File"}};
  // The vector the call returns lives until the loop ends, so its fields can be moved out rather
  // than copied.
  for (autoFieldS& field : componentStateFields()) fields.push_back(std::move(field));
  for (autoFieldS& field : assemblyBuildComponentFields()) fields.push_back(std::move(field));
  return fields;
}

}  // namespace

// Gives other files the face class of this one. It is the same static object, which matters
// because classes are compared by address, as rootComponentMember does.
const autoClassS& bodyFaceClass() { return faceClass(); }

autoObjectC* componentShownDocument(autoObjectC& component) {
  // A root component stands for the document it lies in. Any other shows the one readComponents
  // stored in its Document property, which stays unset for a suppressed component whose file is
  // missing, so callers must be ready for null.
  return isRoot(component) ? documentOf(&component) : objectOf(component.property("Document"));
}

const autoClassS& componentClass() {
  static const autoClassS cls{
      .name = "SwComponent",
      .interfaces = {ISwComponent::iid},
      .members = cadauto::members(
          // The root component's children are its assembly's components; a component's are
          // those of the assembly it shows (none for a part).
          slotMember(ISwComponent::iid, u"GetChildren", {}, 0,
                     [](autoCallC& call) {
                       // GetChildrenCount goes through the same document and the same collection;
                       // change both together or the count will no longer fit the array.
                       autoObjectC* document = componentDocument(call.object());
                       call.setResult(
                           objectArray(itemsOf(document ? document->child("components") : nullptr)));
                       return S_OK;
                     }),
          ofComponentDocument(u"GetModelDoc", [](autoObjectC* document) { return objectValue(document); }),
          ofComponentDocument(
              u"GetPathName",
              [](autoObjectC* document) { return document ? document->property("Path") : _variant_t(u""); }),
          ofComponentDocument(u"FirstFeature",
                              [](autoObjectC* document) {
                                // Collections count from 1, so this is the first feature.
                                return objectValue(document ? document->child("features")->item(1) : nullptr);
                              }),
          componentStateMembers(), componentTransformMember(), componentNameMember(),
          mateBuildComponentMembers()),
      .onCreate =
          [](autoObjectC& component) {
            cadauto::attachView<SwComponentViewC>(component, ISwComponent::alsoIid);
          },
      .schema = {"SWCOMPONENT", componentFields()},
  };
  return cls;
}

const autoClassS& bodyClass() {
  static const autoClassS cls{
      .name = "SwBody",
      .interfaces = {ISwBody::iid},
      .members = cadauto::members(
          slotMember(ISwBody::iid, u"GetFirstFace", {}, 0,
                     [](autoCallC& call) {
                       call.setResult(call.object().child("faces")->item(1));
                       return S_OK;
                     }),
          slotMember(ISwBody::iid, u"GetFaceCount", {}, 0,
                     [](autoCallC& call) {
                       // The cast to long makes the answer a VT_I4; the unsigned count as it
                       // stands would give a different variant type.
                       call.setResult(_variant_t(static_cast<long>(call.object().child("faces")->count())));
                       return S_OK;
                     }),
          bodyGeometryMembers()),
      .onCreate =
          [](autoObjectC& body) {
            cadauto::attachView<SwBodyViewC>(body);
            // Added on creation because GetFirstFace and GetFaceCount use the collection directly,
            // and the FACES field of the schema names it.
            body.addChild("faces", facesClass());
          },
      .schema = {"SWBODY", {{autoFieldS::collection, "FACES", "faces", &faceClass()}}},
  };
  return cls;
}

const autoClassS& relationClass() {
  static const autoClassS cls{
      .name = "SwSketchRelation",
      .schema = {"SWRELATION",
                 {{autoFieldS::property, "TYPE", "Type"}, {autoFieldS::property, "ENTITIES", "Entities"}}},
  };
  return cls;
}

std::vector<autoMemberS> partDocumentMembers() {
  return cadauto::members(
      // The solid bodies (type 0); none of another type.
      slotMember(ISwPartDoc::iid, u"GetBodies2", {VT_I4}, 1,
                 [](autoCallC& call) {
                   // Any type but 0 gives an array without elements rather than an error. A
                   // component's GetBodies2 follows the same rule for the part it shows.
                   call.setResult(objectArray(call.argument(0).lVal == 0
                                                  ? itemsOf(call.object().child("bodies"))
                                                  : std::vector<autoObjectC*>()));
                   return S_OK;
                 }),
      partGeometryMembers(), connectionPartMembers(), partMaterialMembers());
}

std::vector<autoMemberS> assemblyDocumentMembers() {
  return cadauto::members(
      // Editing returns to the assembly: a sketch opened for editing is closed.
      slotMember(ISwAssemblyDoc::iid, u"EditAssembly", {}, 0,
                 [](autoCallC& call) {
                   // The open sketch is kept by name in this property, which PutName rewrites when
                   // that sketch is renamed; an empty text means none is open.
                   call.object().setProperty("ActiveSketch", _variant_t(u""));
                   return S_OK;
                 }),
      mateAssemblyMembers(), inContextAssemblyMembers(), connectionAssemblyMembers(), assemblyBuildMembers(),
      mateBuildAssemblyMembers());
}

void makePartChildren(autoObjectC& part) {
  cadauto::attachView<SwPartDocViewC>(part);
  part.addChild("bodies", bodiesClass());
}

void makeAssemblyChildren(autoObjectC& assembly) {
  cadauto::attachView<SwAssemblyDocViewC>(assembly);
  attachOlderDocument(assembly);
  // This collection must exist before readComponents runs: without it that function loads nothing
  // and still returns true.
  assembly.addChild("components", componentsClass());
}

autoMemberS rootComponentMember() {
  // An assembly's root component, made at the first call; a part has none.
  return slotMember(ISwConfiguration::iid, u"GetRootComponent", {}, 0, [](autoCallC& call) {
    autoObjectC& configuration = call.object();
    autoObjectC* document = documentOf(&configuration);
    autoObjectC* root = nullptr;
    // The kind of document is told by the address of its class, which works because each class is
    // one static object.
    if (document && &document->cls() == &documentClass(typeAssembly)) {
      root = configuration.child("rootComponent");
      if (!root) {
        root = configuration.addChild("rootComponent", componentClass());
        // Without this flag componentShownDocument would look for a Document property, which is
        // not set here, and the root would show no assembly. The root is a child of the
        // configuration, so each configuration has its own.
        root->setProperty("Root", _variant_t(true));
      }
    }
    call.setResult(root);
    return S_OK;
  });
}

std::vector<autoMemberS> sketchRelationMembers() {
  return cadauto::members(sketchChild(u"ModelToSketchTransform", "transform", mathTransformClass),
                          sketchChild(u"RelationManager", "relationManager", relationManagerClass));
}

// Stops at the first component that fails, with its place in the error; components before it keep
// the documents they were given.
bool readComponents(autoObjectC& assembly, const std::string& path, std::string& error) {
  autoObjectC* components = assembly.child("components");
  autoObjectC* app = application();
  // Counts from 1, as the collection does, so k is also the number in the message: the second
  // component reports "COMPONENT 2". An object without a components child passes with nothing to
  // do.
  for (size_t k = 1; components && k <= components->count(); ++k) {
    autoObjectC& component = *components->item(k);
    const std::string where = path + ": COMPONENT " + std::to_string(k) + ": ";
    const std::string file = cadauto::valueText(component.property("File"));
    // The application is tested here, inside the loop, so an assembly without components can be
    // read while none runs.
    if (file.empty() || !app) {
      error = where + (app ? "FILE names no file" : "no application runs");
      return false;
    }
    const fs::path named(file);
    // A relative name starts at the assembly's own folder, not the working directory: "../b/p"
    // named in "/jobs/a/top" becomes "/jobs/b/p". The normalising works on the text alone, without
    // touching the disk. An absolute name is passed on as written.
    const std::string resolved =
        named.is_absolute() ? file : (fs::path(path).parent_path() / named).lexically_normal().string();
    // A suppressed component whose file is not there stays unloaded (no document), as an
    // assembly opens with such a member; one whose file is there is loaded, so that it can be
    // resolved later.
    const _variant_t suppression = component.property("Suppression");
    std::error_code missing;
    // Only a stored 0 counts as suppressed; a component without the property goes on to be loaded.
    // The error_code form of exists does not throw for a path it cannot query but returns false,
    // so such a file counts as not there.
    if (suppression.vt == VT_I4 && suppression.lVal == 0 && !fs::exists(resolved, missing)) continue;
    std::string failure;
    autoObjectC* document = cadauto::memberDocument(*app, resolved, componentFiles(), failure);
    if (!document) {
      error = where + failure;
      return false;
    }
    // parentComponent finds a component's parent by comparing this stored object with the
    // component's own document, so it must be the open document itself and not a copy.
    component.setProperty("Document", _variant_t(document->dispatch()));
  }
  return true;
}

void resetComponentDocuments() { cadauto::resetMemberNumbers(application(), componentFiles()); }

}  // namespace swstandin
