// The SolidWorks stand-in through COM and its early-bound interfaces: the slot table, the
// application's preferences and documents, the feature walk of a template part, planes through
// three points, the written document file, failure injection, open and activation, and the
// reference ledger.
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "QuilCadSystem/tests/childProcess.h"
#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swSlotTable.h"
#include "solidWorksTest.h"

namespace swtest {
namespace {

// Answers the IID text as the journal writes it.
std::string iidText(const IID& iid) {
  // StringFromCLSID allocates the text with the COM task allocator. The _bstr_t makes its own copy
  // for the conversion, so the original must be given back here with CoTaskMemFree and not with
  // SysFreeString.
  LPOLESTR text = nullptr;
  EXPECT_EQ(StringFromCLSID(iid, &text), S_OK);
  const std::string out = _bstr_t(text).toUtf8();
  CoTaskMemFree(text);
  return out;
}

// One row of the slot table in a form a test can loop over. The probe is a plain function pointer,
// which works because the lambda behind it captures nothing; the method's type is fixed inside the
// lambda, while the slot comes in as an argument. A row can therefore call whatever sits at that
// position of the table with the signature the row claims for it.
struct rowS {
  std::string interfaceName;
  IID iid;
  int slot;
  std::string method;
  bool roleOnly;
  HRESULT (*probe)(IUnknown* object, int32_t slot);
};

// SW_SLOT_TABLE applies the macro it is given to its rows, so the tests here read the same list as
// the code that includes swSlotTable.h. The # operator turns the interface and method into text,
// and &interface::method makes the compiler check that the method exists on that interface.
const std::vector<rowS>& rows() {
#define SW_PROBE(interface, slot, method, roleOnly) \
  rowS{#interface,                                  \
       interface::iid,                              \
       slot,                                        \
       #method,                                     \
       roleOnly,                                    \
       [](IUnknown* object, int32_t at) {          \
         return cadauto::probeSlot(object, at, &interface::method); }},
  // Built on the first call and kept until the program ends. Other tests rely on that lifetime:
  // the table check stores c_str() pointers into these strings without copying them.
  static const std::vector<rowS> table{SW_SLOT_TABLE(SW_PROBE)};
#undef SW_PROBE
  // The reference stays good for the whole run, so callers can hold a row or its text without
  // making a copy.
  return table;
}

// The profile sketch of the fixture part with a sketch (its second feature's first sub-feature),
// opened through the application.
void openSketch(ISwApplication* app, heldC<ISwModelDoc>& doc, heldC<ISwFeature>& feature,
                heldC<ISwSketch>& sketch) {
  // The results go out through holders because gtest's ASSERT_ macros need a function that returns
  // void. A failed assertion ends this helper but not the test that called it, and the holders not
  // yet filled stay empty.
  const std::string file = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/sketch.sldprt";
  // Starting at -1 keeps the two outputs apart from a reported 0, which stands for success in the
  // tests that check it.
  LONG errors = -1, warnings = -1;
  ASSERT_EQ(app->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(), &errors,
                              &warnings, doc.out()),
            S_OK);
  ASSERT_TRUE(doc);
  // The path to the sketch is fixed by the fixture's order: first feature, then its successor (the
  // boss), then the boss's first sub-feature. Putting another feature in front of the boss in
  // sketch.sldprt would lead this walk to the wrong object.
  heldC<ISwFeature> first, boss;
  ASSERT_EQ(doc->FirstFeature(first.out()), S_OK);
  ASSERT_EQ(first->GetNextFeature(boss.out()), S_OK);
  ASSERT_TRUE(boss);
  ASSERT_EQ(boss->GetFirstSubFeature(feature.out()), S_OK);
  ASSERT_TRUE(feature);
  // GetSpecificFeature answers a bare IDispatch, so the sketch interface has to be asked for
  // separately. The holder for the dispatch pointer releases it on return, while the sketch keeps
  // its own reference from QueryInterface.
  heldC<IDispatch> specific;
  ASSERT_EQ(feature->GetSpecificFeature(specific.out()), S_OK);
  ASSERT_EQ(specific->QueryInterface(ISwSketch::iid, reinterpret_cast<void**>(sketch.out())), S_OK);
}

// The sketch's points, each as the sketch point interface (released with the list).
using sketchPointsT = std::vector<std::shared_ptr<ISwSketchPoint>>;
// The checks are EXPECT_ and not ASSERT_ because this function returns a value. After a failed
// call the empty VARIANT is still handed to objectsOf.
sketchPointsT sketchPoints(ISwSketch* sketch) {
  _variant_t all;
  EXPECT_EQ(sketch->GetSketchPoints(&all), S_OK);
  return objectsOf<ISwSketchPoint>(all);
}

// The object's identity: its IUnknown (compared, not held).
IUnknown* identity(IUnknown* object) {
  // COM requires an object to answer the same IUnknown pointer whichever interface is asked, so
  // two interface pointers belong to one object exactly when these results match. Comparing the
  // interface pointers themselves proves less, since one object may have several. The reference is
  // dropped at once, so the result is for comparing and must not be called through. A null object
  // and a failed query both give null, and two such results compare equal.
  IUnknown* unknown = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))))
    return nullptr;
  unknown->Release();
  return unknown;
}

// The objects as a VARIANT holding an array of objects.
_variant_t dispatchArray(const std::vector<IDispatch*>& objects) {
  // SafeArrayPutElement adds a reference of its own for a VT_DISPATCH element, so the caller keeps
  // its references and may release them independently of the array. The index goes in by address
  // because the call takes one index per dimension.
  SAFEARRAY* array = SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<ULONG>(objects.size()));
  for (LONG k = 0; k < static_cast<LONG>(objects.size()); ++k)
    EXPECT_EQ(SafeArrayPutElement(array, &k, objects[static_cast<size_t>(k)]), S_OK);
  return cadauto::arrayValue(array, VT_DISPATCH);
}

// Ends with a slash, so a file name can be appended directly.
const std::string dataFolder = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/";

// Opens the document file of the type through the application; the errors it reports.
LONG openFile(ISwApplication* app, const std::string& file, LONG type, heldC<ISwModelDoc>& doc) {
  // The status and the error number are separate results: an open that is refused is still
  // expected to return S_OK, with the reason in the returned number and an empty doc. A caller
  // therefore has to check both the number and the holder. If the call wrote no number, -1 comes
  // back, which matches neither the 0 of success nor the 2 of a refusal.
  LONG errors = -1, warnings = -1;
  EXPECT_EQ(app->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), type, 1, _bstr_t(u"").GetBSTR(), &errors,
                              &warnings, doc.out()),
            S_OK);
  return errors;
}

// The fixture assembly, its root component and its components (two of the fixture part).
struct assemblyS {
  // Members are destroyed in reverse order, so the components and the root are released before the
  // configuration, and the document goes last.
  heldC<ISwModelDoc> doc;
  heldC<ISwConfiguration> configuration;
  heldC<ISwComponent> root;
  std::vector<std::shared_ptr<ISwComponent>> components;
};
// Goes from the document to its active configuration, from there to the root component and then to
// the root's children. Like openSketch, it ends early on a failed assertion and leaves the later
// members empty. The tests that index components[0] and components[1] rely on the size check at
// the end.
void openAssembly(ISwApplication* app, assemblyS& assembly) {
  ASSERT_EQ(openFile(app, dataFolder + "assembly.sldasm", 2, assembly.doc), 0);
  ASSERT_TRUE(assembly.doc);
  ASSERT_EQ(assembly.doc->GetActiveConfiguration(assembly.configuration.out()), S_OK);
  ASSERT_EQ(assembly.configuration->GetRootComponent(assembly.root.out()), S_OK);
  ASSERT_TRUE(assembly.root);
  _variant_t children;
  ASSERT_EQ(assembly.root->GetChildren(&children), S_OK);
  assembly.components = objectsOf<ISwComponent>(children);
  ASSERT_EQ(assembly.components.size(), 2u);
}

// Works in two stages. First it collects one live object for each interface of the slot table,
// using the template part, several fixture files, an assembly and a drawing. Then it calls each
// row's slot directly through the object and asks the journal which member answered. A row with a
// wrong slot, method or interface shows up as a different journal entry, not just as a failed
// call.
TEST_F(solidWorksTest, EachRowsRawTableEntryJournalsThatRowsMethodWithItsInterfaceAndSlot) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  document(position, doc);
  heldC<ISwFeature> plane, next;
  ASSERT_EQ(doc->FirstFeature(plane.out()), S_OK);
  // The first plane of the template, which answers the feature and the plane interface.
  for (BSTR type = nullptr; plane; plane.p->Release(), plane.p = next.p, next.p = nullptr) {
    // The walk owns one reference at a time. The loop's last clause releases the current feature,
    // moves next into its place and clears next without releasing it, since the reference has
    // changed hands. Leaving by break skips that clause, so the plane found stays held; running
    // off the end leaves plane empty and the assertion after the loop fails.
    ASSERT_EQ(plane->GetTypeName(&type), S_OK);
    const bool found = text(type) == u"RefPlane";
    SysFreeString(type);
    if (found) break;
    ASSERT_EQ(plane->GetNextFeature(next.out()), S_OK);
  }
  ASSERT_TRUE(plane);
  heldC<ISwSelectionManager> selection;
  heldC<ISwModelView> view;
  heldC<ISwFeatureManager> creation;
  heldC<ISwModelDocExtension> extension;
  heldC<ISwConfiguration> configuration;
  ASSERT_EQ(doc->SelectionManager(selection.out()), S_OK);
  ASSERT_EQ(doc->ActiveView(view.out()), S_OK);
  ASSERT_EQ(doc->FeatureManager(creation.out()), S_OK);
  ASSERT_EQ(doc->Extension(extension.out()), S_OK);
  ASSERT_EQ(doc->GetActiveConfiguration(configuration.out()), S_OK);
  heldC<ISwTreeItem> treeRoot;
  ASSERT_EQ(doc->GetFeatureTreeRootItem(treeRoot.out()), S_OK);
  heldC<ISwMeasure> measure;
  ASSERT_EQ(extension->CreateMeasure(measure.out()), S_OK);
  heldC<ISwModelDoc> sketchDoc;
  heldC<ISwFeature> sketchFeature;
  heldC<ISwSketch> sketch;
  // Comes from a fixture file and not from the template part, so a second document is open from
  // here on. Its holders must live until the probing is done.
  openSketch(app_.p, sketchDoc, sketchFeature, sketch);
  const sketchPointsT points = sketchPoints(sketch.p);
  ASSERT_FALSE(points.empty());
  ASSERT_TRUE(points[0]);
  heldC<ISwMathTransform> transform;
  heldC<ISwSketchRelationManager> relations;
  ASSERT_EQ(sketch->ModelToSketchTransform(transform.out()), S_OK);
  ASSERT_EQ(sketch->RelationManager(relations.out()), S_OK);
  heldC<ISwPartDoc> part;
  ASSERT_EQ(sketchDoc->QueryInterface(ISwPartDoc::iid, reinterpret_cast<void**>(part.out())), S_OK);
  _variant_t bodies;
  // The body type 0 is the one that yields the fixture's body; type 1 gives none for the same file
  // in the test on bodies and faces.
  ASSERT_EQ(part->GetBodies2(0, &bodies), S_OK);
  const std::vector<std::shared_ptr<ISwBody>> body = objectsOf<ISwBody>(bodies);
  ASSERT_FALSE(body.empty());
  heldC<ISwFace> face;
  ASSERT_EQ(body[0]->GetFirstFace(face.out()), S_OK);
  ASSERT_TRUE(face);
  assemblyS assembly;
  openAssembly(app_.p, assembly);
  heldC<ISwAssemblyDoc> assemblyDoc;
  ASSERT_EQ(assembly.doc->QueryInterface(ISwAssemblyDoc::iid, reinterpret_cast<void**>(assemblyDoc.out())),
            S_OK);
  // A mate between two selected entries of the assembly (its first feature twice).
  heldC<ISwFeature> mated;
  ASSERT_EQ(assembly.doc->FirstFeature(mated.out()), S_OK);
  ASSERT_TRUE(mated);
  BSTR matedName = nullptr;
  ASSERT_EQ(mated->GetName(&matedName), S_OK);
  // The false argument makes the _bstr_t take over the string without copying it, so it is freed
  // with the variable and needs no SysFreeString.
  const _bstr_t matedText(matedName, false);
  for (int k = 0; k < 2; ++k) {
    VARIANT_BOOL picked = VARIANT_FALSE;
    ASSERT_EQ(assembly.doc->SelectByName(matedText.GetBSTR(), _bstr_t(u"").GetBSTR(), 0, 0, 0, &picked),
              S_OK);
  }
  heldC<IDispatch> mateObject;
  LONG mateStatus = 0;
  // Works on what is selected in the assembly, so the two selections above have to come first. The
  // new mate arrives as an IDispatch and is queried for its own interface below.
  ASSERT_EQ(assemblyDoc->AddMate3(0, 0, VARIANT_FALSE, 0, 0, 0, 0, 0, 0, 0, 0, &mateStatus, mateObject.out()),
            S_OK);
  ASSERT_TRUE(mateObject);
  heldC<ISwMate> mate;
  ASSERT_EQ(mateObject->QueryInterface(ISwMate::iid, reinterpret_cast<void**>(mate.out())), S_OK);
  heldC<ISwModelDocOlder> olderDoc;
  // The same document is asked for under a second interface with its own IID, which gives the rows
  // of ISwModelDocOlder a target.
  ASSERT_EQ(assembly.doc->QueryInterface(ISwModelDocOlder::iid, reinterpret_cast<void**>(olderDoc.out())),
            S_OK);
  heldC<ISwMathUtility> utility;
  ASSERT_EQ(app_->GetMathUtility(utility.out()), S_OK);
  heldC<ISwMathVector> vector;
  // The three coordinates go in as one VARIANT holding an array of doubles, not as three
  // arguments.
  ASSERT_EQ(utility->CreateVector(
                cadauto::arrayOf(VT_R8, {_variant_t(1.0), _variant_t(2.0), _variant_t(3.0)}), vector.out()),
            S_OK);
  ASSERT_TRUE(vector);
  // A block's surface, edge and curve.
  const double sizes[3] = {1, 2, 3};
  // Gives the open template part a body, so it must come before GetBodies2 on blockPart. The
  // vertex picked further down also belongs to this block. The control functions report success as
  // 0.
  ASSERT_EQ(swControl().attachSolid(position, "", "block", sizes, 3), 0);
  heldC<ISwPartDoc> blockPart;
  ASSERT_EQ(doc->QueryInterface(ISwPartDoc::iid, reinterpret_cast<void**>(blockPart.out())), S_OK);
  _variant_t blockBodies, blockEdges;
  ASSERT_EQ(blockPart->GetBodies2(0, &blockBodies), S_OK);
  const std::vector<std::shared_ptr<ISwBody>> block = objectsOf<ISwBody>(blockBodies);
  ASSERT_EQ(block.size(), 1u);
  heldC<ISwFace> blockFace;
  heldC<IDispatch> surface;
  ASSERT_EQ(block[0]->GetFirstFace(blockFace.out()), S_OK);
  // The surface stays an IDispatch pointer and enters the object list without a QueryInterface.
  // Its rows thus rely on GetSurface answering the pointer whose table carries the surface
  // methods.
  ASSERT_EQ(blockFace->GetSurface(surface.out()), S_OK);
  ASSERT_EQ(block[0]->GetEdges(&blockEdges), S_OK);
  const std::vector<std::shared_ptr<ISwEdge>> edges = objectsOf<ISwEdge>(blockEdges);
  ASSERT_FALSE(edges.empty());
  heldC<ISwCurve> curve;
  ASSERT_EQ(edges[0]->GetCurve(curve.out()), S_OK);
  heldC<ISwConfigurationManager> configurations;
  ASSERT_EQ(doc->ConfigurationManager(configurations.out()), S_OK);
  heldC<ISwAttributeDef> definition;
  ASSERT_EQ(app_->DefineAttribute(_bstr_t(u"Probe").GetBSTR(), definition.out()), S_OK);
  heldC<ISwModelDoc> holder;
  const std::string holderFile =
      std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/attributes.sldprt";
  LONG errors = -1, warnings = -1;
  ASSERT_EQ(app_->OpenDocument(_bstr_t(holderFile.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(), &errors,
                               &warnings, holder.out()),
            S_OK);
  ASSERT_TRUE(holder);
  heldC<ISwFeature> holderPlane, boss, attributeFeature;
  // In attributes.sldprt the attribute is the first sub-feature of the second feature. It is
  // reached as a feature first and then asked for its attribute interface.
  ASSERT_EQ(holder->FirstFeature(holderPlane.out()), S_OK);
  ASSERT_EQ(holderPlane->GetNextFeature(boss.out()), S_OK);
  ASSERT_EQ(boss->GetFirstSubFeature(attributeFeature.out()), S_OK);
  heldC<ISwAttribute> attribute;
  ASSERT_EQ(attributeFeature->QueryInterface(ISwAttribute::iid, reinterpret_cast<void**>(attribute.out())),
            S_OK);
  heldC<ISwParameter> parameter;
  ASSERT_EQ(attribute->GetParameter(_bstr_t(u"H").GetBSTR(), parameter.out()), S_OK);
  ASSERT_TRUE(parameter);
  // A line of a sketch opened on the template's first plane.
  VARIANT_BOOL selected = VARIANT_FALSE;
  ASSERT_EQ(
      doc->SelectByName(_bstr_t(u"Front Plane").GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0, 0, 0, &selected),
      S_OK);
  // Opens a sketch on the plane just selected. The order is selection, switch, line: the line
  // needs an open sketch to go into, and the sketch needs its plane.
  ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_TRUE), S_OK);
  heldC<ISwSketchSegment> segment;
  ASSERT_EQ(doc->CreateSketchLine(0, 0, 0, 1, 0, 0, segment.out()), S_OK);
  ASSERT_TRUE(segment);
  // A display dimension, the configurations' parameter source and a custom property manager.
  heldC<ISwModelDoc> dimensioned;
  const std::string dimensionedFile =
      std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/dimensioned.sldprt";
  LONG openErrors = -1, openWarnings = -1;
  ASSERT_EQ(app_->OpenDocument(_bstr_t(dimensionedFile.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(),
                               &openErrors, &openWarnings, dimensioned.out()),
            S_OK);
  ASSERT_TRUE(dimensioned);
  heldC<ISwFeature> extrusion;
  heldC<IDispatch> displayDimension;
  heldC<ISwDimension> dimension;
  ASSERT_EQ(dimensioned->FirstFeature(extrusion.out()), S_OK);
  // The display dimension comes from the feature as an IDispatch, is queried for its interface,
  // and only then leads to the dimension itself. Both interfaces have rows of their own, so both
  // holders are kept.
  ASSERT_EQ(extrusion->GetFirstDisplayDimension(displayDimension.out()), S_OK);
  ASSERT_TRUE(displayDimension);
  heldC<ISwDisplayDimension> display;
  ASSERT_EQ(
      displayDimension->QueryInterface(ISwDisplayDimension::iid, reinterpret_cast<void**>(display.out())),
      S_OK);
  ASSERT_EQ(display->GetDimension(dimension.out()), S_OK);
  heldC<ISwConfigurationParamSource> parameterSource;
  ASSERT_EQ(dimensioned->ConfigurationParamSource(parameterSource.out()), S_OK);
  heldC<ISwCustomPropertyManager> propertyManager;
  // The empty configuration name stands for the document's own properties, as in the custom
  // property test below.
  ASSERT_EQ(extension->CustomPropertyManager(_bstr_t(u"").GetBSTR(), propertyManager.out()), S_OK);
  // The design table of a document that has one.
  heldC<ISwModelDoc> designed;
  const std::string designedFile =
      std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/designtable.sldprt";
  ASSERT_EQ(app_->OpenDocument(_bstr_t(designedFile.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(),
                               &openErrors, &openWarnings, designed.out()),
            S_OK);
  ASSERT_TRUE(designed);
  heldC<ISwDesignTable> designTable;
  ASSERT_EQ(designed->GetDesignTable(designTable.out()), S_OK);
  ASSERT_TRUE(designTable);
  // The segment enumeration of the sketch.
  heldC<ISwSketchSegmentEnum> segmentEnumeration;
  ASSERT_EQ(sketch->EnumSketchSegments(segmentEnumeration.out()), S_OK);
  ASSERT_TRUE(segmentEnumeration);
  // A mate reference (its feature is also its reference entity) and a vertex of the block, picked
  // by the control through its journal name.
  heldC<ISwModelDoc> referenced;
  const std::string referencedFile =
      std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/mateReference.sldprt";
  ASSERT_EQ(app_->OpenDocument(_bstr_t(referencedFile.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(),
                               &openErrors, &openWarnings, referenced.out()),
            S_OK);
  ASSERT_TRUE(referenced);
  heldC<ISwFeature> frontPlane, referenceFeature;
  ASSERT_EQ(referenced->FirstFeature(frontPlane.out()), S_OK);
  // The mate reference is the second feature of its file, directly after the first plane.
  ASSERT_EQ(frontPlane->GetNextFeature(referenceFeature.out()), S_OK);
  heldC<ISwMateReference> mateReference;
  heldC<ISwReferenceEntity> referenceEntity;
  ASSERT_EQ(
      referenceFeature->QueryInterface(ISwMateReference::iid, reinterpret_cast<void**>(mateReference.out())),
      S_OK);
  ASSERT_EQ(referenceFeature->QueryInterface(ISwReferenceEntity::iid,
                                             reinterpret_cast<void**>(referenceEntity.out())),
            S_OK);
  std::string vertexName;
  {
    // The first call passes no buffer and answers the length needed; the extra element leaves room
    // for the terminating zero. The second call fills the buffer, and its answer is dropped
    // because the size is already known.
    std::vector<char> buffer(static_cast<size_t>(swControl().ledger(nullptr, 0)) + 1);
    (void)swControl().ledger(buffer.data(), static_cast<int32_t>(buffer.size()));
    // A ledger line begins with an object's journal name followed by a space, and the name is cut
    // at that space. The space in the search text matters: ".vertices.1 " matches the first vertex
    // but not ".vertices.12 ", which ".vertices.1" alone would also find. The loop ends at the
    // first match.
    std::istringstream lines(buffer.data());
    for (std::string entry; vertexName.empty() && std::getline(lines, entry);)
      if (entry.find(".vertices.1 ") != std::string::npos) vertexName = entry.substr(0, entry.find(' '));
  }
  ASSERT_FALSE(vertexName.empty());
  ASSERT_EQ(swControl().addPick(position, vertexName.c_str(), nullptr, nullptr, 3), 0);
  // The part already has earlier selections, so the index of the new pick is not assumed. Selected
  // objects are numbered from 1, which makes the count also the index of the last one.
  LONG selectedCount = 0;
  ASSERT_EQ(selection->GetSelectedObjectCount(&selectedCount), S_OK);
  heldC<IDispatch> picked;
  ASSERT_EQ(selection->GetSelectedObject(selectedCount, picked.out()), S_OK);
  heldC<ISwVertex> vertex;
  ASSERT_TRUE(picked);
  ASSERT_EQ(picked->QueryInterface(ISwVertex::iid, reinterpret_cast<void**>(vertex.out())), S_OK);
  // A drawing, its sheet and the sheet's object.
  const int32_t drawingAt = swControl().newDocument("drawing.drwdot");
  ASSERT_GT(drawingAt, 0);
  heldC<ISwModelDoc> drawingDoc;
  document(drawingAt, drawingDoc);
  heldC<ISwDrawingDoc> drawing;
  ASSERT_EQ(drawingDoc->QueryInterface(ISwDrawingDoc::iid, reinterpret_cast<void**>(drawing.out())), S_OK);
  heldC<ISwSheet> sheet;
  ASSERT_EQ(drawing->GetCurrentSheet(sheet.out()), S_OK);
  heldC<ISwSheetObject> sheetObject;
  ASSERT_EQ(sheet->GetSheetObject(sheetObject.out()), S_OK);
  heldC<ISwMassProperty> massProperty;
  ASSERT_EQ(extension->CreateMassProperty(massProperty.out()), S_OK);
  // A linear pattern of the template's origin feature and its definition.
  VARIANT_BOOL picked2 = VARIANT_FALSE;
  ASSERT_EQ(
      doc->SelectByName(_bstr_t(u"Origin").GetBSTR(), _bstr_t(u"BODYFEATURE").GetBSTR(), 0, 0, 0, &picked2),
      S_OK);
  heldC<ISwFeature> patternFeature;
  // Patterns what is selected in the part, hence the selection of the origin just before. The
  // answer is a feature; its settings are a separate object, reached through GetDefinition.
  ASSERT_EQ(
      creation->FeatureLinearPattern(2, 1.0, 1, 1.0, VARIANT_FALSE, VARIANT_FALSE, _bstr_t(u"").GetBSTR(),
                                     _bstr_t(u"").GetBSTR(), VARIANT_FALSE, patternFeature.out()),
      S_OK);
  ASSERT_TRUE(patternFeature);
  heldC<IDispatch> patternDefinition;
  ASSERT_EQ(patternFeature->GetDefinition(patternDefinition.out()), S_OK);
  heldC<ISwPatternData> patternData;
  ASSERT_EQ(
      patternDefinition->QueryInterface(ISwPatternData::iid, reinterpret_cast<void**>(patternData.out())),
      S_OK);
  // Pairs each interface with the object its rows are called on. The pointers hold no reference,
  // so the holders and vectors above must stay alive until the loop below ends. A new interface in
  // the slot table needs an entry here, or its rows stop at the null check on target. Some objects
  // stand for two interfaces: the plane serves as feature and reference plane, and the first edge
  // as edge and entity.
  const std::vector<std::pair<IID, IUnknown*>> objects{{ISwApplication::iid, app_.p},
                                                       {ISwDrawingDoc::iid, drawing.p},
                                                       {ISwSheet::iid, sheet.p},
                                                       {ISwSheetObject::iid, sheetObject.p},
                                                       {ISwMateReference::iid, mateReference.p},
                                                       {ISwReferenceEntity::iid, referenceEntity.p},
                                                       {ISwVertex::iid, vertex.p},
                                                       {ISwConfigurationManager::iid, configurations.p},
                                                       {ISwAttributeDef::iid, definition.p},
                                                       {ISwAttribute::iid, attribute.p},
                                                       {ISwParameter::iid, parameter.p},
                                                       {ISwSurface::iid, surface.p},
                                                       {ISwEdge::iid, edges[0].get()},
                                                       {ISwCurve::iid, curve.p},
                                                       {ISwSketchSegment::iid, segment.p},
                                                       {ISwMathUtility::iid, utility.p},
                                                       {ISwMathVector::iid, vector.p},
                                                       {ISwPartDoc::iid, part.p},
                                                       {ISwAssemblyDoc::iid, assemblyDoc.p},
                                                       {ISwBody::iid, body[0].get()},
                                                       {ISwFace::iid, face.p},
                                                       {ISwComponent::iid, assembly.components[0].get()},
                                                       {ISwMathTransform::iid, transform.p},
                                                       {ISwSketchRelationManager::iid, relations.p},
                                                       {ISwModelDoc::iid, doc.p},
                                                       {ISwSelectionManager::iid, selection.p},
                                                       {ISwModelView::iid, view.p},
                                                       {ISwFeatureManager::iid, creation.p},
                                                       {ISwModelDocExtension::iid, extension.p},
                                                       {ISwConfiguration::iid, configuration.p},
                                                       {ISwFeature::iid, plane.p},
                                                       {ISwRefPlane::iid, plane.p},
                                                       {ISwMeasure::iid, measure.p},
                                                       {ISwSketch::iid, sketch.p},
                                                       {ISwSketchPoint::iid, points[0].get()},
                                                       {ISwTreeItem::iid, treeRoot.p},
                                                       {ISwDisplayDimension::iid, display.p},
                                                       {ISwDimension::iid, dimension.p},
                                                       {ISwConfigurationParamSource::iid, parameterSource.p},
                                                       {ISwCustomPropertyManager::iid, propertyManager.p},
                                                       {ISwEntity::iid, edges[0].get()},
                                                       {ISwSketchSegmentEnum::iid, segmentEnumeration.p},
                                                       {ISwMassProperty::iid, massProperty.p},
                                                       {ISwPatternData::iid, patternData.p},
                                                       {ISwDesignTable::iid, designTable.p},

                                                       {ISwModelDocOlder::iid, olderDoc.p},
                                                       {ISwMate::iid, mate.p}};
  // For each row, finds the object, clears the journal, calls the slot and compares the single
  // entry that results. The trace text names the row, since the failure messages themselves would
  // not tell which one was being probed.
  for (const rowS& row : rows()) {
    SCOPED_TRACE(row.interfaceName + " " + std::to_string(row.slot) + " " + row.method);
    IUnknown* target = nullptr;
    for (const auto& [iid, object] : objects)
      if (IsEqualIID(iid, row.iid)) target = object;
    ASSERT_NE(target, nullptr);
    // Without this the journal would still hold the set-up calls and the probes of earlier rows,
    // and the size check below could not expect exactly one entry.
    swControl().reset();
    (void)row.probe(target, row.slot);
    const std::vector<journalCallS> calls = journal();
    // Fatal on purpose of the lines after it: they read calls[0], which must exist. More than one
    // entry would mean that the slot led to further journaled calls.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].member, row.method);
    EXPECT_EQ(calls[0].interfaceId, iidText(row.iid));
    EXPECT_EQ(calls[0].slot, row.slot);
  }
}

// Starts from a copy of the real table that must pass, then breaks one thing at a time, so each
// refusal can be traced to that one change.
TEST_F(solidWorksTest, TheTableCheckRefusesATwiceUsedSlotAndARowWithoutMethod) {
  std::vector<cadauto::slotRowS> table;
  // Every row gets the same method text "m", and the table is still accepted. The check therefore
  // does not ask for distinct method names, and a repeat is a matter of the slot. The name
  // pointers stay good because rows() keeps its strings for the whole run.
  for (const rowS& row : rows())
    table.push_back({row.iid, row.interfaceName.c_str(), row.slot, u"m", row.roleOnly});
  EXPECT_EQ(cadauto::checkSlotTable(table), "");
  auto twice = table;
  // Appends the fourth row again, so one interface has the same slot twice. The message has to
  // contain "twice", which tells this refusal from the one for a lacking name.
  twice.push_back(table[3]);
  EXPECT_NE(cadauto::checkSlotTable(twice).find("twice"), std::string::npos);
  auto unnamed = table;
  // An empty name and, further down, a null pointer are both refused. For the null one just the
  // refusal is checked, not its wording.
  unnamed[2].method = u"";
  EXPECT_NE(cadauto::checkSlotTable(unnamed).find("no method"), std::string::npos);
  auto none = table;
  none[0].method = nullptr;
  EXPECT_NE(cadauto::checkSlotTable(none), "");
}

// Role-only rows come after their interface's highest named slot.
TEST_F(solidWorksTest, RoleOnlyRowsFollowTheirInterfacesNamedSlotsAndMembersListsExactlyTheRows) {
  // Compares each role-only row with each named row of the same interface. Being greater than
  // every one of them is the same as being greater than the highest, so no maximum has to be
  // worked out. An interface that has rows of one kind alone passes without a comparison.
  for (const rowS& row : rows())
    if (row.roleOnly)
      for (const rowS& other : rows())
        if (IsEqualIID(other.iid, row.iid) && !other.roleOnly) {
          EXPECT_GT(row.slot, other.slot) << row.method;
        }
  std::ifstream members(std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/MEMBERS.md");
  ASSERT_TRUE(members.good());
  std::set<std::tuple<std::string, int, std::string>> listed, table;
  // Matches table lines that begin with an interface, a slot number and a method, the names in
  // backquotes. With an invented slot, "| `ISwFace` | 12 | `GetNextFace` |" gives the entry
  // (ISwFace, 12, GetNextFace). Headings, separators and prose do not match and are skipped, and
  // so is a row written in another layout, which then shows up as missing in the final comparison.
  const std::regex line(R"(^\| `(ISw\w+)` \| (\d+) \| `(\w+)` \|)");
  for (std::string text; std::getline(members, text);) {
    std::smatch m;
    if (std::regex_search(text, m, line)) {
      // A set would silently swallow a repeated line, so the insertion result is checked as well.
      EXPECT_TRUE(listed.emplace(m[1], std::stoi(m[2]), m[3]).second) << text;
    }
  }
  for (const rowS& row : rows()) table.emplace(row.interfaceName, row.slot, row.method);
  // Equality works in both directions: a row left out of MEMBERS.md fails, and so does a listed
  // line that the slot table no longer has.
  EXPECT_EQ(listed, table);
}

// A point as the link passes one: a VARIANT holding an array of three doubles.
_variant_t pointValue(double x, double y, double z) {
  // The array copies each double as it is put in, so the local values may go out of scope. The
  // const_cast is there because SafeArrayPutElement takes a pointer to non-const data although it
  // just reads from it.
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 3);
  const double values[3] = {x, y, z};
  for (LONG k = 0; k < 3; ++k) (void)SafeArrayPutElement(array, &k, const_cast<double*>(&values[k]));
  return cadauto::arrayValue(array, VT_R8);
}

// The names of the features from the first by next.
std::vector<std::u16string> featureNames(ISwModelDoc* doc) {
  // Each feature answered by FirstFeature or GetNextFeature is a reference this loop must release.
  // The next feature is fetched before the current one is let go, since the call needs a live
  // object. The walk ends when S_OK comes with a null feature.
  std::vector<std::u16string> names;
  ISwFeature* feature = nullptr;
  EXPECT_EQ(doc->FirstFeature(&feature), S_OK);
  while (feature) {
    BSTR name = nullptr;
    EXPECT_EQ(feature->GetName(&name), S_OK);
    names.push_back(text(name));
    SysFreeString(name);
    ISwFeature* next = nullptr;
    EXPECT_EQ(feature->GetNextFeature(&next), S_OK);
    feature->Release();
    feature = next;
  }
  return names;
}

// The feature of that name, by the walk.
void featureNamed(ISwModelDoc* doc, const std::u16string& wanted, heldC<ISwFeature>& out) {
  // Leaves the feature found in out with its reference. If no name matches, out ends up empty and
  // no assertion fails here, so the caller has to check. The comparison is exact, upper and lower
  // case included.
  ASSERT_EQ(doc->FirstFeature(out.out()), S_OK);
  while (out) {
    BSTR name = nullptr;
    ASSERT_EQ(out->GetName(&name), S_OK);
    const bool found = text(name) == wanted;
    SysFreeString(name);
    if (found) return;
    ISwFeature* next = nullptr;
    ASSERT_EQ(out->GetNextFeature(&next), S_OK);
    out->Release();
    // Assigns the raw member because the old reference was released on the line before and next
    // already carries its own; going through out() or another holder is not needed.
    out.p = next;
  }
}

// Runs one part through its changes in sequence and compares the written file at the end. The
// steps build on each other: the renamed plane, the added plane and the order of features all end
// up in the file, so changing a step here also means changing the fixture written.sldprt.
TEST_F(solidWorksTest, ATemplatePartIsWalkedRenamedGivenAPlaneAndWrittenAsTheExpectedFile) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  document(position, doc);
  EXPECT_EQ(featureNames(doc.p),
            (std::vector<std::u16string>{u"Comments", u"Sensors", u"Material", u"Front Plane", u"Top Plane",
                                         u"Right Plane", u"Origin"}));
  LONG type = 0;
  ASSERT_EQ(doc->GetType(&type), S_OK);
  EXPECT_EQ(type, 1);

  // A name written is read back; the plane answers its parameters through the plane interface.
  heldC<ISwFeature> top;
  featureNamed(doc.p, u"Top Plane", top);
  ASSERT_TRUE(top);
  ASSERT_EQ(top->SetName(_bstr_t(u"Base").GetBSTR()), S_OK);
  heldC<IDispatch> specific;
  ASSERT_EQ(top->GetSpecificFeature(specific.out()), S_OK);
  heldC<ISwRefPlane> plane;
  ASSERT_EQ(specific->QueryInterface(ISwRefPlane::iid, reinterpret_cast<void**>(plane.out())), S_OK);
  // A plain VARIANT, unlike the _variant_t used elsewhere, so it must be initialised before the
  // call and cleared after it to free the array.
  VARIANT parameters;
  VariantInit(&parameters);
  ASSERT_EQ(plane->GetPlaneParameters(&parameters), S_OK);
  EXPECT_EQ(parameters.vt, VT_ARRAY | VT_R8);
  VariantClear(&parameters);
  // A feature of another type has no plane interface.
  heldC<ISwFeature> origin;
  featureNamed(doc.p, u"Origin", origin);
  heldC<ISwRefPlane> none;
  EXPECT_EQ(origin->QueryInterface(ISwRefPlane::iid, reinterpret_cast<void**>(none.out())), E_NOINTERFACE);
  heldC<ISwFeature> sub;
  // The absence of a sub-feature is reported as S_OK with a null object, not as a failed status.
  ASSERT_EQ(origin->GetFirstSubFeature(sub.out()), S_OK);
  EXPECT_FALSE(sub);

  // Three points add "Plane1"; three on one line add nothing and answer false.
  VARIANT_BOOL created = 0;
  // The steps from the first point are (1, 0, 0) and (0, 1, 0). Their cross product is (0, 0, 1),
  // which is not zero, so the points fix a plane at z = 0.01. In the next call the steps are (1,
  // 0, 0) and (2, 0, 0) with cross product zero, and no plane results.
  ASSERT_EQ(doc->CreatePlaneThroughThreePoints(pointValue(0, 0, 0.01), pointValue(1, 0, 0.01),
                                               pointValue(0, 1, 0.01), VARIANT_TRUE, &created),
            S_OK);
  EXPECT_EQ(created, VARIANT_TRUE);
  ASSERT_EQ(doc->CreatePlaneThroughThreePoints(pointValue(0, 0, 0), pointValue(1, 0, 0), pointValue(2, 0, 0),
                                               VARIANT_TRUE, &created),
            S_OK);
  EXPECT_EQ(created, VARIANT_FALSE);
  // Points that fix no plane are answered with S_OK and false, but an argument that is no array of
  // doubles is a failed call with a type mismatch.
  const _variant_t notAPoint(2.0);
  EXPECT_EQ(doc->CreatePlaneThroughThreePoints(notAPoint, pointValue(1, 0, 0), pointValue(2, 0, 0),
                                               VARIANT_TRUE, &created),
            DISP_E_TYPEMISMATCH);
  // That "Plane1" is still last also shows that the two unsuccessful calls added no feature.
  EXPECT_EQ(featureNames(doc.p).back(), u"Plane1");

  // Selection by name: a plane by "PLANE", nothing for a feature of another type.
  heldC<ISwSelectionManager> selection;
  ASSERT_EQ(doc->SelectionManager(selection.out()), S_OK);
  VARIANT_BOOL selected = 0;
  ASSERT_EQ(doc->SelectByName(_bstr_t(u"Plane1").GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0, 0, 0, &selected),
            S_OK);
  EXPECT_EQ(selected, VARIANT_TRUE);
  ASSERT_EQ(doc->SelectByName(_bstr_t(u"Origin").GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0, 0, 0, &selected),
            S_OK);
  EXPECT_EQ(selected, VARIANT_FALSE);
  LONG count = 0;
  // The count is still 1 after the unsuccessful selection of "Origin": a selection that finds
  // nothing keeps what was selected before.
  ASSERT_EQ(selection->GetSelectedObjectCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  heldC<IDispatch> first;
  ASSERT_EQ(selection->GetSelectedObject(1, first.out()), S_OK);
  heldC<ISwFeature> firstFeature;
  ASSERT_EQ(first->QueryInterface(ISwFeature::iid, reinterpret_cast<void**>(firstFeature.out())), S_OK);
  ASSERT_EQ(doc->ClearSelection(VARIANT_TRUE), S_OK);
  ASSERT_EQ(selection->GetSelectedObjectCount(&count), S_OK);
  EXPECT_EQ(count, 0);

  const std::string file = at("written.sldprt");
  // Written under a temporary path and then compared with the fixture of the expected content.
  ASSERT_EQ(swControl().writeDocument(position, file.c_str()), 0);
  EXPECT_TRUE(fileIsFixture(file, "written.sldprt"));
}

// Selection through the extension adds to the selection or replaces it, and leaves it as it was
// when nothing of that name and type is there; the measure gives the distance of two planes' points
// and refuses anything else.
TEST_F(solidWorksTest, TheExtensionSelectsByNameAndTypeAndMeasuresBetweenPlanesAndOrigins) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  document(position, doc);
  heldC<ISwModelDocExtension> extension;
  ASSERT_EQ(doc->Extension(extension.out()), S_OK);
  heldC<ISwSelectionManager> selection;
  ASSERT_EQ(doc->SelectionManager(selection.out()), S_OK);
  VARIANT_BOOL created = 0;
  // Puts the new plane's first point at (3, 0, 4), which gives the measure below a distance that
  // can be checked by hand.
  ASSERT_EQ(doc->CreatePlaneThroughThreePoints(pointValue(3, 0, 4), pointValue(4, 0, 4), pointValue(3, 1, 4),
                                               VARIANT_TRUE, &created),
            S_OK);
  ASSERT_EQ(created, VARIANT_TRUE);

  // The coordinates 1, 2, 3 are the same in every call and match none of the features, so the
  // results checked here depend on name, type and the append flag.
  const auto select = [&](const char16_t* name, const char16_t* type, bool append) {
    VARIANT_BOOL selected = 0;
    const _variant_t callout;
    EXPECT_EQ(extension->SelectByID2(_bstr_t(name).GetBSTR(), _bstr_t(type).GetBSTR(), 1, 2, 3,
                                     append ? VARIANT_TRUE : VARIANT_FALSE, 0, callout, 0, &selected),
              S_OK);
    return selected == VARIANT_TRUE;
  };
  // Reads the selection back by index, which runs from 1 to the count, and so shows the order of
  // selection as well as its content.
  const auto selectedNames = [&] {
    std::vector<std::u16string> names;
    LONG count = 0;
    EXPECT_EQ(selection->GetSelectedObjectCount(&count), S_OK);
    for (LONG k = 1; k <= count; ++k) {
      heldC<IDispatch> object;
      EXPECT_EQ(selection->GetSelectedObject(k, object.out()), S_OK);
      heldC<ISwFeature> feature;
      EXPECT_EQ(object->QueryInterface(ISwFeature::iid, reinterpret_cast<void**>(feature.out())), S_OK);
      BSTR name = nullptr;
      EXPECT_EQ(feature->GetName(&name), S_OK);
      names.push_back(text(name));
      SysFreeString(name);
    }
    return names;
  };
  EXPECT_TRUE(select(u"Front Plane", u"PLANE", false));
  EXPECT_TRUE(select(u"Plane1", u"PLANE", true));
  EXPECT_EQ(selectedNames(), (std::vector<std::u16string>{u"Front Plane", u"Plane1"}));
  // Neither call appends, so a hit would have replaced the selection. Both miss: the origin is not
  // a "PLANE", and "front plane" differs from "Front Plane" in case. The two planes selected
  // before must still be there.
  EXPECT_FALSE(select(u"Origin", u"PLANE", false));
  EXPECT_FALSE(select(u"front plane", u"PLANE", false));
  EXPECT_EQ(selectedNames(), (std::vector<std::u16string>{u"Front Plane", u"Plane1"}));
  // The origin answers to the type "EXTSKETCHPOINT". As the call does not append, it replaces both
  // planes.
  EXPECT_TRUE(select(u"Origin", u"EXTSKETCHPOINT", false));
  EXPECT_EQ(selectedNames(), (std::vector<std::u16string>{u"Origin"}));

  heldC<ISwMeasure> measure;
  ASSERT_EQ(extension->CreateMeasure(measure.out()), S_OK);
  heldC<ISwFeature> front, plane1, origin, comments;
  featureNamed(doc.p, u"Front Plane", front);
  featureNamed(doc.p, u"Plane1", plane1);
  featureNamed(doc.p, u"Origin", origin);
  featureNamed(doc.p, u"Comments", comments);
  ASSERT_TRUE(front && plane1 && origin && comments);
  // Builds an array of VARIANTs that each hold an object, unlike dispatchArray, which makes an
  // array of plain object pointers. The assembly test passes that other form to the same
  // Calculate, so both forms are covered. SafeArrayPutElement copies the VARIANT with its own
  // reference, so element can be released after each round.
  const auto entities = [](std::vector<IDispatch*> objects) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(objects.size()));
    for (LONG k = 0; k < static_cast<LONG>(objects.size()); ++k) {
      _variant_t element(objects[k]);
      EXPECT_EQ(SafeArrayPutElement(array, &k, &element), S_OK);
    }
    return cadauto::arrayValue(array, VT_VARIANT);
  };
  // One input for the measure, with the flag and the distance expected after it. A refused input
  // is expected to give 0.0.
  struct caseS {
    const char* what;
    _variant_t entities;
    bool done;
    double distance;
  };
  // From (0, 0, 0) to (3, 0, 4) the distance is the root of 9 + 16, which is 5. The perpendicular
  // distance between the parallel planes z = 0 and z = 4 would be 4, so the expected value also
  // shows that the measure goes from point to point.
  const std::vector<caseS> cases{
      {"two planes", entities({front.p, plane1.p}), true, 5.0},
      {"a plane and the origin", entities({plane1.p, origin.p}), true, 5.0},
      {"a plane and a feature that is neither", entities({front.p, comments.p}), false, 0.0},
      {"one plane", entities({plane1.p}), false, 0.0},
      {"three planes", entities({front.p, plane1.p, front.p}), false, 0.0},
      {"not an array", _variant_t(2.0), false, 0.0},
  };
  // One measure object serves all cases, in this order. The refused ones come after two results of
  // 5.0, so their 0.0 shows that a refusal clears the earlier distance.
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with the opposite of what a refusal gives, so a call that wrote nothing would fail
    // those cases. The distance starts at -1 for the same reason.
    VARIANT_BOOL done = VARIANT_TRUE;
    ASSERT_EQ(measure->Calculate(c.entities, &done), S_OK);
    EXPECT_EQ(done, c.done ? VARIANT_TRUE : VARIANT_FALSE);
    double distance = -1;
    ASSERT_EQ(measure->GetDistance(&distance), S_OK);
    EXPECT_DOUBLE_EQ(distance, c.distance);
  }
}

// A profile feature answers the sketch interface; its points are read and moved, a selected sketch
// is opened for editing and answers as the active one, and the moved point is written back.
TEST_F(solidWorksTest, AProfileSketchsPointsAreReadAndMovedAndTheSelectedSketchIsEdited) {
  heldC<ISwModelDoc> doc;
  heldC<ISwFeature> feature;
  heldC<ISwSketch> sketch;
  openSketch(app_.p, doc, feature, sketch);
  LONG value = 0;
  ASSERT_EQ(sketch->SketchCall47(&value), S_OK);
  EXPECT_EQ(value, 1);
  // The list holds a reference to each point, so a point moved through it is the same one the
  // sketch writes out later.
  const sketchPointsT points = sketchPoints(sketch.p);
  ASSERT_EQ(points.size(), 2u);
  double x = 0, y = 0, z = -1;
  ASSERT_EQ(points[1]->GetX(&x), S_OK);
  ASSERT_EQ(points[1]->GetY(&y), S_OK);
  ASSERT_EQ(points[1]->GetZ(&z), S_OK);
  EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{0.03, 0.02, 0.0}));
  // Moves the first point; the second keeps its coordinates. The move reaches the file compared at
  // the end of the test.
  ASSERT_EQ(points[0]->SetCoords(0.5, -0.25, 0.125), S_OK);
  ASSERT_EQ(points[0]->GetX(&x), S_OK);
  EXPECT_EQ(x, 0.5);

  // Nothing selected, or a feature that is no sketch: no active sketch.
  heldC<ISwSketch> active;
  // With nothing selected the call still returns S_OK; that no sketch was opened can be seen from
  // the null answer of GetActiveSketch2 alone.
  ASSERT_EQ(doc->EditSketch(), S_OK);
  ASSERT_EQ(doc->GetActiveSketch2(active.out()), S_OK);
  EXPECT_FALSE(active);
  VARIANT_BOOL selected = 0;
  ASSERT_EQ(doc->SelectByName(_bstr_t(u"Boss-Extrude1").GetBSTR(), _bstr_t(u"BODYFEATURE").GetBSTR(), 0, 0, 0,
                              &selected),
            S_OK);
  ASSERT_EQ(doc->EditSketch(), S_OK);
  ASSERT_EQ(doc->GetActiveSketch2(active.out()), S_OK);
  EXPECT_FALSE(active);
  // Takes the boss out of the selection first, so that the sketch is the one selected entry
  // EditSketch finds.
  ASSERT_EQ(doc->ClearSelection(VARIANT_TRUE), S_OK);
  ASSERT_EQ(
      doc->SelectByName(_bstr_t(u"Sketch1").GetBSTR(), _bstr_t(u"SKETCH").GetBSTR(), 0, 0, 0, &selected),
      S_OK);
  ASSERT_EQ(selected, VARIANT_TRUE);
  ASSERT_EQ(doc->EditSketch(), S_OK);
  ASSERT_EQ(doc->GetActiveSketch2(active.out()), S_OK);
  ASSERT_TRUE(active);
  heldC<IUnknown> activeObject, sketchObject;
  // Both sides are brought to IUnknown before comparing, because that is the pointer COM
  // guarantees to be the same for one object.
  ASSERT_EQ(active->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(activeObject.out())), S_OK);
  ASSERT_EQ(sketch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(sketchObject.out())), S_OK);
  EXPECT_EQ(activeObject.p, sketchObject.p);

  int32_t position = 0;
  // The document was opened through the application and came without a position, but writeDocument
  // needs one. The loop looks through the positions from 1 and ends as soon as one is found; each
  // candidate is released at the end of its round.
  for (int32_t k = 1; k <= swControl().documentCount() && !position; ++k) {
    heldC<ISwModelDoc> open;
    document(k, open);
    if (open.p == doc.p) position = k;
  }
  ASSERT_GT(position, 0);
  const std::string file = at("moved.sldprt");
  ASSERT_EQ(swControl().writeDocument(position, file.c_str()), 0);
  EXPECT_TRUE(fileIsFixture(file, "moved.sldprt"));
}

// The place of the open document among the application's documents (from 1), 0 for none.
int32_t positionOf(solidWorksTest& test, ISwModelDoc* doc);

// A sketch is selected by its name at the document ("Sketch1@Bracket") and opened; its point
// "Point1" of the active sketch is selected at its coordinates and moved to a model point mapped
// with the sketch's transform, then selected as "Point1@Sketch1" and related to a plane.
TEST_F(solidWorksTest, ASketchsPointIsSelectedByNameMovedThroughItsTransformAndRelated) {
  heldC<ISwModelDoc> doc;
  heldC<ISwFeature> feature;
  heldC<ISwSketch> sketch;
  openSketch(app_.p, doc, feature, sketch);
  heldC<ISwModelDocExtension> extension;
  ASSERT_EQ(doc->Extension(extension.out()), S_OK);
  heldC<ISwSelectionManager> selection;
  ASSERT_EQ(doc->SelectionManager(selection.out()), S_OK);
  // The coordinates default to 0 because a full name such as "Sketch1@Bracket" finds its object
  // without them. A later call passes a point's real coordinates.
  const auto select = [&](const char16_t* name, const char16_t* type, bool append, double x = 0, double y = 0,
                          double z = 0) {
    VARIANT_BOOL selected = 0;
    const _variant_t callout;
    EXPECT_EQ(extension->SelectByID2(_bstr_t(name).GetBSTR(), _bstr_t(type).GetBSTR(), x, y, z,
                                     append ? VARIANT_TRUE : VARIANT_FALSE, 0, callout, 0, &selected),
              S_OK);
    return selected == VARIANT_TRUE;
  };
  const auto selectedCount = [&] {
    LONG count = -1;
    EXPECT_EQ(selection->GetSelectedObjectCount(&count), S_OK);
    return count;
  };
  // Checks for an object before comparing, since identity gives null for a null pointer and two
  // nulls would count as a match.
  const auto selectedIs = [&](LONG index, IUnknown* expected) {
    heldC<IDispatch> object;
    EXPECT_EQ(selection->GetSelectedObject(index, object.out()), S_OK);
    return object && identity(object.p) == identity(expected);
  };
  const sketchPointsT points = sketchPoints(sketch.p);
  ASSERT_EQ(points.size(), 2u);

  // Names the document does not hold, or of the wrong type, select nothing.
  struct refusedS {
    const char16_t* name;
    const char16_t* type;
  };
  // Each entry fails for a reason of its own: the boss is no sketch, the document is not called
  // "Other", the document name may stand just once, no sketch is active for a bare "Point1", there
  // are two points and no third, "01" is not how a point is numbered, a plane has no points, and a
  // sketch point is not of type "SKETCH". The loop must run before EditSketch: once the sketch is
  // open, the bare "Point1" is found.
  for (const refusedS& refused : {refusedS{u"Boss-Extrude1@Bracket", u"SKETCH"},
                                  {u"Sketch1@Other", u"SKETCH"},
                                  {u"Sketch1@Bracket@Bracket", u"SKETCH"},
                                  {u"Point1", u"SKETCHPOINT"},
                                  {u"Point3@Sketch1", u"SKETCHPOINT"},
                                  {u"Point01@Sketch1", u"SKETCHPOINT"},
                                  {u"Point1@Front Plane", u"SKETCHPOINT"},
                                  {u"Point1@Sketch1", u"SKETCH"}}) {
    SCOPED_TRACE(_bstr_t(refused.name).toUtf8());
    EXPECT_FALSE(select(refused.name, refused.type, false));
  }
  EXPECT_EQ(selectedCount(), 0);

  // Selecting the sketch and opening it go together, as EditSketch takes the sketch from the
  // selection.
  ASSERT_TRUE(select(u"Sketch1@Bracket", u"SKETCH", false));
  ASSERT_EQ(doc->EditSketch(), S_OK);
  heldC<ISwSketch> active;
  ASSERT_EQ(doc->GetActiveSketch2(active.out()), S_OK);
  ASSERT_TRUE(active);
  EXPECT_EQ(identity(active.p), identity(sketch.p));
  heldC<ISwMathTransform> transform;
  ASSERT_EQ(active->ModelToSketchTransform(transform.out()), S_OK);
  ASSERT_TRUE(transform);
  _variant_t values;
  ASSERT_EQ(transform->ArrayData(&values), S_OK);
  ASSERT_EQ(values.vt, VT_ARRAY | VT_R8);
  // The 16 numbers are nine of rotation, then three of translation at 9 to 11, then the scale at
  // 12, then three that are zero here. This sketch has the unit rotation, the scale 1 and the
  // translation (0, 0, -0.01).
  std::vector<double> array(16);
  for (LONG k = 0; k < 16; ++k) ASSERT_EQ(SafeArrayGetElement(values.parray, &k, &array[k]), S_OK);
  EXPECT_EQ(array, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -0.01, 1, 0, 0, 0}));

  // "Point1" of the active sketch at its coordinates; the model point (0.01, 0.02, 0.02) moves by
  // the transform's translation.
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(points[0]->GetX(&x), S_OK);
  ASSERT_EQ(points[0]->GetY(&y), S_OK);
  ASSERT_EQ(points[0]->GetZ(&z), S_OK);
  ASSERT_TRUE(select(u"Point1", u"SKETCHPOINT", false, x, y, z));
  ASSERT_EQ(selectedCount(), 1);
  EXPECT_TRUE(selectedIs(1, points[0].get()));
  heldC<IDispatch> chosen;
  ASSERT_EQ(selection->GetSelectedObject(1, chosen.out()), S_OK);
  heldC<ISwSketchPoint> point;
  ASSERT_EQ(chosen->QueryInterface(ISwSketchPoint::iid, reinterpret_cast<void**>(point.out())), S_OK);
  // Adding the translation is enough because the rotation and scale were just checked to change
  // nothing. With the numbers, (0.01, 0.02, 0.02) becomes (0.01, 0.02, 0.02 - 0.01), that is
  // (0.01, 0.02, 0.01). A turned sketch would need the rotation applied as well.
  ASSERT_EQ(point->SetCoords(0.01 + array[9], 0.02 + array[10], 0.02 + array[11]), S_OK);
  ASSERT_EQ(doc->DocumentCall410(1), S_OK);
  ASSERT_EQ(doc->DocumentCall655(VARIANT_TRUE), S_OK);

  // "Point1@Sketch1" (also at the document) and "Point2@Sketch1" appended.
  ASSERT_TRUE(select(u"Point1@Sketch1@Bracket", u"SKETCHPOINT", false));
  ASSERT_TRUE(select(u"Point2@Sketch1", u"SKETCHPOINT", true));
  ASSERT_EQ(selectedCount(), 2);
  EXPECT_TRUE(selectedIs(1, points[0].get()));
  EXPECT_TRUE(selectedIs(2, points[1].get()));
  ASSERT_EQ(doc->ClearSelection(VARIANT_TRUE), S_OK);
  EXPECT_EQ(selectedCount(), 0);

  heldC<ISwFeature> front;
  ASSERT_EQ(doc->FirstFeature(front.out()), S_OK);
  heldC<ISwSketchRelationManager> relations;
  ASSERT_EQ(active->RelationManager(relations.out()), S_OK);
  ASSERT_TRUE(relations);
  // Uses the references in chosen and front, not the selection, which has been cleared. Holding an
  // object and having it selected are independent of each other.
  const _variant_t heldEntities = dispatchArray({chosen.p, front.p});
  heldC<IDispatch> relation;
  ASSERT_EQ(relations->AddRelation(heldEntities, 9, relation.out()), S_OK);
  EXPECT_TRUE(relation);
  // Entities that are not the stand-in's objects relate nothing.
  heldC<IDispatch> none;
  // An unusable argument gives S_OK and no relation here, unlike CreatePlaneThroughThreePoints,
  // which fails for the same kind of value.
  ASSERT_EQ(relations->AddRelation(_variant_t(2.0), 9, none.out()), S_OK);
  EXPECT_FALSE(none);

  const int32_t position = positionOf(*this, doc.p);
  ASSERT_GT(position, 0);
  const std::string file = at("related.sldprt");
  ASSERT_EQ(swControl().writeDocument(position, file.c_str()), 0);
  EXPECT_TRUE(fileIsFixture(file, "related.sldprt"));
}

// An assembly's root component and components: each component answers both of its identifiers,
// shows the document of its file (read once, among the open documents), its path and its
// features; the measure takes a component's origin.
TEST_F(solidWorksTest, AnAssemblysComponentsAnswerBothIdentifiersAndShowTheirPartReadOnce) {
  assemblyS assembly;
  openAssembly(app_.p, assembly);
  LONG type = 0;
  ASSERT_EQ(assembly.doc->GetType(&type), S_OK);
  EXPECT_EQ(type, 2);
  heldC<ISwModelDoc> rootDocument;
  ASSERT_EQ(assembly.root->GetModelDoc(rootDocument.out()), S_OK);
  // The root component stands for the assembly itself, so its document is the very object that was
  // opened and not a copy.
  EXPECT_EQ(identity(rootDocument.p), identity(assembly.doc.p));

  // The path is brought to its normal form because the component's path is compared as text, and a
  // source folder containing ".." or a doubled slash would differ in spelling alone.
  const std::string partFile = fs::path(dataFolder + "sketch.sldprt").lexically_normal().string();
  std::vector<IUnknown*> shown;
  for (const std::shared_ptr<ISwComponent>& component : assembly.components) {
    ASSERT_TRUE(component);
    // Asks for the component under its second identifier and then makes the path call through that
    // pointer, so the second identifier is shown to give a working interface and not just an
    // answer.
    heldC<ISwComponent> older;
    ASSERT_EQ(component->QueryInterface(ISwComponent::alsoIid, reinterpret_cast<void**>(older.out())), S_OK);
    EXPECT_EQ(identity(older.p), identity(component.get()));
    BSTR path = nullptr;
    ASSERT_EQ(older->GetPathName(&path), S_OK);
    EXPECT_EQ(_bstr_t(path, false).toUtf8(), partFile);
    heldC<ISwModelDoc> part;
    ASSERT_EQ(component->GetModelDoc(part.out()), S_OK);
    ASSERT_TRUE(part);
    // Stored for comparing after the loop; the part's reference ends with this round, so the
    // pointer must not be called through.
    shown.push_back(identity(part.p));
    _variant_t children;
    ASSERT_EQ(component->GetChildren(&children), S_OK);
    EXPECT_TRUE(objectsOf<ISwComponent>(children).empty());
  }
  EXPECT_EQ(shown[0], shown[1]) << "one file, one document";
  heldC<ISwModelDoc> again;
  ASSERT_EQ(openFile(app_.p, partFile, 1, again), 0);
  EXPECT_EQ(identity(again.p), shown[0]) << "the part is among the open documents";
  // The assembly and one part. Two components and one more explicit opening of the same file have
  // added no further document.
  EXPECT_EQ(swControl().documentCount(), 2);

  // The component's features from its first; the measure from the assembly's plane to its origin.
  heldC<ISwFeature> feature;
  ASSERT_EQ(assembly.components[1]->FirstFeature(feature.out()), S_OK);
  heldC<ISwFeature> origin;
  for (BSTR name = nullptr; feature; feature.p->Release(), feature.p = origin.p, origin.p = nullptr) {
    // Walks from feature to feature like the search for a plane in the slot test. The holder named
    // origin carries the next feature during the walk; what was found ends up in feature.
    ASSERT_EQ(feature->GetTypeName(&name), S_OK);
    const bool found = text(name) == u"OriginProfileFeature";
    SysFreeString(name);
    if (found) break;
    ASSERT_EQ(feature->GetNextFeature(origin.out()), S_OK);
  }
  ASSERT_TRUE(feature);
  heldC<ISwFeature> plane;
  ASSERT_EQ(assembly.doc->FirstFeature(plane.out()), S_OK);
  heldC<ISwModelDocExtension> extension;
  ASSERT_EQ(assembly.doc->Extension(extension.out()), S_OK);
  heldC<ISwMeasure> measure;
  ASSERT_EQ(extension->CreateMeasure(measure.out()), S_OK);
  // Mixes entities of two documents: a plane of the assembly and the origin of a part shown in it.
  const _variant_t heldEntities = dispatchArray({plane.p, feature.p});
  VARIANT_BOOL done = 0;
  ASSERT_EQ(measure->Calculate(heldEntities, &done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  double distance = 0;
  ASSERT_EQ(measure->GetDistance(&distance), S_OK);
  EXPECT_DOUBLE_EQ(distance, 0.05);

  // Editing a sketch of the assembly ends when editing returns to the assembly.
  VARIANT_BOOL selected = 0;
  // "Layout@Frame" is a sketch name followed by the name of the assembly document, the same form
  // as "Sketch1@Bracket" for a part.
  ASSERT_EQ(assembly.doc->SelectByName(_bstr_t(u"Layout@Frame").GetBSTR(), _bstr_t(u"SKETCH").GetBSTR(), 0, 0,
                                       0, &selected),
            S_OK);
  ASSERT_EQ(selected, VARIANT_TRUE);
  ASSERT_EQ(assembly.doc->EditSketch(), S_OK);
  heldC<ISwSketch> active;
  ASSERT_EQ(assembly.doc->GetActiveSketch2(active.out()), S_OK);
  EXPECT_TRUE(active);
  heldC<ISwAssemblyDoc> asAssembly;
  ASSERT_EQ(assembly.doc->QueryInterface(ISwAssemblyDoc::iid, reinterpret_cast<void**>(asAssembly.out())),
            S_OK);
  // Ends the editing of the sketch, so the question that follows gets a null sketch. A fresh
  // holder is used for it, because active still holds the sketch from before.
  ASSERT_EQ(asAssembly->EditAssembly(), S_OK);
  heldC<ISwSketch> after;
  ASSERT_EQ(assembly.doc->GetActiveSketch2(after.out()), S_OK);
  EXPECT_FALSE(after);

  // A part has no root component and no assembly interface; the assembly is written as read.
  heldC<ISwConfiguration> partConfiguration;
  ASSERT_EQ(again->GetActiveConfiguration(partConfiguration.out()), S_OK);
  heldC<ISwComponent> none;
  // A part's configuration answers S_OK with no root component, while the assembly interface is
  // refused outright with E_NOINTERFACE. Code that tells parts from assemblies has to handle both
  // forms.
  ASSERT_EQ(partConfiguration->GetRootComponent(none.out()), S_OK);
  EXPECT_FALSE(none);
  heldC<ISwAssemblyDoc> notAssembly;
  EXPECT_EQ(again->QueryInterface(ISwAssemblyDoc::iid, reinterpret_cast<void**>(notAssembly.out())),
            E_NOINTERFACE);
  const std::string file = at("written.sldasm");
  // Compared with the very file the assembly was read from: selecting, measuring and opening a
  // sketch leave no trace in what is written.
  ASSERT_EQ(swControl().writeDocument(positionOf(*this, assembly.doc.p), file.c_str()), 0);
  EXPECT_TRUE(fileIsFixture(file, "assembly.sldasm"));
}

// An assembly whose component names a file that holds no document, or the assembly itself, does
// not open.
TEST_F(solidWorksTest, AnAssemblyWithAMissingOrSelfHoldingComponentDoesNotOpen) {
  // The component's file name is put into the assembly text below. "held.sldasm" is the name of
  // the file being written, which makes the second case an assembly that holds itself.
  struct caseS {
    const char* what;
    std::string component;
  };
  for (const caseS& c : {caseS{"a missing file", "missing.sldprt"}, caseS{"itself", "held.sldasm"}}) {
    SCOPED_TRACE(c.what);
    const std::string file = at("held.sldasm");
    // The stream is a temporary that closes at the end of this statement, so the text is
    // completely on disk before the file is opened. The second round overwrites the file of the
    // first.
    std::ofstream(file) << "SWASSEMBLY( TITLE(\"Held\") FEATURES() CONFIGURATIONS() COMPONENTS( SWCOMPONENT( "
                           "NAME(\"A-1\") FILE(\""
                        << c.component << "\") ) ) )\n";
    heldC<ISwModelDoc> doc;
    // The refusal arrives as error number 2 and an empty document, while the call itself still has
    // to return S_OK, which openFile checks.
    EXPECT_EQ(openFile(app_.p, file, 2, doc), 2);
    EXPECT_FALSE(doc);
  }
}

// A part's bodies and their faces: a face answers both of its identifiers with one function
// table, and its calls are journaled under the first.
TEST_F(solidWorksTest, APartsBodiesAndFacesAreWalkedAndAFaceAnswersBothIdentifiers) {
  heldC<ISwModelDoc> doc;
  ASSERT_EQ(openFile(app_.p, dataFolder + "sketch.sldprt", 1, doc), 0);
  heldC<ISwPartDoc> part;
  ASSERT_EQ(doc->QueryInterface(ISwPartDoc::iid, reinterpret_cast<void**>(part.out())), S_OK);
  _variant_t sheets;
  // Asking for bodies of a type the part does not have gives an empty list and no failure.
  ASSERT_EQ(part->GetBodies2(1, &sheets), S_OK);
  EXPECT_TRUE(objectsOf<ISwBody>(sheets).empty());
  _variant_t solids;
  ASSERT_EQ(part->GetBodies2(0, &solids), S_OK);
  const std::vector<std::shared_ptr<ISwBody>> bodies = objectsOf<ISwBody>(solids);
  ASSERT_EQ(bodies.size(), 1u);
  LONG count = 0;
  ASSERT_EQ(bodies[0]->GetFaceCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  std::vector<std::vector<double>> normals;
  heldC<ISwFace> face;
  ASSERT_EQ(bodies[0]->GetFirstFace(face.out()), S_OK);
  // Clears the calls on the document, part and body, which carry other interface identifiers. What
  // remains is made on faces, and the final check can ask for one identifier throughout.
  swControl().reset();
  while (face) {
    heldC<ISwFace> older;
    ASSERT_EQ(face->QueryInterface(ISwFace::alsoIid, reinterpret_cast<void**>(older.out())), S_OK);
    EXPECT_EQ(identity(older.p), identity(face.p));
    _variant_t normal;
    // Called through the second identifier on purpose of the journal check below: the entry must
    // still name the first one.
    ASSERT_EQ(older->GetNormal(&normal), S_OK);
    ASSERT_EQ(normal.vt, VT_ARRAY | VT_R8);
    std::vector<double> values(3);
    for (LONG k = 0; k < 3; ++k) ASSERT_EQ(SafeArrayGetElement(normal.parray, &k, &values[k]), S_OK);
    normals.push_back(values);
    // The next face is fetched before the current one is released. face.p is then set directly, as
    // both references are already accounted for.
    ISwFace* next = nullptr;
    ASSERT_EQ(face->GetNextFace(&next), S_OK);
    face.p->Release();
    face.p = next;
  }
  EXPECT_EQ(normals, (std::vector<std::vector<double>>{{0, 0, 1}, {0, 0, -1}}));
  const std::vector<journalCallS> calls = journal();
  // An empty journal would let the loop below pass without checking anything.
  ASSERT_FALSE(calls.empty());
  for (const journalCallS& call : calls) EXPECT_EQ(call.interfaceId, iidText(ISwFace::iid)) << call.member;
}

// Compares identities, not interface pointers, so it finds the document whichever interface
// pointer is passed. It is a free function and reaches the documents through the fixture passed
// in. The position counts from 1 and is what writeDocument takes.
int32_t positionOf(solidWorksTest& test, ISwModelDoc* doc) {
  for (int32_t k = 1; k <= swControl().documentCount(); ++k) {
    heldC<ISwModelDoc> open;
    test.documentAt(k, open);
    if (identity(open.p) == identity(doc)) return k;
  }
  return 0;
}

// Custom properties of the document (configuration "") and of a configuration: made once per
// name, names compared exactly, read, set, listed in their order and written with the document.
TEST_F(solidWorksTest, CustomPropertiesAreMadeOncePerNameReadSetListedAndWritten) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  document(position, doc);
  // Answers what the call reports: 1 for a property made, 0 for a name that exists already. In the
  // second case the old value stays.
  const auto add = [&](const char16_t* configuration, const char16_t* name, LONG type,
                       const char16_t* value) {
    LONG added = -1;
    EXPECT_EQ(doc->AddCustomProperty(_bstr_t(configuration).GetBSTR(), _bstr_t(name).GetBSTR(), type,
                                     _bstr_t(value).GetBSTR(), &added),
              S_OK);
    return added;
  };
  // A name that is not there is answered with S_OK and an empty text, so this cannot tell a
  // lacking property from an empty one; the list of names can.
  const auto value = [&](const char16_t* configuration, const char16_t* name) {
    BSTR held = nullptr;
    EXPECT_EQ(doc->GetCustomPropertyValue(_bstr_t(configuration).GetBSTR(), _bstr_t(name).GetBSTR(), &held),
              S_OK);
    const std::u16string out = text(held);
    SysFreeString(held);
    return out;
  };
  const auto set = [&](const char16_t* configuration, const char16_t* name, const char16_t* to) {
    EXPECT_EQ(doc->SetCustomPropertyValue(_bstr_t(configuration).GetBSTR(), _bstr_t(name).GetBSTR(),
                                          _bstr_t(to).GetBSTR()),
              S_OK);
  };
  const auto names = [&](const char16_t* configuration) {
    _variant_t all;
    EXPECT_EQ(doc->GetCustomPropertyNames(_bstr_t(configuration).GetBSTR(), &all), S_OK);
    std::vector<std::u16string> out;
    EXPECT_EQ(all.vt, VT_ARRAY | VT_BSTR);
    // These starting values describe an empty range, so nothing is read if the bounds cannot be
    // had. The array itself is expected even when there are no properties: the first use below
    // asks for names before one has been added.
    LONG low = 0, high = -1;
    if (all.vt == (VT_ARRAY | VT_BSTR) && SUCCEEDED(SafeArrayGetLBound(all.parray, 1, &low)) &&
        SUCCEEDED(SafeArrayGetUBound(all.parray, 1, &high)))
      for (LONG k = low; k <= high; ++k) {
        // SafeArrayGetElement hands out a copy of the string, which belongs to the caller and has
        // to be freed in each round.
        BSTR name = nullptr;
        EXPECT_EQ(SafeArrayGetElement(all.parray, &k, &name), S_OK);
        out.push_back(text(name));
        SysFreeString(name);
      }
    return out;
  };
  using namesT = std::vector<std::u16string>;
  EXPECT_EQ(names(u""), namesT{});
  EXPECT_EQ(add(u"", u"Material", 30, u"Steel"), 1);
  EXPECT_EQ(add(u"", u"Material", 30, u"Brass"), 0) << "the name is there";
  EXPECT_EQ(value(u"", u"Material"), u"Steel");
  EXPECT_EQ(add(u"", u"material", 30, u"Brass"), 1) << "names are compared exactly";
  EXPECT_EQ(add(u"Default", u"Mass", 3, u"2.5"), 1);
  EXPECT_EQ(names(u""), (namesT{u"Material", u"material"}));
  EXPECT_EQ(names(u"Default"), namesT{u"Mass"});
  EXPECT_EQ(value(u"Default", u"Material"), u"") << "the document's property is not the configuration's";
  set(u"", u"Material", u"Aluminium");
  EXPECT_EQ(value(u"", u"Material"), u"Aluminium");
  set(u"Default", u"Colour", u"Red");
  EXPECT_EQ(names(u"Default"), namesT{u"Mass"}) << "setting makes no property";
  const std::string file = at("properties.sldprt");
  // By now the document holds "Material" as "Aluminium" and "material" as "Brass", and the
  // configuration "Default" holds "Mass" as "2.5". The refused second value and the unknown
  // "Colour" must not appear in the file.
  ASSERT_EQ(swControl().writeDocument(position, file.c_str()), 0);
  EXPECT_TRUE(fileIsFixture(file, "properties.sldprt"));
}

TEST_F(solidWorksTest, PreferencesAndDocumentFlagsAreReadBackAndTheConfigurationIsNamed) {
  // Table: toggle or preference number, value set, value read back.
  for (const auto& [toggle, value] :
       std::vector<std::pair<LONG, VARIANT_BOOL>>{{11, VARIANT_TRUE}, {77, VARIANT_FALSE}}) {
    ASSERT_EQ(app_->SetUserPreferenceToggle(toggle, value), S_OK);
    // 1 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so a call that wrote
    // nothing would fail both rows.
    VARIANT_BOOL read = 1;
    ASSERT_EQ(app_->GetUserPreferenceToggle(toggle, &read), S_OK);
    EXPECT_EQ(read, value);
  }
  VARIANT_BOOL done = 0;
  ASSERT_EQ(app_->SetUserPreferenceIntegerValue(3, 42, &done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  LONG number = 0;
  ASSERT_EQ(app_->GetUserPreferenceIntegerValue(3, &number), S_OK);
  EXPECT_EQ(number, 42);
  // number still holds the 42 read just before, so the 0 expected here must have been written by
  // this call.
  ASSERT_EQ(app_->GetUserPreferenceIntegerValue(4, &number), S_OK);
  EXPECT_EQ(number, 0) << "a preference never set";

  heldC<ISwModelDoc> doc;
  document(newPart(), doc);
  ASSERT_EQ(doc->SetDocumentFlagA(VARIANT_TRUE), S_OK);
  ASSERT_EQ(doc->SetDocumentFlagB(VARIANT_FALSE), S_OK);
  // Both start with values that differ from what is expected, as VARIANT_TRUE is -1 and not 1.
  VARIANT_BOOL a = 0, b = 1;
  ASSERT_EQ(doc->GetDocumentFlagA(&a), S_OK);
  ASSERT_EQ(doc->GetDocumentFlagB(&b), S_OK);
  EXPECT_EQ(a, VARIANT_TRUE);
  EXPECT_EQ(b, VARIANT_FALSE);
  heldC<ISwConfiguration> configuration;
  ASSERT_EQ(doc->GetActiveConfiguration(configuration.out()), S_OK);
  BSTR name = nullptr;
  ASSERT_EQ(configuration->GetName(&name), S_OK);
  EXPECT_EQ(text(name), u"Default");
  SysFreeString(name);
  BSTR title = nullptr;
  ASSERT_EQ(doc->GetTitle(&title), S_OK);
  EXPECT_TRUE(text(title).starts_with(u"Part"));
  SysFreeString(title);
}

TEST_F(solidWorksTest,
       AnInjectedStatusReachesTheCallerJournaledWithInterfaceAndSlotAndANullResultIsANullObject) {
  heldC<ISwModelDoc> doc;
  document(newPart(), doc);
  // Clears the calls made while the document was created, so the journal written at the end holds
  // what follows and can be compared with a fixture as a whole.
  swControl().reset();
  // The 1 makes the rule apply to the first GetTitle. The second call further down goes through,
  // which shows that the rule does not last.
  swControl().addRule("SwPart", "GetTitle", 1, static_cast<int32_t>(E_FAIL));
  swControl().addNullResultRule("SwPart", "FeatureManager", 1);
  BSTR title = nullptr;
  EXPECT_EQ(doc->GetTitle(&title), E_FAIL);
  EXPECT_EQ(title, nullptr);
  // Starts as an arbitrary address that is not null and is never used as an object. This way the
  // null checked below must have been written by the call; a pointer that began as null would
  // prove nothing.
  ISwFeatureManager* creation = reinterpret_cast<ISwFeatureManager*>(&title);
  EXPECT_EQ(doc->FeatureManager(&creation), S_OK);
  EXPECT_EQ(creation, nullptr);
  ASSERT_EQ(doc->GetTitle(&title), S_OK) << "the rule was for the first call";
  SysFreeString(title);
  const std::string path = at("calls.journal");
  // The journal is expected to record the failed GetTitle and the null result as well as the call
  // that succeeded.
  ASSERT_EQ(swControl().writeJournal(path.c_str()), 0);
  EXPECT_TRUE(fileIsFixture(path, "injection.journal"));
}

TEST_F(solidWorksTest, AWrittenPartOpensByPathAndTypeAndAnUnknownPathGivesNullAndAnError) {
  const int32_t made = newPart();
  const std::string file = at("opened.sldprt");
  // Writing a document to a path does not make it the open document of that path: opening the file
  // afterwards adds another one, as the count below shows.
  ASSERT_EQ(swControl().writeDocument(made, file.c_str()), 0);
  const int32_t before = swControl().documentCount();
  LONG errors = -1, warnings = -1;
  heldC<ISwModelDoc> opened;
  ASSERT_EQ(app_->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(), &errors,
                               &warnings, opened.out()),
            S_OK);
  ASSERT_TRUE(opened);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(warnings, 0);
  BSTR path = nullptr;
  ASSERT_EQ(opened->GetPathName(&path), S_OK);
  EXPECT_EQ(_bstr_t(path).toUtf8(), file);
  SysFreeString(path);
  EXPECT_EQ(swControl().documentCount(), before + 1);
  // Opened again: the same document.
  heldC<ISwModelDoc> again;
  ASSERT_EQ(
      app_->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1, nullptr, &errors, &warnings, again.out()),
      S_OK);
  EXPECT_EQ(again.p, opened.p);
  // Not there, or of the other type: null and an error.
  for (const auto& [where, type] :
       std::vector<std::pair<std::string, LONG>>{{at("missing.sldprt"), 1}, {file, 2}}) {
    if (type == 2) opened.p->Release(), opened.p = nullptr;
    heldC<ISwModelDoc> none;
    // Set back before each call, so the 2 expected below comes from this call and not from the
    // round before.
    errors = 0;
    ASSERT_EQ(app_->OpenDocument(_bstr_t((where + (type == 2 ? "x" : "")).c_str()).GetBSTR(), type, 1,
                                 nullptr, &errors, &warnings, none.out()),
              S_OK);
    EXPECT_FALSE(none);
    EXPECT_EQ(errors, 2);
  }
  // First and next walk every open document once.
  int32_t walked = 0;
  // Uses raw pointers, so the loop releases each document itself, after the next one has been
  // fetched. The count would differ if a document were left out or met twice.
  ISwModelDoc* doc = nullptr;
  ASSERT_EQ(app_->GetFirstDocument(&doc), S_OK);
  while (doc) {
    ++walked;
    ISwModelDoc* next = nullptr;
    ASSERT_EQ(doc->GetNext(&next), S_OK);
    doc->Release();
    doc = next;
  }
  EXPECT_EQ(walked, swControl().documentCount());
}

TEST_F(solidWorksTest, TheCreatedApplicationIsTheRunningObject) {
  // GetActiveObject gives a reference of its own, and QueryInterface adds another one for the
  // holder. The first is released as soon as it is no longer needed.
  IUnknown* running = nullptr;
  ASSERT_EQ(GetActiveObject(clsid_, nullptr, &running), S_OK);
  heldC<ISwApplication> app;
  ASSERT_EQ(running->QueryInterface(ISwApplication::iid, reinterpret_cast<void**>(app.out())), S_OK);
  running->Release();
  EXPECT_EQ(app.p, app_.p);
}

TEST_F(solidWorksTest, TheLedgerCountsAReleasedReferenceAsNothingAndADetachedOneAsLive) {
  const int32_t position = newPart();
  heldC<ISwModelDoc> doc;
  document(position, doc);
  // Fetched and released once before the baseline is taken, so the ledger already has an entry for
  // this object and the later differences come from the references under test.
  heldC<ISwFeatureManager> probe;
  ASSERT_EQ(doc->FeatureManager(probe.out()), S_OK);
  probe.p->Release();
  probe.p = nullptr;
  const std::string name = "doc" + std::to_string(position) + ".featureManager";
  // The baseline is above zero although this test has released its reference, so the checks
  // compare with it and not with 0. The counts run before, before + 1, before, before + 1, before.
  const long before = ledgerCount(name);
  ASSERT_GT(before, 0);
  {
    // The inner block ends the holder's life, and the count outside the block shows that its
    // destructor gave the reference back.
    heldC<ISwFeatureManager> released;
    ASSERT_EQ(doc->FeatureManager(released.out()), S_OK);
    EXPECT_EQ(ledgerCount(name), before + 1);
  }
  EXPECT_EQ(ledgerCount(name), before);
  // A raw pointer has no destructor to release it, so the ledger keeps counting the reference
  // until the explicit Release.
  ISwFeatureManager* detached = nullptr;
  ASSERT_EQ(doc->FeatureManager(&detached), S_OK);
  EXPECT_EQ(ledgerCount(name), before + 1) << "a detached reference stays live";
  detached->Release();
  EXPECT_EQ(ledgerCount(name), before);
}

// In the child: the first application reads the control file (its templates, a rule, the journal
// file written at unload).
TEST(solidWorksChild, RunsAsTheControlFileSays) {
  // In a normal run of all tests the variable is not set and this test is skipped. It has to run
  // in a process of its own because the control file is read by the first application a process
  // makes.
  if (!std::getenv("QUIL_SOLIDWORKS_CONTROL")) GTEST_SKIP() << "runs in the child of solidWorksControlFile";
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  // The registry file has to be set before the ProgID is looked up, since the mapping from
  // "SldWorks.Application" to its class comes from the registry.
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SldWorks.Application", &clsid), S_OK);
  heldC<ISwApplication> app;
  ASSERT_EQ(
      CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ISwApplication::iid, reinterpret_cast<void**>(app.out())),
      S_OK);
  // Position 1 shows that this is the first document of the process. It is made after the
  // application, whose creation reads the control file with the template folder.
  ASSERT_EQ(swControl().newDocument("own.prtdot"), 1) << "the control file's template folder";
  heldC<ISwModelDoc> doc;
  ASSERT_EQ(app->GetFirstDocument(doc.out()), S_OK);
  BSTR title = nullptr;
  EXPECT_EQ(doc->GetTitle(&title), E_FAIL) << "the control file's rule";
  heldC<ISwFeature> feature;
  ASSERT_EQ(doc->FirstFeature(feature.out()), S_OK);
  BSTR name = nullptr;
  ASSERT_EQ(feature->GetName(&name), S_OK);
  // A part from the usual test template begins with "Comments", so this name shows that the
  // template came from the folder given in the control file.
  EXPECT_EQ(text(name), u"Only Plane");
  SysFreeString(name);
}

TEST(solidWorksControlFile, AControlFileSetsUpTheStandInInAProcessOfItsOwn) {
  // A writable array and not a string literal, because mkdtemp replaces the six X characters in
  // place with the name it chose.
  char pattern[] = "/tmp/quil-solidworks-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path data = fs::path(QUIL_SOURCE_DIR) / "platform/cad/solidworks/tests/data/control";
  // The control file and its templates are copied because the child writes its journal next to
  // them, which keeps the source folder unchanged.
  fs::copy_file(data / "solidworks.control", dir / "solidworks.control");
  fs::copy(data / "templates", dir / "templates");
  childRunS run;
  // Starts the same test program again. The link is resolved here, in the parent, so the child's
  // path is a real file name. The filter then selects the one child test, and the environment
  // setting lifts its skip.
  run.program = fs::read_symlink("/proc/self/exe").string();
  run.arguments = {"--gtest_filter=solidWorksChild.*", "--gtest_color=no"};
  run.settings = {{"QUIL_SOLIDWORKS_CONTROL", (dir / "solidworks.control").string()}};
  const childResultS child = runChildProcess(run);
  ASSERT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  // The exit code alone is not enough: a filter that matches no test and a test that is skipped
  // also end with 0. The line "[  PASSED  ] 1 test" appears when one test really ran and passed.
  ASSERT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  EXPECT_TRUE(
      cadtest::sameTreeAsFile((dir / "solidworks.journal").string(), (data / "solidworks.journal").string()));
  // Reached when no fatal assertion above has failed; otherwise the folder stays behind with the
  // child's files.
  fs::remove_all(dir);
}

// In the child: a refused control file makes no application.
TEST(solidWorksChildRefused, MakesNoApplication) {
  // A suite name of its own keeps this apart from the other child: the filter "solidWorksChild.*"
  // needs the dot right after the name and so does not match "solidWorksChildRefused".
  if (!std::getenv("QUIL_SOLIDWORKS_CONTROL")) GTEST_SKIP() << "runs in the child of solidWorksControlFile";
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SldWorks.Application", &clsid), S_OK);
  // Starts as null and has to be null after the failed creation, so there is nothing to release.
  IUnknown* made = nullptr;
  EXPECT_TRUE(
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&made))));
  EXPECT_EQ(made, nullptr);
}

TEST(solidWorksControlFile, AnUnknownElementRefusesTheFileWithAMessage) {
  char pattern[] = "/tmp/quil-solidworks-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // The first element is one the control file knows, the second is not. One unknown element is
  // enough to refuse the whole file.
  std::ofstream(dir / "refused.control") << "TEMPLATES(\"templates\")\nCOLOUR(\"red\")\n";
  childRunS run;
  run.program = fs::read_symlink("/proc/self/exe").string();
  run.arguments = {"--gtest_filter=solidWorksChildRefused.*", "--gtest_color=no"};
  run.settings = {{"QUIL_SOLIDWORKS_CONTROL", (dir / "refused.control").string()}};
  const childResultS child = runChildProcess(run);
  // The child passes when creating the application fails, so an exit code of 0 here means that the
  // file was refused as expected.
  ASSERT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  ASSERT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  // The message goes to the child's error output and has to name both the file and the element,
  // which are checked separately.
  EXPECT_NE(child.err.find("solidworks: control file " + (dir / "refused.control").string()),
            std::string::npos)
      << child.err;
  EXPECT_NE(child.err.find("COLOUR: unknown element"), std::string::npos) << child.err;
  fs::remove_all(dir);
}

// The doubles of an array value, none for anything else.
std::vector<double> doublesOf(const VARIANT& value) {
  // The bounds start as an empty range, and the type is tested first: parray may be read just when
  // the VARIANT really holds an array. Any other value gives an empty list, which then fails the
  // comparison with 16 numbers in the caller.
  std::vector<double> out;
  LONG low = 0, high = -1;
  if (value.vt != (VT_ARRAY | VT_R8) || FAILED(SafeArrayGetLBound(value.parray, 1, &low)) ||
      FAILED(SafeArrayGetUBound(value.parray, 1, &high)))
    return out;
  for (LONG at = low; at <= high; ++at) {
    double element = 0;
    EXPECT_EQ(SafeArrayGetElement(value.parray, &at, &element), S_OK);
    out.push_back(element);
  }
  return out;
}

TEST_F(solidWorksTest, AComponentAnswersItsTransformAsArrayAndMathTransformAndItsPartsBodies) {
  heldC<ISwModelDoc> doc;
  ASSERT_EQ(openFile(app_.p, dataFolder + "placed.sldasm", 2, doc), 0);
  heldC<ISwConfiguration> configuration;
  ASSERT_EQ(doc->GetActiveConfiguration(configuration.out()), S_OK);
  heldC<ISwComponent> root;
  ASSERT_EQ(configuration->GetRootComponent(root.out()), S_OK);
  LONG count = -1;
  ASSERT_EQ(root->GetChildrenCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  _variant_t children;
  ASSERT_EQ(root->GetChildren(&children), S_OK);
  const std::vector<std::shared_ptr<ISwComponent>> components = objectsOf<ISwComponent>(children);
  ASSERT_EQ(components.size(), 2u);
  // The first nine numbers are a quarter turn about z: the x axis (1, 0, 0) goes to (0, 1, 0), and
  // y goes to (-1, 0, 0). Then come the translation (0.01, 0.02, 0.03) and the scale 1.
  const std::vector<double> placed{0, 1, 0, -1, 0, 0, 0, 0, 1, 0.01, 0.02, 0.03, 1, 0, 0, 0};
  // Expected for a component whose file gives no transform. Within this test the name hides the
  // function identity, so the parent check further down compares pointers directly.
  const std::vector<double> identity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // One component with the transform expected from both of its answers, the array and the math
  // transform, and the number of bodies expected for type 0.
  struct caseS {
    const char* label;
    ISwComponent* component;
    std::vector<double> transform;
    size_t bodies;
  };
  // The component that is an assembly is expected to have no bodies of its own, although the parts
  // inside it are its children.
  for (const caseS& c : {caseS{"a placed part", components[0].get(), placed, 1},
                         caseS{"an assembly without transform", components[1].get(), identity, 0}}) {
    SCOPED_TRACE(c.label);
    _variant_t transform;
    ASSERT_EQ(c.component->GetTransform(&transform), S_OK);
    EXPECT_EQ(doublesOf(transform), c.transform);
    heldC<ISwMathTransform> math;
    ASSERT_EQ(c.component->GetMathTransform(math.out()), S_OK);
    ASSERT_TRUE(math);
    _variant_t values;
    ASSERT_EQ(math->ArrayData(&values), S_OK);
    EXPECT_EQ(doublesOf(values), c.transform);
    _variant_t bodies, none;
    ASSERT_EQ(c.component->GetBodies2(0, &bodies), S_OK);
    EXPECT_EQ(objectsOf<ISwBody>(bodies).size(), c.bodies);
    ASSERT_EQ(c.component->GetBodies2(1, &none), S_OK);
    EXPECT_TRUE(objectsOf<ISwBody>(none).empty()) << "no bodies of another type";
    heldC<ISwComponent> parent;
    // The answer is null and not the root component, even though the root is what listed these
    // components.
    ASSERT_EQ(c.component->GetParent(parent.out()), S_OK);
    EXPECT_FALSE(parent) << "a component of the top-level assembly";
  }
  // The frame's own components are the nested ones: their parent is the frame's component, and
  // their full name begins with its name.
  _variant_t nested;
  ASSERT_EQ(components[1]->GetChildren(&nested), S_OK);
  const std::vector<std::shared_ptr<ISwComponent>> inner = objectsOf<ISwComponent>(nested);
  ASSERT_EQ(inner.size(), 2u);
  heldC<ISwComponent> parent;
  ASSERT_EQ(inner[1]->GetParent(parent.out()), S_OK);
  // The parent is the same object that the root gave as its child, not a new one for the same
  // entry.
  EXPECT_EQ(static_cast<IUnknown*>(parent.p), static_cast<IUnknown*>(components[1].get()));
  BSTR name = nullptr;
  ASSERT_EQ(inner[1]->GetName2(&name), S_OK);
  // The full name joins the parent's name and the component's own with a slash: "Frame-1" and
  // "Bracket-2".
  EXPECT_EQ(text(name), u"Frame-1/Bracket-2");
  SysFreeString(name);
}

}  // namespace
}  // namespace swtest
