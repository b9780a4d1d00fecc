// The document-level model objects of the Solid Edge stand-in: hole data (its values kept in the
// order they were written), simplified models with their face removals, the adjustable part and
// the physical properties written to the document; and the members, children and document fields
// that give a document its models.

#include <string>
#include <vector>

#include "cad/automation/autoValue.h"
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

namespace {

// The stand-in's own dispatch ids of members reached by name only.
enum : DISPID {
  // The enumerators that follow count up from this value, so idCounterboreDepth is 90402 and
  // idBottomAngle 90407. Inserting one in the middle renumbers those after it; a new id belongs at
  // the end.
  idAddHoleData = 90401,
  idCounterboreDepth,
  idCounterboreDiameter,
  idCountersinkDiameter,
  idCountersinkAngle,
  idVBottomDimType,
  idBottomAngle,
};

// The values of hole data, each one member by id and by name.
struct holeValueS {
  DISPID id;
  // Serves twice: as the name of the member and, in UTF-8, as the tag that marks its values in
  // "Writes". Renaming a row therefore changes the stored tags as well as the name callers use.
  const char16_t* name;
  VARTYPE type;
};
const holeValueS holeValues[] = {
    {40, u"Units", VT_I4},
    {32, u"ThreadSetting", VT_I4},
    {37, u"ThreadNominalDiameter", VT_R8},
    {24, u"ThreadMinorDiameter", VT_R8},
    {34, u"InsideEffectiveThreadLength", VT_R8},
    {20, u"ThreadDepthMethod", VT_I4},
    {21, u"ThreadDepth", VT_R8},
    {25, u"ThreadDescription", VT_BSTR},
    {idCounterboreDepth, u"CounterboreDepth", VT_R8},
    {idCounterboreDiameter, u"CounterboreDiameter", VT_R8},
    {idCountersinkDiameter, u"CountersinkDiameter", VT_R8},
    {idCountersinkAngle, u"CountersinkAngle", VT_R8},
    {idVBottomDimType, u"VBottomDimType", VT_I4},
    {idBottomAngle, u"BottomAngle", VT_R8},
};

// The writes of hole data in order: the member's name, then its value, for every write.
std::vector<_variant_t> writesOf(const autoObjectC& holeData) {
  // The result of arrayElements is dropped: a value that yields no elements leaves the list empty,
  // which the get treats as nothing written yet.
  std::vector<_variant_t> writes;
  (void)arrayElements(holeData.property("Writes"), writes);
  return writes;
}

}  // namespace

namespace {

// Each hole value's get (the value last written, empty before the first write) and put (appended
// to the writes).
std::vector<autoMemberS> holeValueMembers() {
  std::vector<autoMemberS> rows;
  for (const holeValueS& value : holeValues) {
    // Captured by copy in both lambdas below, so the get and the put of one row agree on the tag
    // to look for and the tag to write.
    const std::string name = _bstr_t(reinterpret_cast<const OLECHAR*>(value.name)).toUtf8();
    rows.push_back({value.id, value.name, autoKindE::get, {}, 0, [name](autoCallC& call) {
                      const std::vector<_variant_t> writes = writesOf(call.object());
                      // Walks back from the end in steps of a pair, so the latest write wins. With
                      // Units, 1, BottomAngle, 2.0, Units, 3 the first look is at index 4, which
                      // matches, and index 5 gives 3. Stopping below 2 keeps k - 2 from wrapping
                      // round, as size_t has no negative values. The pairing holds as long as the
                      // list has even length.
                      for (size_t k = writes.size(); k >= 2; k -= 2)
                        if (cadauto::valueText(writes[k - 2]) == name) {
                          call.setResult(writes[k - 1]);
                          break;
                        }
                      return S_OK;
                    }});
    rows.push_back({value.id, value.name, autoKindE::put, {value.type}, 1, [name](autoCallC& call) {
                      // A put rebuilds the whole array with one pair more. An earlier value of the
                      // same name stays in place, so writing Units twice leaves two pairs and the
                      // order of writes can be read back.
                      std::vector<_variant_t> writes = writesOf(call.object());
                      // The tag goes in before its value; the get relies on this order, reading
                      // the tag at k - 2 and the value at k - 1.
                      writes.emplace_back(name.c_str());
                      writes.emplace_back(call.argument(0));
                      call.object().setProperty("Writes", arrayOf(VT_VARIANT, writes));
                      return S_OK;
                    }});
  }
  return rows;
}

}  // namespace

// The class is built on the first call and the same object is returned after that, so its address
// can stand for the class, as addModelFields uses it. HoleType and Diameter have no members here:
// they are set when the item is added and are listed in the schema.
const autoClassS& holeDataClass() {
  static const autoClassS cls{
      .name = "HoleData",
      .members = holeValueMembers(),
      .schema = {"HOLEDATUM",
                 {{autoFieldS::property, "HOLETYPE", "HoleType"},
                  {autoFieldS::property, "DIAMETER", "Diameter"},
                  {autoFieldS::property, "WRITES", "Writes"}}},
  };
  return cls;
}

namespace {

// Handler of both members of the collection below. It reads arguments 0 and 1, so the eighteen
// optionals of the long form are accepted and not kept.
HRESULT addHoleData(autoCallC& call) {
  autoObjectC* holeData = call.object().addItem(holeDataClass());
  holeData->setProperty("HoleType", _variant_t(call.argument(0)));
  holeData->setProperty("Diameter", _variant_t(call.argument(1)));
  holeData->setProperty("Writes", arrayOf(VT_VARIANT, {}));
  call.setResult(holeData);
  return S_OK;
}

// AddHoleData's arguments: hole type, diameter, eighteen optionals.
std::vector<VARTYPE> addHoleDataArguments() {
  std::vector<VARTYPE> arguments{VT_I4, VT_R8};
  arguments.insert(arguments.end(), 18, VT_VARIANT);
  return arguments;
}

const autoClassS& holeDataCollectionClass() {
  static const autoClassS cls{
      .name = "HoleDataCollection",
      // Add(hole type, diameter, eighteen optionals), and "Add"(hole type, diameter).
      .members = cadauto::members(
          autoMemberS{10, u"AddHoleData", autoKindE::method, addHoleDataArguments(), 2, addHoleData},
          autoMemberS{idAddHoleData, u"Add", autoKindE::method, {VT_I4, VT_R8}, 2, addHoleData}),
  };
  return cls;
}

// Operation10 is kept as a property that the collection's Add sets to 0, so the schema has a
// number to show before the operation is first called.
const autoClassS& faceRemovalClass() {
  static const autoClassS cls{
      .name = "FaceRemoval",
      .members =
          cadauto::members(statusGetter(13, u"Status"), countedOperation(10, u"Operation10", "Operation10")),
      .schema = {"FACEREMOVAL",
                 {{autoFieldS::property, "FACE", "Face"},
                  {autoFieldS::property, "OPERATION10", "Operation10"}}},
  };
  return cls;
}

const autoClassS& faceRemovalsClass() {
  static const autoClassS cls{
      .name = "FaceRemovals",
      .members = cadauto::members(
          // Add(face): a face of the document leaves the simplified model.
          autoMemberS{1,
                      u"Add",
                      autoKindE::method,
                      {VT_DISPATCH},
                      1,
                      [](autoCallC& call) {
                        autoObjectC* document = documentOf(&call.object());
                        autoObjectC* face = objectIn(call.argument(0));
                        // All checks stand before addItem, so a refused call leaves no half-filled
                        // removal behind. The document is tested first because it is dereferenced
                        // for isFaceOf.
                        if (!document || !isFaceOf(face, *document)) return E_INVALIDARG;
                        autoObjectC* removal = call.object().addItem(faceRemovalClass());
                        removal->setProperty("Face", keptValue(*document, call.argument(0)));
                        removal->setProperty("Operation10", _variant_t(0L));
                        call.setResult(removal);
                        return S_OK;
                      }}),
  };
  return cls;
}

// The child name "faceRemovals" ties three places together: the getter asks for it, onCreate makes
// it and the schema lists it. All three have to change together.
const autoClassS& simplifiedModelClass() {
  static const autoClassS cls{
      .name = "SimplifiedModel",
      .members = cadauto::members(childGetter(14, u"FaceRemovals", "faceRemovals")),
      .onCreate = [](autoObjectC& model) { model.addChild("faceRemovals", faceRemovalsClass()); },
      .schema = {"SIMPLIFIEDMODEL",
                 {{autoFieldS::property, "MODEL", "Model"},
                  {autoFieldS::collection, "FACEREMOVALS", "faceRemovals", &faceRemovalClass()}}},
  };
  return cls;
}

const autoClassS& simplifiedModelsClass() {
  static const autoClassS cls{
      .name = "SimplifiedModels",
      .members = cadauto::members(
          // Add(model): a simplified model of a model of the document.
          autoMemberS{1,
                      u"Add",
                      autoKindE::method,
                      {VT_DISPATCH},
                      1,
                      [](autoCallC& call) {
                        autoObjectC* document = documentOf(&call.object());
                        autoObjectC* model = objectIn(call.argument(0));
                        // Classes are told apart by address, which relies on a class function
                        // returning the same object each time. The last condition refuses a model
                        // that belongs to another document, even though its class is right.
                        if (!document || !model || &model->cls() != &modelClass() ||
                            documentOf(model) != document)
                          return E_INVALIDARG;
                        autoObjectC* simplified = call.object().addItem(simplifiedModelClass());
                        simplified->setProperty("Model", keptValue(*document, call.argument(0)));
                        call.setResult(simplified);
                        return S_OK;
                      }}),
  };
  return cls;
}

// Holds no state of its own: both methods write to the document, and addModelFields lists the
// results as fields of the document.
const autoClassS& adjustablePartClass() {
  static const autoClassS cls{
      .name = "AdjustablePart",
      .members = cadauto::members(
          // (count, variables by reference, their names by reference): kept in the
          // document.
          autoMemberS{101,
                      u"SetAdjustableVariables",
                      autoKindE::method,
                      {VT_I4, VT_BYREF | VT_ARRAY | VT_DISPATCH, VT_BYREF | VT_ARRAY | VT_BSTR},
                      3,
                      [](autoCallC& call) {
                        autoObjectC* document = documentOf(&call.object());
                        std::vector<autoObjectC*> variables;
                        const long count = call.argument(0).lVal;
                        // The count must equal the number of variables and of names: 3 goes with
                        // three objects and three strings. A negative count turns into a huge
                        // size_t in the cast and fails the comparison. The null test comes first
                        // because the document is dereferenced in the next operand.
                        if (!document || !objectsIn(call.argument(1), *document, variables) ||
                            variables.size() != static_cast<size_t>(count) ||
                            arrayLength(call.argument(2)) != count)
                          return E_INVALIDARG;
                        for (autoObjectC* variable : variables)
                          if (&variable->cls() != &variableClass()) return E_INVALIDARG;
                        // The prefix belongs with the AdjustableTypes and AdjustableArguments
                        // fields in addModelFields; changing it here alone would separate the two.
                        keepArguments(call, *document, *document, "Adjustable");
                        return S_OK;
                      }},
          autoMemberS{103,
                      u"Operation103",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        autoObjectC* document = documentOf(&call.object());
                        return document ? countCall(*document, "Operation103") : E_UNEXPECTED;
                      }}),
  };
  return cls;
}

}  // namespace

// Appends to the document's member list. The getters look children up by the names that
// addModelChildren gives them, so a document needs both calls.
void addModelMembers(std::vector<autoMemberS>& members) {
  members.push_back(childGetter(24681, u"Models", "models"));
  members.push_back(childGetter(24682, u"HoleDataCollection", "holeData"));
  members.push_back(childGetter(24703, u"SimplifiedModels", "simplifiedModels"));
  members.push_back(childGetter(24721, u"AdjustablePart", "adjustablePart"));
  // The physical properties written (9 by reference): volume, area, mass and six arrays.
  std::vector<VARTYPE> arguments(3, VT_BYREF | VT_R8);
  arguments.insert(arguments.end(), 6, VT_BYREF | VT_ARRAY | VT_R8);
  members.push_back({5017, u"SetPhysicalProperties", autoKindE::method, arguments, 9, [](autoCallC& call) {
                       // The member sits on the document itself, so the call's object is passed
                       // where the adjustable part has to look its document up.
                       keepArguments(call, call.object(), call.object(), "PhysicalProperties");
                       return S_OK;
                     }});
}

void addModelChildren(autoObjectC& document) {
  document.addChild("models", modelsClass());
  document.addChild("holeData", holeDataCollectionClass());
  document.addChild("simplifiedModels", simplifiedModelsClass());
  document.addChild("adjustablePart", adjustablePartClass());
}

void addModelFields(std::vector<autoFieldS>& fields) {
  const std::vector<autoFieldS> more{
      {autoFieldS::collection, "MODELS", "models", &modelClass(), true},
      {autoFieldS::collection, "HOLEDATA", "holeData", &holeDataClass(), true},
      {autoFieldS::collection, "SIMPLIFIEDMODELS", "simplifiedModels", &simplifiedModelClass(), true},
      {autoFieldS::property, "ADJUSTABLETYPES", "AdjustableTypes", nullptr, true},
      {autoFieldS::property, "ADJUSTABLE", "AdjustableArguments", nullptr, true},
      {autoFieldS::property, "OPERATION103", "Operation103", nullptr, true},
      {autoFieldS::property, "PHYSICALPROPERTYTYPES", "PhysicalPropertiesTypes", nullptr, true},
      {autoFieldS::property, "PHYSICALPROPERTIES", "PhysicalPropertiesArguments", nullptr, true},
  };
  fields.insert(fields.end(), more.begin(), more.end());
}

}  // namespace sestandin
