// The Inventor stand-in in process, as the link and the check-in reach it through IDispatch.
#include <unistd.h>

#include "inventorTest.h"
#include "viewFileReaders.h"

namespace invtest {
namespace {

// A part made from a template, named, its properties added and overwritten, saved, closed with
// its later change skipped and opened again: the journal of the calls and the file read back.
TEST_F(inventorTest, journalOfAPartSavedClosedAndReopened) {
  // The names passed to Add, SaveAs and Open below are relative, so the process has to stand in
  // the test's directory before the first step runs. The working directory belongs to the whole
  // process, not to this test.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  fs::copy_file(installed + "/templates/part.ipt", at("part.ipt"));
  // One row is one call. A row gives either a member name with id 0 or a null name with the id to
  // invoke directly.
  struct stepS {
    const char* target;  // "documents", "part", "sets", "custom", "property", "reopened"
    const char16_t* name;
    DISPID id;
    WORD flags;
    std::vector<_variant_t> arguments;
    HRESULT status;
    const char* keep;  // the result kept under this target, or null
  };
  const WORD get = DISPATCH_PROPERTYGET, put = DISPATCH_PROPERTYPUT, method = DISPATCH_METHOD;
  // The rows depend on their order. Property Add takes the value first and the name second, so
  // "again" under "thread" is refused because "Thread" already exists, whatever the case. Length
  // starts at 40, becomes 45 before SaveAs and 99 after it; Close(true) then drops the 99, which
  // leaves 45 as the value last saved.
  const std::vector<stepS> steps = {
      {"documents",
       u"Add",
       0,
       method,
       {_variant_t(12290L), _variant_t("part.ipt"), _variant_t(true)},
       S_OK,
       "part"},
      {"part", u"DisplayName", 0, get, {}, S_OK, nullptr},
      {"part", u"PropertySets", 0, get, {}, S_OK, "sets"},
      {"sets", nullptr, idCount, get, {}, S_OK, nullptr},
      {"sets", u"Item", 0, method, {_variant_t("Inventor User Defined Properties")}, S_OK, "custom"},
      {"custom", u"Add", 0, method, {_variant_t("M8"), _variant_t("Thread")}, S_OK, nullptr},
      {"custom", u"Add", 0, method, {_variant_t(40L), _variant_t("Length")}, S_OK, "property"},
      {"property", u"Value", 0, put, {_variant_t(45L)}, S_OK, nullptr},
      {"custom", u"Add", 0, method, {_variant_t("again"), _variant_t("thread")}, E_INVALIDARG, nullptr},
      {"sets", u"Commit", 0, method, {}, S_OK, nullptr},
      {"part", nullptr, idSaveAs, method, {_variant_t("bolt.ipt"), _variant_t(false)}, S_OK, nullptr},
      {"part", u"DisplayName", 0, get, {}, S_OK, nullptr},
      {"part", u"Dirty", 0, get, {}, S_OK, nullptr},
      {"property", u"Value", 0, put, {_variant_t(99L)}, S_OK, nullptr},
      {"part", u"Dirty", 0, get, {}, S_OK, nullptr},
      {"part", u"Close", 0, method, {_variant_t(true)}, S_OK, nullptr},
      {"documents", nullptr, idCount, get, {}, S_OK, nullptr},
      {"documents", nullptr, idOpen, method, {_variant_t("bolt.ipt"), _variant_t(true)}, S_OK, "reopened"},
      {"reopened", nullptr, idFullFileName, get, {}, S_OK, nullptr},
      {"reopened", u"Dirty", 0, get, {}, S_OK, nullptr},
  };
  // Targets are looked up by key, so a row that keeps a result must come before the rows that call
  // it. An unknown key would insert a null pointer here instead of failing at the lookup.
  std::map<std::string, IDispatch*> held{{"documents", documents_}};
  // The map holds bare pointers. These variant copies hold a reference to each kept object, so the
  // pointers stay usable after the outcome of their step is gone.
  std::vector<_variant_t> kept;
  for (const stepS& step : steps) {
    SCOPED_TRACE(std::string(step.target) + " " + std::to_string(step.id));
    const outcomeS outcome = call(held[step.target], step.name, step.id, step.flags, step.arguments);
    // A wrong status ends the test at once, since later rows build on the state left by earlier
    // ones. The values returned by the getters are not compared in this loop.
    ASSERT_EQ(outcome.status, step.status);
    if (step.keep) {
      ASSERT_NE(object(outcome), nullptr);
      kept.push_back(outcome.result);
      held[step.keep] = object(outcome);
    }
  }
  // The journal is compared before the extra SaveAs below, which is therefore not part of the
  // expected calls.
  EXPECT_TRUE(journalIs("reopened.journal"));
  EXPECT_TRUE(fileIsFixture("bolt.ipt", "bolt.ipt"));
  // The reopened document saves to the same file.
  ASSERT_EQ(
      call(held["reopened"], nullptr, idSaveAs, DISPATCH_METHOD, {_variant_t("again.ipt"), _variant_t(true)})
          .status,
      S_OK);
  // The copy is held against the same fixture as the first save, so anything lost while opening
  // bolt.ipt would show here.
  EXPECT_TRUE(fileIsFixture("again.ipt", "bolt.ipt"));
}

// Covers how property sets answer unknown names, refused values and deletion, then how a length is
// turned into text. The steps share one summary set, so the final count depends on the earlier
// calls.
TEST_F(inventorTest, propertySetsAndUnits) {
  IDispatch* part = newPart();
  ASSERT_NE(part, nullptr);
  IDispatch* sets = object(call(part, u"PropertySets", 0, DISPATCH_PROPERTYGET));
  // Item reports an unknown name as an error, while Find further down answers S_OK with an empty
  // result.
  EXPECT_EQ(call(sets, u"Item", 0, DISPATCH_METHOD, {_variant_t("No Such Set")}).status, DISP_E_BADINDEX);
  // Item also takes a position, counted from 1.
  IDispatch* summary = object(call(sets, u"Item", 0, DISPATCH_METHOD, {_variant_t(1L)}));
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(text(call(summary, u"Name", 0, DISPATCH_PROPERTYGET)), "Inventor Summary Information");
  // By name without raising: found, or empty.
  const outcomeS missing = call(summary, u"Find", 0, DISPATCH_METHOD, {_variant_t("Nothing")});
  EXPECT_EQ(missing.status, S_OK);
  EXPECT_EQ(missing.result.vt, VT_EMPTY);
  IDispatch* title = object(call(summary, u"Find", 0, DISPATCH_METHOD, {_variant_t("TITLE")}));
  ASSERT_NE(title, nullptr);
  // A value no saved document could carry back is refused, and the property keeps its own.
  EXPECT_EQ(call(title, u"Value", 0, DISPATCH_PROPERTYPUT, {_variant_t(part)}).status, DISP_E_TYPEMISMATCH);
  // Add applies the same rule as the Value property: an object is no acceptable value, even under
  // a new name.
  EXPECT_EQ(call(summary, u"Add", 0, DISPATCH_METHOD, {_variant_t(part), _variant_t("Owner")}).status,
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(text(call(title, u"Value", 0, DISPATCH_PROPERTYGET)), "");
  EXPECT_EQ(call(title, u"Delete", 0, DISPATCH_METHOD).status, S_OK);
  // Zero proves two things: the refused Add left no "Owner" behind, and Delete took away the one
  // property the set had.
  EXPECT_EQ(static_cast<LONG>(call(summary, nullptr, idCount, DISPATCH_PROPERTYGET).result), 0);

  IDispatch* units = object(call(part, u"UnitsOfMeasure", 0, DISPATCH_PROPERTYGET));
  EXPECT_EQ(static_cast<LONG>(call(units, u"LengthUnits", 0, DISPATCH_PROPERTYGET).result), 11269);
  // 1.25 cm (the database unit) shown in millimetres.
  const std::vector<_variant_t> value{_variant_t(1.25), _variant_t("mm")};
  // 1.25 cm is 12.5 mm, written with three decimals. The comma is the decimal mark, not a
  // thousands separator.
  EXPECT_EQ(text(call(units, u"FormatValue", 0, DISPATCH_METHOD, value)), "12,500 mm");
  invControl().setDecimalComma(0);
  EXPECT_EQ(text(call(units, u"FormatValue", 0, DISPATCH_METHOD, value)), "12.500 mm");
}

// The DWF publishing as the link makes it: the first add-in whose text holds "DWF", activated when
// it is not, exporting with the four options; without one, the document's save call.
void publish(IDispatch* app, IDispatch* document, const std::string& target) {
  IDispatch* addIns = object(call(app, nullptr, idAddIns, DISPATCH_PROPERTYGET));
  const long count = static_cast<LONG>(call(addIns, nullptr, idCount, DISPATCH_PROPERTYGET).result);
  IDispatch* chosen = nullptr;
  // The collection counts from 1, and the loop ends at the first match, so the order of the
  // add-ins decides which one publishes.
  for (long k = 1; k <= count && !chosen; ++k) {
    IDispatch* item = object(call(addIns, nullptr, 0, DISPATCH_METHOD, {_variant_t(k)}));
    IDispatch* addIn = nullptr;
    // The text is read through the add-in interface, so an item that does not offer it is passed
    // over even if its text would match. A failed query leaves no reference to release.
    if (!item || FAILED(item->QueryInterface(IID_AddIn, reinterpret_cast<void**>(&addIn)))) continue;
    if (text(call(addIn, nullptr, 0x300110a, DISPATCH_PROPERTYGET)).find("DWF") != std::string::npos)
      chosen = addIn;
    // This gives back the reference taken by QueryInterface, for a match too. The chosen pointer
    // then has no reference of its own and relies on the add-in being kept alive elsewhere.
    addIn->Release();
  }
  if (!chosen) {
    ASSERT_EQ(
        call(document, nullptr, idSaveAs, DISPATCH_METHOD, {_variant_t(target.c_str()), _variant_t(true)})
            .status,
        S_OK);
    return;
  }
  if (!static_cast<bool>(call(chosen, nullptr, 0x3001104, DISPATCH_PROPERTYGET).result)) {
    ASSERT_EQ(call(chosen, nullptr, 0x3001106, DISPATCH_METHOD).status, S_OK);
  }
  // The context, the medium and the options all come from this one factory. The target path
  // travels in the medium, not as an argument of the export.
  IDispatch* factory = object(call(app, nullptr, idTransientObjects, DISPATCH_PROPERTYGET));
  IDispatch* context = object(call(factory, nullptr, 0x3004901, DISPATCH_METHOD));
  ASSERT_EQ(call(context, nullptr, 0x3004a01, DISPATCH_PROPERTYPUT, {_variant_t(13059L)}).status, S_OK);
  IDispatch* medium = object(call(factory, nullptr, 0x3004902, DISPATCH_METHOD));
  ASSERT_EQ(call(medium, nullptr, 0x3004b01, DISPATCH_PROPERTYPUT, {_variant_t(target.c_str())}).status,
            S_OK);
  IDispatch* options = object(call(factory, nullptr, 0x3004903, DISPATCH_METHOD));
  const std::vector<_variant_t> asked{_variant_t(document), _variant_t(context), _variant_t(options)};
  // The add-in is asked with the same three objects that the export takes. If it answers no, the
  // function returns without exporting and without a test failure, so a caller has to check the
  // target file itself.
  if (!static_cast<bool>(call(chosen, nullptr, 0x3003009, DISPATCH_PROPERTYGET, asked).result)) return;
  // The order of the pairs matters to the caller, whose expected text lists the options in this
  // same sequence.
  for (const auto& [name, value] : std::vector<std::pair<const char*, long>>{{"Publish_All_Sheets", 0},
                                                                             {"Publish_Component_Props", 1},
                                                                             {"Publish_Mass_Props", 1},
                                                                             {"Launch_Viewer", 0}})
    ASSERT_EQ(
        call(options, nullptr, 0x3004c02, DISPATCH_METHOD, {_variant_t(name), _variant_t(value)}).status,
        S_OK);
  ASSERT_EQ(call(chosen, nullptr, 0x300300b, DISPATCH_METHOD,
                 {_variant_t(document), _variant_t(context), _variant_t(options), _variant_t(medium)})
                .status,
            S_OK);
}

// Runs the publishing twice on one part, first with add-ins registered and then after a reset, so
// both branches of the helper are taken.
TEST_F(inventorTest, dwfPublishingThroughTheAddInOrTheSaveCall) {
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  // The search meets these in order of registration. The STEP entry does not hold "DWF"; of the
  // two that do, the helper takes the first that also answers for the add-in interface.
  invControl().addAddIn("Translator: STEP", 1, 1, 1);
  invControl().addAddIn("Translator: DWF (plain object)", 0, 1, 1);
  invControl().addAddIn("Translator: DWF", 1, 0, 1);
  IDispatch* part = newPart();
  ASSERT_NE(part, nullptr);
  // The part must be saved first because the published text names the document by its full path.
  // The false makes this a real save, not a copy, so the part takes on that path.
  ASSERT_EQ(
      call(part, nullptr, idSaveAs, DISPATCH_METHOD, {_variant_t(at("bolt.ipt").c_str()), _variant_t(false)})
          .status,
      S_OK);
  // A fatal assertion inside the helper returns from the helper alone. This wrapper is what stops
  // the test as well.
  ASSERT_NO_FATAL_FAILURE(publish(app_, part, at("bolt.dwf")));
  // The stream is a temporary and closes at the end of the statement, so the expected text is
  // fully written before the comparison reads it.
  std::ofstream(at("expected.dwf"))
      << "DWF( DOCUMENT(\"" << at("bolt.ipt")
      << "\") CONTEXT(13059) OPTIONS( OPTION( NAME(\"Publish_All_Sheets\") VALUE(0) ) "
         "OPTION( NAME(\"Publish_Component_Props\") VALUE(1) ) OPTION( "
         "NAME(\"Publish_Mass_Props\") VALUE(1) ) OPTION( NAME(\"Launch_Viewer\") "
         "VALUE(0) ) ) )\n";
  EXPECT_TRUE(cadtest::sameTreeAsFile(at("bolt.dwf"), at("expected.dwf")));

  // Without a DWF add-in the document's save call writes the copy; only that call is kept.
  invControl().reset();
  invControl().addJournalFilter("PartDocument", "SaveAs");
  // The relative name lands in the test's directory through the chdir above, and keeps that
  // directory's path out of the call compared with the stored journal.
  ASSERT_NO_FATAL_FAILURE(publish(app_, part, "other.dwf"));
  EXPECT_TRUE(journalIs("savecall.journal"));
  EXPECT_TRUE(fs::is_regular_file(at("other.dwf")));
}

TEST_F(inventorTest, templateLookupAndViewBitmap) {
  IDispatch* files = object(call(app_, u"FileManager", 0, DISPATCH_PROPERTYGET));
  // The fourth argument is passed as missing rather than dropped, so the call still carries four
  // positions.
  const outcomeS lookup = call(files, u"GetTemplateFile", 0, DISPATCH_METHOD,
                               {_variant_t(12291L), _variant_t(8707L), _variant_t(9729L), missingArgument()});
  EXPECT_EQ(text(lookup), installed + "/templates/assembly.iam");
  IDispatch* part = newPart();
  IDispatch* views = object(call(part, nullptr, idViews, DISPATCH_PROPERTYGET));
  // A new part has exactly one view, which makes position 1 below valid.
  ASSERT_EQ(static_cast<LONG>(call(views, nullptr, idCount, DISPATCH_PROPERTYGET).result), 1);
  IDispatch* view = object(call(views, nullptr, 0, DISPATCH_METHOD, {_variant_t(1L)}));
  IDispatch* camera = object(call(view, nullptr, 0x300040e, DISPATCH_PROPERTYGET));
  // The camera is set and its method called before the view's own call and the bitmap. Each step
  // is asserted, so the image is examined only if the whole sequence succeeded.
  ASSERT_EQ(call(camera, nullptr, 0x300360a, DISPATCH_PROPERTYPUT, {_variant_t(10759L)}).status, S_OK);
  ASSERT_EQ(call(camera, nullptr, 0x3003609, DISPATCH_METHOD).status, S_OK);
  ASSERT_EQ(call(view, nullptr, 0x3000405, DISPATCH_METHOD, {_variant_t(true)}).status, S_OK);
  ASSERT_EQ(call(view, u"SaveAsBitmap", 0, DISPATCH_METHOD,
                 {_variant_t(at("preview.bmp").c_str()), _variant_t(300L), _variant_t(300L)})
                .status,
            S_OK);
  // The format asks for type, width, height, and class with colour space. The blank at the end
  // belongs to the expected output.
  EXPECT_EQ(stltest::identify("%m %w %h %r", at("preview.bmp")), "BMP3 300 300 DirectClass sRGB ");
}

// The running application in process: found after quit as often as the control allows, and a new
// creation then makes a new application.
TEST_F(inventorTest, quitLeavesTheRunningObjectTableAfterTheLookUpsAllowed) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Inventor.Application", &clsid), S_OK);
  // Each use of this lambda is one look-up and counts against the number allowed after Quit, so an
  // added call would change the results below. The reference is released at once, so looking does
  // not keep the application alive.
  auto found = [&] {
    IUnknown* running = nullptr;
    if (FAILED(GetActiveObject(clsid, nullptr, &running)) || !running) return false;
    running->Release();
    return true;
  };
  ASSERT_TRUE(found());
  // The allowance is set before Quit. With 1, the first look-up afterwards still succeeds and the
  // second fails.
  invControl().setGoneAfter(1);
  ASSERT_EQ(call(app_, u"Quit", 0, DISPATCH_METHOD).status, S_OK);
  // Quit closes the open documents, and asking for their count does not use up the allowed
  // look-up.
  EXPECT_EQ(invControl().documentCount(), 0);
  EXPECT_TRUE(found()) << "the one look-up allowed";
  EXPECT_FALSE(found());
  invControl().setRunning(1);
  EXPECT_TRUE(found()) << "a new application runs";
  invControl().setRunning(0);
  EXPECT_FALSE(found());
}

// Checks geometry objects through the values they give back: normalising, the matrix layout,
// results returned by reference, and lastly a collection that holds some of the same objects.
TEST_F(inventorTest, transientGeometryAndObjects) {
  IDispatch* geometry = object(call(app_, u"TransientGeometry", 0, DISPATCH_PROPERTYGET));
  auto make = [&](const char16_t* name, std::vector<_variant_t> values) {
    return object(call(geometry, name, 0, DISPATCH_METHOD, values));
  };
  // Reads three axes, so it suits 3D points and vectors; a 2D point answers Z with an error, as
  // shown below.
  auto coordinates = [](IDispatch* of) {
    std::vector<double> out;
    for (const char16_t* axis : {u"X", u"Y", u"Z"})
      out.push_back(static_cast<double>(call(of, axis, 0, DISPATCH_PROPERTYGET).result));
    return out;
  };
  // The length is 5, giving 0, 3/5 and 4/5. The comparison is exact, so dividing by the length
  // matters: 3 times 0.2 would give 0.6000000000000001 in doubles.
  IDispatch* unit = make(u"CreateUnitVector", {_variant_t(0.0), _variant_t(3.0), _variant_t(4.0)});
  EXPECT_EQ(coordinates(unit), (std::vector<double>{0.0, 0.6, 0.8}));
  // A vector of length zero has no direction to normalise.
  EXPECT_EQ(call(geometry, u"CreateUnitVector", 0, DISPATCH_METHOD,
                 {_variant_t(0.0), _variant_t(0.0), _variant_t(0.0)})
                .status,
            E_INVALIDARG);
  IDispatch* flat = make(u"CreatePoint2d", {_variant_t(1.5), _variant_t(-2.0)});
  EXPECT_EQ(static_cast<double>(call(flat, u"Y", 0, DISPATCH_PROPERTYGET).result), -2.0);
  EXPECT_EQ(call(flat, u"Z", 0, DISPATCH_PROPERTYGET).status, DISP_E_UNKNOWNNAME) << "a 2D point has no Z";

  // A coordinate system set and read back through other objects.
  IDispatch* matrix = make(u"CreateMatrix", {});
  // A new matrix is the identity. Cells are addressed by row and column, counted from 1.
  EXPECT_EQ(static_cast<double>(
                call(matrix, u"Cell", 0, DISPATCH_PROPERTYGET, {_variant_t(2L), _variant_t(2L)}).result),
            1.0);
  IDispatch* origin = make(u"CreatePoint", {_variant_t(10.0), _variant_t(20.0), _variant_t(30.0)});
  // These axes are a quarter turn about Z, right-handed because x cross y gives (0, 0, 1).
  IDispatch* x = make(u"CreateVector", {_variant_t(0.0), _variant_t(1.0), _variant_t(0.0)});
  IDispatch* y = make(u"CreateVector", {_variant_t(-1.0), _variant_t(0.0), _variant_t(0.0)});
  IDispatch* z = make(u"CreateUnitVector", {_variant_t(0.0), _variant_t(0.0), _variant_t(1.0)});
  ASSERT_EQ(call(matrix, u"SetCoordinateSystem", 0, DISPATCH_METHOD,
                 {_variant_t(origin), _variant_t(x), _variant_t(y), _variant_t(z)})
                .status,
            S_OK);
  // The axes are stored as columns, so row 1 of column 2 is the X of the y axis, -1. With rows and
  // columns swapped this cell would read 1.
  EXPECT_EQ(static_cast<double>(
                call(matrix, u"Cell", 0, DISPATCH_PROPERTYGET, {_variant_t(1L), _variant_t(2L)}).result),
            -1.0);
  // Column 4 holds the origin, and its third row is the origin's Z.
  EXPECT_EQ(static_cast<double>(
                call(matrix, u"Cell", 0, DISPATCH_PROPERTYGET, {_variant_t(3L), _variant_t(4L)}).result),
            30.0);
  // GetCoordinateSystem takes its four objects by reference: given ones take the coordinates, a
  // null one is answered by a new point or vector.
  IDispatch* gotOrigin = make(u"CreatePoint", {});
  IDispatch* gotAxes[] = {make(u"CreateVector", {}), make(u"CreateVector", {}), nullptr};
  // The call could replace the pointer in its place, so the original is remembered for the
  // comparison afterwards.
  const IDispatch* givenOrigin = gotOrigin;
  VARIANT places[4];
  // These are the addresses of the pointer variables themselves, in the argument order origin, x,
  // y, z. The last one points at a null.
  IDispatch** targets[] = {&gotOrigin, &gotAxes[0], &gotAxes[1], &gotAxes[2]};
  for (int k = 0; k < 4; ++k) {
    VariantInit(&places[k]);
    // A by-reference variant carries just the address of the pointer. Copying it into a _variant_t
    // copies that address, so what the method writes still arrives in the variables above.
    places[k].vt = VT_BYREF | VT_DISPATCH;
    places[k].byref = targets[k];
  }
  ASSERT_EQ(call(matrix, u"GetCoordinateSystem", 0, DISPATCH_METHOD,
                 {_variant_t(places[0]), _variant_t(places[1]), _variant_t(places[2]), _variant_t(places[3])})
                .status,
            S_OK);
  EXPECT_EQ(gotOrigin, givenOrigin) << "a given object stays in its place";
  EXPECT_EQ(coordinates(gotOrigin), (std::vector<double>{10.0, 20.0, 30.0}));
  EXPECT_EQ(coordinates(gotAxes[0]), (std::vector<double>{0.0, 1.0, 0.0}));
  EXPECT_EQ(coordinates(gotAxes[1]), (std::vector<double>{-1.0, 0.0, 0.0}));
  ASSERT_NE(gotAxes[2], nullptr) << "a null place gets a new vector";
  EXPECT_EQ(coordinates(gotAxes[2]), (std::vector<double>{0.0, 0.0, 1.0}));
  // The vector made for the null place comes with a reference that belongs to the caller.
  gotAxes[2]->Release();
  // The first vector stands in fourth place as well, because the one made for the null place has
  // just been released.
  EXPECT_EQ(
      call(matrix, u"GetCoordinateSystem", 0, DISPATCH_METHOD,
           {_variant_t(gotOrigin), _variant_t(gotAxes[0]), _variant_t(gotAxes[1]), _variant_t(gotAxes[0])})
          .status,
      DISP_E_TYPEMISMATCH)
      << "objects by value are refused";
  // Just the first argument is wrong, a vector in place of the point; the axes are the ones
  // accepted earlier.
  EXPECT_EQ(call(matrix, u"SetCoordinateSystem", 0, DISPATCH_METHOD,
                 {_variant_t(x), _variant_t(x), _variant_t(y), _variant_t(z)})
                .status,
            E_INVALIDARG)
      << "the origin is a point";

  // An object collection keeps what it is given, in order.
  IDispatch* factory = object(call(app_, nullptr, idTransientObjects, DISPATCH_PROPERTYGET));
  IDispatch* collection = object(call(factory, u"CreateObjectCollection", 0, DISPATCH_METHOD));
  ASSERT_EQ(call(collection, u"Add", 0, DISPATCH_METHOD, {_variant_t(origin)}).status, S_OK);
  ASSERT_EQ(call(collection, u"Add", 0, DISPATCH_METHOD, {_variant_t(matrix)}).status, S_OK);
  EXPECT_EQ(static_cast<LONG>(call(collection, nullptr, idCount, DISPATCH_PROPERTYGET).result), 2);
  // The pointers are compared, so the collection must hand back the very object it was given, not
  // a copy. Positions count from 1, which makes 3 the first one past the end.
  EXPECT_EQ(object(call(collection, nullptr, 0, DISPATCH_METHOD, {_variant_t(2L)})), matrix);
  EXPECT_EQ(call(collection, nullptr, 0, DISPATCH_METHOD, {_variant_t(3L)}).status, DISP_E_BADINDEX);
}

}  // namespace
}  // namespace invtest
