// Models and features of the Solid Edge stand-in. A model's collections add features from closed
// profiles of the document (extrusions, revolutions about a profile's axis, sweeps), holes from a
// profile and hole data, threads on faces and edges, and patterns of features along a profile;
// each feature keeps the arguments it was added with as they were sent. Faces and edges come with
// the geometry of built features; until then the collections are empty.

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cad/automation/autoValue.h"
#include "cad/automation/automationObject.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seGeometry.h"
#include "cad/solidedge/seModel.h"

namespace sestandin {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// ---- shared by the model objects ----

autoObjectC* documentOf(autoObjectC* object) {
  for (autoObjectC* at = object; at; at = at->parent())
    if (at->cls().type) return at;
  return nullptr;
}

autoObjectC* objectIn(const VARIANT& given) {
  _variant_t value;
  if (FAILED(cadauto::copyDereferenced(&value, given))) return nullptr;
  if ((value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) || !value.punkVal) return nullptr;
  return autoObjectC::fromDispatch(standinControl(), value.punkVal);
}

bool objectsIn(const VARIANT& value, autoObjectC& document, std::vector<autoObjectC*>& objects) {
  std::vector<_variant_t> elements;
  if (!arrayElements(value, elements)) return false;
  for (const _variant_t& element : elements) {
    autoObjectC* object = objectIn(element);
    if (!object || documentOf(object) != &document) return false;
    objects.push_back(object);
  }
  return true;
}

long arrayLength(const VARIANT& value) {
  std::vector<_variant_t> elements;
  return arrayElements(value, elements) ? static_cast<long>(elements.size()) : -1;
}

autoMemberS statusGetter(DISPID id, std::u16string name) {
  return {id, std::move(name), autoKindE::get, {VT_VARIANT}, 0, [](autoCallC& call) {
            call.setResult(_variant_t(soundStatus));
            return S_OK;
          }};
}

autoClassS plainClass(const char* name, std::optional<cadauto::autoCollectionS> collection) {
  autoClassS c;
  c.name = name;
  c.collection = collection;
  return c;
}

HRESULT countCall(autoObjectC& object, const char* key) {
  const _variant_t calls = object.property(key);
  object.setProperty(key, _variant_t((calls.vt == VT_I4 ? calls.lVal : 0L) + 1L));
  return S_OK;
}

autoMemberS countedOperation(DISPID id, std::u16string name, std::string key) {
  return {id, std::move(name), autoKindE::method, {}, 0, [key](autoCallC& call) {
            return countCall(call.object(), key.c_str());
          }};
}

namespace {

// ---- features ----

constexpr IID IID_MarkedFeature{0x224FD15E, 0xA413, 0x11CE, {0x81, 0x8E, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

// The stand-in's own dispatch ids of members reached by name only.
enum : DISPID { idFaces = 90301, idEdges, idAddFinite, idName };

// The extent type of a finite extent.
constexpr long finiteExtent = 13;

constexpr IID IID_Dimension{0x3F12B760, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};

// Where a feature's arguments hold the value of its dimension k (from 1): an extrusion's depths,
// a revolution's angles.
std::optional<size_t> valueArgument(size_t arguments, size_t k) {
  if (arguments == 35) return k == 1 ? 5 : 21;
  if (arguments == 14) return k == 1 ? 6 : 11;
  return std::nullopt;
}

}  // namespace

_variant_t dimensionValue(const autoObjectC& dimension) {
  const _variant_t put = dimension.property("Value");
  if (put.vt != VT_EMPTY) return put;
  autoObjectC* dimensions = dimension.parent();
  autoObjectC* feature = dimensions ? dimensions->parent() : nullptr;
  std::vector<_variant_t> arguments;
  if (!feature || !arrayElements(feature->property("Arguments"), arguments)) return _variant_t(0.0);
  size_t k = 1;
  while (k <= dimensions->count() && dimensions->item(k) != &dimension) ++k;
  const std::optional<size_t> at = valueArgument(arguments.size(), k);
  _variant_t value;
  if (!at || *at >= arguments.size() || FAILED(VariantChangeType(&value, &arguments[*at], 0, VT_R8)))
    return _variant_t(0.0);
  return value;
}

const autoClassS& dimensionClass() {
  static const autoClassS cls{
      .name = "Dimension",
      .interfaces = {IID_Dimension},
      .members = cadauto::members(
          cadauto::bagProperty(3, u"Type", "Type", VT_I4, true),
          cadauto::bagProperty(17499, u"VariableName", "VariableName", VT_BSTR),
          cadauto::bagProperty(17501, u"DimensionText", "Text", VT_BSTR),
          // Its name, as the variables' query finds it: the text.
          cadauto::bagProperty(17495, u"Name", "Text", VT_BSTR, true),
          // Value (metres or radians): as built from the feature's arguments until one is put.
          autoMemberS{0,
                      u"Value",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        call.setResult(dimensionValue(call.object()));
                        return S_OK;
                      }},
          autoMemberS{0,
                      u"Value",
                      autoKindE::put,
                      {VT_R8},
                      1,
                      [](autoCallC& call) {
                        call.object().setProperty("Value", _variant_t(call.argument(0).dblVal));
                        return S_OK;
                      }}),
      .schema = {"DIMENSION",
                 {{autoFieldS::property, "TYPE", "Type"},
                  {autoFieldS::property, "VARIABLENAME", "VariableName"},
                  {autoFieldS::property, "TEXT", "Text"},
                  {autoFieldS::property, "VALUE", "Value", nullptr, true}}},
  };
  return cls;
}

const autoClassS& dimensionsClass() {
  static const autoClassS cls = plainClass("Dimensions");
  return cls;
}

std::vector<autoObjectC*> documentDimensions(autoObjectC& document) {
  std::vector<autoObjectC*> out;
  std::vector<autoObjectC*> holders = documentFeatures(document);
  holders.push_back(&document);
  for (autoObjectC* holder : holders) {
    autoObjectC* dimensions = holder->child("dimensions");
    for (size_t k = 1; dimensions && k <= dimensions->count(); ++k) out.push_back(dimensions->item(k));
  }
  return out;
}

namespace {

// The fields every feature is saved with: the arguments it was added with.
std::vector<autoFieldS> argumentFields() {
  return {{autoFieldS::property, "TYPES", "Types"}, {autoFieldS::property, "ARGUMENTS", "Arguments"}};
}

// A feature of solid geometry: status 4123, dimensions 4128, its faces and edges and, when
// target is given, the features made from its faces (17).
autoClassS solidFeature(const char* name, const autoClassS* target, bool named) {
  autoClassS c;
  c.name = name;
  if (named) c.add(cadauto::bagProperty(idName, u"Name", "Name", VT_BSTR));
  c.add(statusGetter(4123, u"Status"));
  // GetDimensions(count out, dimensions out).
  c.add({4128,
         u"GetDimensions",
         autoKindE::method,
         {VT_BYREF | VT_I4, VT_BYREF | VT_ARRAY | VT_DISPATCH},
         2,
         [](autoCallC& call) {
           autoObjectC* dimensions = call.object().child("dimensions");
           std::vector<_variant_t> held;
           for (size_t k = 1; k <= dimensions->count(); ++k)
             held.emplace_back(dimensions->item(k)->dispatch());
           call.setOut(0, _variant_t(static_cast<long>(held.size())));
           call.setOut(1, arrayOf(VT_DISPATCH, held));
           return S_OK;
         }});
  for (const auto& [id, member, child] :
       {std::tuple{idFaces, u"Faces", "faces"}, std::tuple{idEdges, u"Edges", "edges"}})
    c.add({id, member, autoKindE::get, {VT_I4}, 1, [child = child](autoCallC& call) {
             buildGeometry(call.object());
             call.setResult(call.object().child(child));
             return S_OK;
           }});
  if (target) c.add(childGetter(17, u"FaceFeatures", "faceFeatures"));
  c.onCreate = [target](autoObjectC& feature) {
    feature.addChild("dimensions", dimensionsClass());
    feature.addChild("faces", featureFacesClass());
    feature.addChild("edges", featureEdgesClass());
    if (target) feature.addChild("faceFeatures", *target);
  };
  c.schema.key = "FEATURE";
  if (named) c.schema.fields.push_back({autoFieldS::property, "NAME", "Name"});
  for (autoFieldS& field : argumentFields()) c.schema.fields.push_back(std::move(field));
  c.schema.fields.push_back({autoFieldS::collection, "DIMENSIONS", "dimensions", &dimensionClass()});
  c.schema.fields.push_back({autoFieldS::property, "FACESTYLES", "FaceStyles", nullptr, true});
  return c;
}

const autoClassS& faceFeatureClass() {
  static const autoClassS cls = solidFeature("FaceFeature", nullptr, false);
  return cls;
}

const autoClassS& faceFeaturesClass();

// A solid feature whose faces make other features (17).
autoClassS targetFeature(const char* name, bool named = false) {
  autoClassS c = solidFeature(name, &faceFeaturesClass(), named);
  c.schema.fields.push_back(
      {autoFieldS::collection, "FACEFEATURES", "faceFeatures", &faceFeatureClass(), true});
  return c;
}

const autoClassS& extrudedProtrusionClass() {
  static const autoClassS cls = targetFeature("ExtrudedProtrusion");
  return cls;
}
const autoClassS& extrudedCutoutClass() {
  static const autoClassS cls = targetFeature("ExtrudedCutout");
  return cls;
}
const autoClassS& revolvedProtrusionClass() {
  static const autoClassS cls = targetFeature("RevolvedProtrusion");
  return cls;
}
const autoClassS& revolvedCutoutClass() {
  static const autoClassS cls = targetFeature("RevolvedCutout");
  return cls;
}
const autoClassS& sweptProtrusionClass() {
  static const autoClassS cls = targetFeature("SweptProtrusion");
  return cls;
}
const autoClassS& sweptCutoutClass() {
  static const autoClassS cls = targetFeature("SweptCutout");
  return cls;
}
const autoClassS& holeClass() {
  static const autoClassS cls = targetFeature("Hole", true);
  return cls;
}

// Delete: the object leaves its collection.
autoMemberS deleteOperation(DISPID id) {
  return {id, u"Delete", autoKindE::method, {}, 0, [](autoCallC& call) {
            autoObjectC* collection = call.object().parent();
            return collection && collection->removeItem(&call.object()) ? S_OK : E_UNEXPECTED;
          }};
}

const autoClassS& patternClass() {
  static const autoClassS cls{
      .name = "Pattern",
      .members = cadauto::members(statusGetter(13, u"Status"), deleteOperation(16)),
      .schema = {"FEATURE", argumentFields()},
  };
  return cls;
}

// The thread's data (16412): its text 39 is the thread's.
const autoClassS& threadDataClass() {
  static const autoClassS cls{
      .name = "ThreadData",
      .members = cadauto::members(autoMemberS{39,
                                              u"Text",
                                              autoKindE::get,
                                              {},
                                              0,
                                              [](autoCallC& call) {
                                                call.setResult(call.object().parent()->property("Text"));
                                                return S_OK;
                                              }},
                                  autoMemberS{39,
                                              u"Text",
                                              autoKindE::put,
                                              {VT_BSTR},
                                              1,
                                              [](autoCallC& call) {
                                                call.object().parent()->setProperty(
                                                    "Text", _variant_t(call.argument(0)));
                                                return S_OK;
                                              }}),
  };
  return cls;
}

// A thread's fields: a feature's arguments and its text.
std::vector<autoFieldS> threadFields() {
  std::vector<autoFieldS> fields = argumentFields();
  fields.push_back({autoFieldS::property, "TEXT", "Text"});
  return fields;
}

const autoClassS& threadClass() {
  static const autoClassS cls{
      .name = "Thread",
      .members = cadauto::members(childGetter(16412, u"ThreadData", "data"), statusGetter(16411, u"Status"),
                                  deleteOperation(16404)),
      .onCreate =
          [](autoObjectC& thread) {
            thread.setProperty("Text", _variant_t(""));
            thread.addChild("data", threadDataClass());
          },
      .schema = {"FEATURE", threadFields()},
  };
  return cls;
}

bool isFeature(const autoObjectC& object) {
  for (const autoClassS* cls :
       {&extrudedProtrusionClass(), &extrudedCutoutClass(), &revolvedProtrusionClass(),
        &revolvedCutoutClass(), &sweptProtrusionClass(), &sweptCutoutClass(), &holeClass(), &patternClass(),
        &threadClass(), &faceFeatureClass()})
    if (&object.cls() == cls) return true;
  return false;
}

// ---- checks of the arguments ----

bool ofClass(autoObjectC* object, const autoClassS& cls, autoObjectC& document) {
  return object && &object->cls() == &cls && documentOf(object) == &document;
}

// count profiles of the document in the array; closed ones when closed is set.
bool profilesIn(long count, const VARIANT& array, autoObjectC& document, bool closed) {
  std::vector<autoObjectC*> profiles;
  if (count < 1 || !objectsIn(array, document, profiles) || profiles.size() != static_cast<size_t>(count))
    return false;
  for (autoObjectC* profile : profiles)
    if (&profile->cls() != &profileObjectClass() || (closed && !isClosedProfile(*profile))) return false;
  return true;
}

// The arguments of an extrusion (35): count, profiles by reference, profile side, extent type,
// side, depth, key point and its flags by reference, from face, offset, draft treatment, the
// second extent the same way, to face.
std::vector<VARTYPE> extrusionArguments() {
  std::vector<VARTYPE> oneSide{VT_I4,       VT_I4, VT_R8, VT_DISPATCH, VT_BYREF | VT_I4,
                               VT_DISPATCH, VT_I4, VT_R8, VT_I4,       VT_I4,
                               VT_R8,       VT_I4, VT_I4, VT_I4,       VT_R8,
                               VT_R8};
  std::vector<VARTYPE> out{VT_I4, VT_BYREF | VT_ARRAY | VT_DISPATCH, VT_I4};
  for (int extent = 0; extent < 2; ++extent) out.insert(out.end(), oneSide.begin(), oneSide.end());
  return out;
}

bool extrusionIsSound(autoCallC& call, autoObjectC& document) {
  return profilesIn(call.argument(0).lVal, call.argument(1), document, true);
}

// The arguments of a revolution (14): count, profiles by reference, axis, profile side, extent
// type, side, angle, key point and its flags, the second extent type, side, angle, key point and
// its flags.
const std::vector<VARTYPE> revolutionArguments{VT_I4,
                                               VT_BYREF | VT_ARRAY | VT_DISPATCH,
                                               VT_DISPATCH,
                                               VT_I4,
                                               VT_I4,
                                               VT_I4,
                                               VT_R8,
                                               VT_DISPATCH,
                                               VT_BYREF | VT_I4,
                                               VT_I4,
                                               VT_I4,
                                               VT_R8,
                                               VT_DISPATCH,
                                               VT_BYREF | VT_I4};

bool revolutionIsSound(autoCallC& call, autoObjectC& document) {
  return profilesIn(call.argument(0).lVal, call.argument(1), document, true) &&
         ofClass(objectIn(call.argument(2)), revolutionAxisClass(), document);
}

// The arguments of a sweep (18, the last two optional): the number of sketches, the profiles,
// one curve type for each, one start point for each sketch, an empty variant, then the sweep's
// settings.
const std::vector<VARTYPE> sweepArguments{VT_I4, VT_VARIANT, VT_VARIANT,  VT_VARIANT, VT_VARIANT, VT_I4,
                                          VT_I4, VT_R8,      VT_DISPATCH, VT_I4,      VT_R8,      VT_DISPATCH,
                                          VT_I4, VT_R8,      VT_I4,       VT_R8,      VT_VARIANT, VT_VARIANT};

bool sweepIsSound(autoCallC& call, autoObjectC& document) {
  const long sketches = call.argument(0).lVal;
  const long profiles = arrayLength(call.argument(1));
  return sketches >= 1 && profilesIn(profiles, call.argument(1), document, false) &&
         arrayLength(call.argument(2)) == profiles && arrayLength(call.argument(3)) == sketches;
}

using soundT = bool (*)(autoCallC& call, autoObjectC& document);

// A new feature of the class in the collection, keeping the call's arguments; dimensions of them:
// the first the driving one.
autoObjectC* newFeature(autoCallC& call, autoObjectC& collection, const autoClassS& cls,
                        autoObjectC& document, const std::vector<long>& dimensions) {
  // Numbered in the order added: a feature added after one was deleted has a name of its own.
  const _variant_t added = collection.property("Added");
  const long number =
      std::max(added.vt == VT_I4 ? added.lVal : 0L, static_cast<long>(collection.count())) + 1;
  collection.setProperty("Added", _variant_t(number));
  autoObjectC* feature = collection.addItem(cls, collection.name() + "." + std::to_string(number));
  // A hole is named as Solid Edge names it, by its number.
  if (&cls == &holeClass())
    feature->setProperty("Name", _variant_t(("Hole" + std::to_string(number)).c_str()));
  keepArguments(call, *feature, document);
  buildGeometry(*feature);
  autoObjectC* held = feature->child("dimensions");
  for (size_t k = 1; held && k <= dimensions.size(); ++k) {
    autoObjectC* dimension = held->addItem(dimensionClass());
    dimension->setProperty("Type", _variant_t(dimensions[k - 1]));
    dimension->setProperty("VariableName", _variant_t(""));
    dimension->setProperty("Text", _variant_t(("Dimension" + std::to_string(k)).c_str()));
  }
  return feature;
}

// Where the second extent type of an extrusion and a revolution lies.
constexpr long extrusionSecondExtent = 19, revolutionSecondExtent = 9, noExtent = -1;

// The types of the dimensions of an extrusion or revolution: one for its extent, one more for a
// finite second extent (the argument at secondExtent). An extrusion's first is the driving length
// (1), its second a length (0); a revolution's are angles (3).
std::vector<long> extentDimensions(autoCallC& call, long secondExtent) {
  if (secondExtent < 0) return {};
  const size_t count = call.argument(static_cast<size_t>(secondExtent)).lVal == finiteExtent ? 2 : 1;
  if (secondExtent == revolutionSecondExtent) return std::vector<long>(count, angleDimension);
  return count == 2 ? std::vector<long>{1L, 0L} : std::vector<long>{1L};
}

// An add of a feature of the class to the collection, checked by sound.
autoMemberS addMember(DISPID id, std::u16string name, std::vector<VARTYPE> arguments, size_t required,
                      const autoClassS& (*cls)(), soundT sound, long secondExtent) {
  return {id,
          std::move(name),
          autoKindE::method,
          std::move(arguments),
          required,
          [cls, sound, secondExtent](autoCallC& call) {
            autoObjectC* document = documentOf(&call.object());
            if (!document || !sound(call, *document)) return E_INVALIDARG;
            call.setResult(
                newFeature(call, call.object(), cls(), *document, extentDimensions(call, secondExtent)));
            return S_OK;
          }};
}

autoClassS featureCollection(const char* name) {
  return plainClass(name, cadauto::autoCollectionS{5, 0, false});
}

const autoClassS& extrudedProtrusionsClass() {
  static const autoClassS cls =
      featureCollection("ExtrudedProtrusions")
          .add(addMember(20, u"AddFinite", extrusionArguments(), 35, extrudedProtrusionClass,
                         extrusionIsSound, extrusionSecondExtent));
  return cls;
}
const autoClassS& extrudedCutoutsClass() {
  static const autoClassS cls =
      featureCollection("ExtrudedCutouts")
          .add(addMember(20, u"AddFinite", extrusionArguments(), 35, extrudedCutoutClass, extrusionIsSound,
                         extrusionSecondExtent));
  return cls;
}
const autoClassS& revolvedProtrusionsClass() {
  static const autoClassS cls =
      featureCollection("RevolvedProtrusions")
          .add(addMember(14, u"AddFinite", revolutionArguments, 14, revolvedProtrusionClass,
                         revolutionIsSound, revolutionSecondExtent));
  return cls;
}
const autoClassS& revolvedCutoutsClass() {
  static const autoClassS cls =
      featureCollection("RevolvedCutouts")
          .add(addMember(14, u"AddFinite", revolutionArguments, 14, revolvedCutoutClass, revolutionIsSound,
                         revolutionSecondExtent));
  return cls;
}
const autoClassS& sweptProtrusionsClass() {
  static const autoClassS cls =
      featureCollection("SweptProtrusions")
          .add(addMember(12, u"Add", sweepArguments, 16, sweptProtrusionClass, sweepIsSound, noExtent));
  return cls;
}
const autoClassS& sweptCutoutsClass() {
  static const autoClassS cls =
      featureCollection("SweptCutouts")
          .add(addMember(12, u"Add", sweepArguments, 16, sweptCutoutClass, sweepIsSound, noExtent));
  return cls;
}

const autoClassS& holesClass() {
  // AddFinite(profile, profile side, depth, hole data).
  static const autoClassS cls = featureCollection("Holes").add(addMember(
      idAddFinite, u"AddFinite", {VT_DISPATCH, VT_I4, VT_R8, VT_DISPATCH}, 4, holeClass,
      [](autoCallC& call, autoObjectC& document) {
        autoObjectC* profile = objectIn(call.argument(0));
        return ofClass(profile, profileObjectClass(), document) && isClosedProfile(*profile) &&
               ofClass(objectIn(call.argument(3)), holeDataClass(), document);
      },
      noExtent));
  return cls;
}

const autoClassS& threadsClass() {
  // Add(hole data, 1, faces, one integer for each face, edges, optional).
  static const autoClassS cls = featureCollection("Threads").add(addMember(
      11, u"Add", {VT_DISPATCH, VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT}, 5, threadClass,
      [](autoCallC& call, autoObjectC& document) {
        std::vector<autoObjectC*> faces, edges;
        return ofClass(objectIn(call.argument(0)), holeDataClass(), document) &&
               objectsIn(call.argument(2), document, faces) && !faces.empty() &&
               arrayLength(call.argument(3)) == static_cast<long>(faces.size()) &&
               objectsIn(call.argument(4), document, edges) && !edges.empty() &&
               std::all_of(faces.begin(), faces.end(),
                           [&](autoObjectC* face) { return isFaceOf(face, document); }) &&
               std::all_of(edges.begin(), edges.end(),
                           [&](autoObjectC* edge) { return isEdgeOf(edge, document); });
      },
      noExtent));
  return cls;
}

const autoClassS& patternsClass() {
  // Add(count, features, profile, kind).
  static const autoClassS cls =
      featureCollection("Patterns")
          .add(addMember(
              2, u"Add", {VT_I4, VT_VARIANT, VT_DISPATCH, VT_I4}, 4, patternClass,
              [](autoCallC& call, autoObjectC& document) {
                std::vector<autoObjectC*> features;
                if (!objectsIn(call.argument(1), document, features) || features.empty() ||
                    features.size() != static_cast<size_t>(call.argument(0).lVal))
                  return false;
                for (autoObjectC* feature : features)
                  if (!isFeature(*feature)) return false;
                return ofClass(objectIn(call.argument(2)), profileObjectClass(), document);
              },
              noExtent));
  return cls;
}

const autoClassS& faceFeaturesClass() {
  // Add(plane, count, faces, one distance for each face, side 4 or 5).
  static const autoClassS cls =
      plainClass("FaceFeatures")
          .add(addMember(
              230, u"AddFromFaces", {VT_DISPATCH, VT_I4, VT_VARIANT, VT_VARIANT, VT_I4}, 5, faceFeatureClass,
              [](autoCallC& call, autoObjectC& document) {
                std::vector<autoObjectC*> faces;
                const long count = call.argument(1).lVal, side = call.argument(4).lVal;
                return ofClass(objectIn(call.argument(0)), refPlaneClass(), document) && count >= 1 &&
                       objectsIn(call.argument(2), document, faces) &&
                       faces.size() == static_cast<size_t>(count) && arrayLength(call.argument(3)) == count &&
                       (side == 4 || side == 5) &&
                       std::all_of(faces.begin(), faces.end(),
                                   [&](autoObjectC* face) { return isFaceOf(face, document); });
              },
              noExtent));
  return cls;
}

// A model's feature collections: id, name, child, element key and collection class.
struct featureCollectionS {
  DISPID id;
  const char16_t* member;
  const char* child;
  const char* key;
  const autoClassS& (*collection)();
  const autoClassS& (*item)();
};
const featureCollectionS featureCollections[] = {
    {8, u"ExtrudedProtrusions", "extrudedProtrusions", "EXTRUDEDPROTRUSIONS", extrudedProtrusionsClass,
     extrudedProtrusionClass},
    {10, u"ExtrudedCutouts", "extrudedCutouts", "EXTRUDEDCUTOUTS", extrudedCutoutsClass, extrudedCutoutClass},
    {9, u"RevolvedProtrusions", "revolvedProtrusions", "REVOLVEDPROTRUSIONS", revolvedProtrusionsClass,
     revolvedProtrusionClass},
    {11, u"RevolvedCutouts", "revolvedCutouts", "REVOLVEDCUTOUTS", revolvedCutoutsClass, revolvedCutoutClass},
    {24, u"SweptProtrusions", "sweptProtrusions", "SWEPTPROTRUSIONS", sweptProtrusionsClass,
     sweptProtrusionClass},
    {25, u"SweptCutouts", "sweptCutouts", "SWEPTCUTOUTS", sweptCutoutsClass, sweptCutoutClass},
    {12, u"Holes", "holes", "HOLES", holesClass, holeClass},
    {54, u"Threads", "threads", "THREADS", threadsClass, threadClass},
    {55, u"Patterns", "patterns", "PATTERNS", patternsClass, patternClass},
};

// A model's first feature: the add of the models collection makes the model, then the feature
// in the model's collection of that child.
autoMemberS firstFeature(DISPID id, std::u16string name, std::vector<VARTYPE> arguments, size_t required,
                         const char* child, const autoClassS& (*cls)(), soundT sound, long secondExtent) {
  return {id,
          std::move(name),
          autoKindE::method,
          std::move(arguments),
          required,
          [child, cls, sound, secondExtent](autoCallC& call) {
            autoObjectC* document = documentOf(&call.object());
            if (!document || !sound(call, *document)) return E_INVALIDARG;
            autoObjectC* model = call.object().addItem(modelClass());
            (void)newFeature(call, *model->child(child), cls(), *document,
                             extentDimensions(call, secondExtent));
            call.setResult(model);
            return S_OK;
          }};
}

}  // namespace

namespace {

// The model's members: a getter of each feature collection, the body, and the physical
// properties (13 by reference: status, density, accuracy, then three doubles and six arrays it
// fills, and the accuracy reached).
std::vector<autoMemberS> modelMembers() {
  std::vector<autoMemberS> rows;
  for (const featureCollectionS& kind : featureCollections)
    rows.push_back(childGetter(kind.id, kind.member, kind.child));
  rows.push_back(childGetter(49, u"Body", "body"));
  std::vector<VARTYPE> arguments{VT_BYREF | VT_I4};
  arguments.insert(arguments.end(), 5, VT_BYREF | VT_R8);
  arguments.insert(arguments.end(), 6, VT_BYREF | VT_ARRAY | VT_R8);
  arguments.push_back(VT_BYREF | VT_R8);
  rows.push_back({37, u"ComputePhysicalProperties", autoKindE::method, arguments, 13, [](autoCallC& call) {
                    call.setOut(3, _variant_t(bodyVolume(call.object())));
                    call.setOut(4, _variant_t(0.0));
                    call.setOut(5, _variant_t(0.0));
                    const double zeros[3] = {0, 0, 0};
                    for (size_t k = 6; k < 12; ++k) call.setOut(k, doubleArray(zeros, 3));
                    return S_OK;
                  }});
  return rows;
}

// The model's fields: each feature collection.
std::vector<autoFieldS> modelFields() {
  std::vector<autoFieldS> fields;
  for (const featureCollectionS& kind : featureCollections)
    fields.push_back({autoFieldS::collection, kind.key, kind.child, &kind.item()});
  return fields;
}

}  // namespace

const autoClassS& modelClass() {
  static const autoClassS cls{
      .name = "Model",
      .members = modelMembers(),
      .onCreate =
          [](autoObjectC& model) {
            for (const featureCollectionS& kind : featureCollections)
              model.addChild(kind.child, kind.collection());
            model.addChild("body", bodyClass());
          },
      .schema = {"MODEL", modelFields()},
  };
  return cls;
}

const autoClassS& modelsClass() {
  static const autoClassS cls{
      .name = "Models",
      .members = cadauto::members(
          firstFeature(254, u"AddFiniteExtrudedProtrusion", extrusionArguments(), 35, "extrudedProtrusions",
                       extrudedProtrusionClass, extrusionIsSound, extrusionSecondExtent),
          firstFeature(255, u"AddFiniteRevolvedProtrusion", revolutionArguments, 14, "revolvedProtrusions",
                       revolvedProtrusionClass, revolutionIsSound, revolutionSecondExtent),
          firstFeature(242, u"AddSweptProtrusion", sweepArguments, 16, "sweptProtrusions",
                       sweptProtrusionClass, sweepIsSound, noExtent)),
      .collection = cadauto::autoCollectionS{5, 0, false},
  };
  return cls;
}

autoObjectC* featureNamed(autoObjectC& documents, const std::string& name) {
  // Down from the document, each part of the name a child or an item of that journal name.
  autoObjectC* at = nullptr;
  size_t from = 0;
  while (from <= name.size()) {
    const size_t end = std::min(name.find('.', from), name.size());
    const std::string part = name.substr(from, end - from), whole = name.substr(0, end);
    from = end + 1;
    autoObjectC* below = at ? at->child(part) : nullptr;
    autoObjectC* items = at ? at : &documents;
    for (size_t k = 1; !below && k <= items->count(); ++k)
      if (items->item(k)->name() == whole) below = items->item(k);
    if (!below) return nullptr;
    at = below;
  }
  return isFeature(*at) ? at : nullptr;
}

bool markFeature(autoObjectC& documents, const std::string& name) {
  autoObjectC* feature = featureNamed(documents, name);
  if (!feature) return false;
  static_cast<win32::automationObjectC*>(feature->dispatch())->addInterface(IID_MarkedFeature);
  return true;
}

}  // namespace sestandin
