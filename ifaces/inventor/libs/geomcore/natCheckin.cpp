// The native check-in of Inventor documents (natCheckin.h).
#include "inventor/natCheckin.h"

#include <vector>

#include "QuilCadComm/environment.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/comWindows.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "inventor/invRelease.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
using ids::dispPtrT;

namespace {

// The members the check-in reads beyond the tools' (the stand-in's MEMBERS.md).
namespace inv {
inline constexpr DISPID componentDefinition = 0x5000102;
// A document of this type takes the part route in start() with the extension ".ide".
// createDocumentPreviews tests for parts and assemblies alone, so such a document gets no preview
// files.
inline constexpr int32_t designElementType = 12294;
inline constexpr DISPID lengthUnits = 90050;
inline constexpr DISPID formatValue = 90051;
inline constexpr DISPID propertyName = 90044;
inline constexpr DISPID propertyValue = 90045;
inline constexpr DISPID parameters = 90730;
inline constexpr DISPID parameterName = 90731;
inline constexpr DISPID parameterExpression = 90732;
inline constexpr DISPID parameterUnits = 90733;
inline constexpr DISPID parameterValueType = 90734;
inline constexpr DISPID parameterAlternatives = 90735;
inline constexpr DISPID parameterValue = 90736;
inline constexpr DISPID parameterComment = 90737;
// A parameter of this value type keeps its expression as its value; getParameters does not send it
// through the unit formatting.
inline constexpr int32_t textParameter = 11523;
inline constexpr DISPID isiPartFactory = 90740;
inline constexpr DISPID iPartFactory = 90741;
inline constexpr DISPID isiAssemblyFactory = 90742;
inline constexpr DISPID iAssemblyFactory = 90743;
inline constexpr DISPID tableColumns = 90744;
inline constexpr DISPID tableRows = 90745;
inline constexpr DISPID isCustomFactory = 90746;
inline constexpr DISPID memberCacheDir = 90747;
inline constexpr DISPID createMember = 90748;
inline constexpr DISPID createCustomMember = 90749;
inline constexpr DISPID columnHeading = 90750;
inline constexpr DISPID memberName = 90751;
inline constexpr DISPID cellValue = 90752;
// The cell holds the number of its column, which writeFamilyTable passes to the columns collection
// to find the heading.
inline constexpr DISPID cellColumn = 90753;
inline constexpr DISPID parentDefinition = 90754;
}  // namespace inv

mzComStringC text(const _bstr_t& value) { return QuilCadWin::text(value); }

// The result may be empty, so callers that open a document test it and raise E_POINTER before
// going on.
dispPtrT callObject(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments = {}) {
  return ids::dispatchOf(ids::callById(object, id, DISPATCH_METHOD, arguments));
}

// Every "," of the text as ".".
mzComStringC withPoints(mzComStringC value) { return value.replace(mzComStringC(","), mzComStringC(".")); }

// Converts rather than compares, so a number answered in place of a Boolean works too: 1 gives
// true, 0 and an empty variant give false. Whatever stops the conversion, the caller sees
// DISP_E_TYPEMISMATCH.
bool isTrue(const _variant_t& value) {
  _variant_t flag;
  if (FAILED(VariantChangeType(&flag, &value, 0, VT_BOOL))) _com_issue_error(DISP_E_TYPEMISMATCH);
  return flag.boolVal != VARIANT_FALSE;
}

// Adds one string node to the list named by the template argument. Calls for the same list must
// come in the order in which its entries should stand.
template <class List>
void appendTo(const pShellBaseC& record, const mzComStringC& value) {
  (void)record.getChildView<List>().appendAttr(metaNewStringNode(value));
}

// Type "T" marks a text variable; getParameters uses "Z" for values it has formatted as numbers.
void describeText(const pShellVarDescSetBaseC& variables, const mzComStringC& name) {
  const pShellVarDescC description = variables.addItem();
  description.setVarName(name);
  description.setVarType(mzComStringC("T"));
}

// Both branches set the same two values and differ in which is set first. A document's own
// variables use type before name, a family table name before type; keep the two orders when
// changing either caller.
void describeIdnr(const pShellVarDescSetBaseC& variables, bool nameFirst) {
  const pShellVarDescC description = variables.addItem();
  if (nameFirst) {
    description.setVarName(mzComStringC("IDNR"));
    description.setVarType(mzComStringC("T"));
  } else {
    description.setVarType(mzComStringC("T"));
    description.setVarName(mzComStringC("IDNR"));
  }
  description.setVarDesc(mzComStringC("Identification number"));
}

// The full name of the document and its file name.
struct fileNamesS {
  mzComStringC fullName;
  mzComStringC fileName;
  mzComStringC baseName;
};
// The three forms serve different places: the full name goes into the used files, the file name
// becomes the CADIDENT, and the base name is the IDNR value of a document without a family table.
fileNamesS namesOf(IDispatch* document) {
  fileNamesS names;
  names.fullName = text(ids::getText(document, ids::document::fullFileName));
  const mzComPathC path(names.fullName);
  names.fileName = path.getName();
  names.baseName = path.getBaseName();
  return names;
}

// This name is written by the check-in itself, for a document, a table line and a variant.
// checkInReverseVars therefore passes over a document property of the same name.
const mzComStringC idnr("IDNR");

}  // namespace

// A release year of 0 asks for the installed release instead. The year matters later: up to 2010
// parameter values are read directly as doubles, and the member an assembly factory creates is
// used for a variant.
checkinNativeC::checkinNativeC(IDispatch* application, int32_t preview3dFormat, int32_t releaseYear)
    : application_(ids::referenceTo(application)),
      preview3dFormat_(preview3dFormat),
      releaseYear_(releaseYear ? releaseYear : invlink::invReleaseYear()) {}

pShellHeaderC checkinNativeC::start(const mzComStringC& folder) {
  return mzComTraceOperation("swCheckinC::start", [&] {
    // Read before any document, because writeDocumentKeys puts the key into the record of each
    // part and assembly on the way. "Inventor" stands in when the option is not set.
    key_ = QuilCadComm::getGlobalOption(QuilCadComm::getGlobalOptions(mzComStringC("inviface")),
                                        mzComStringC("INTERFACE"), mzComStringC("NativeCheckinKey"),
                                        mzComVariantC("Inventor"))
               .toString();
    pShellHeaderC record = pShellHeaderC::create(true);
    const pShellGlobalHeaderC detached = pShellCreateView<pShellGlobalHeaderC>(true);
    // Without a folder the attribute is left out altogether, not written as an empty text.
    if (!folder.isEmpty()) (void)detached.setAttr(mzComStringC("DESTPRJDIR"), metaNewStringNode(folder));
    pShellReplaceContent(record.getGlobalHeader(), detached);
    // The document entry is appended before the active document is looked at. With no document
    // open, or one of another type, the caller still gets a header with this one entry, without
    // extension or content.
    const pShellDocCheckinC document(record.appendAttr(pShellDocBaseC::createNode().getThis(), 0), false);
    const dispPtrT active = ids::getObject(application_.get(), ids::application::activeDocument);
    // No active document gives type 0, which matches none of the branches below.
    const int32_t type = active ? ids::getLong(active.get(), ids::document::type) : 0;
    if (type == ids::document::partType || type == inv::designElementType) {
      document.setExtension(mzComStringC(type == ids::document::partType ? ".ipt" : ".ide"));
      getPartData(active.get(), document);
    } else if (type == ids::document::assemblyType) {
      document.setExtension(mzComStringC(".iam"));
      getAssemblyData(active.get(), document);
    }
    return record;
  });
}

// Registers the document's own file first, then its previews. Used files take full paths, while
// the wanted files and the bitmap list take bare file names. For C:\work\bolt.ipt that is the
// whole path in the first list and bolt.ipt in the second.
void checkinNativeC::writeFilesAndPreviews(IDispatch* document, const pShellDocBaseC& record) {
  const fileNamesS names = namesOf(document);
  const pShellDocUsedFilesC used = record.getChildView<pShellDocUsedFilesC>();
  (void)record.getChildView<pShellDocWantFilesC>();
  (void)record.getChildView<pShellDocBitmapsFilesC>();
  (void)record.getChildView<pShellDocViewNamesC>();
  appendTo<pShellDocUsedFilesC>(record, names.fullName);
  appendTo<pShellDocWantFilesC>(record, names.fileName);
  mzComStringC bitmap, preview3d;
  createDocumentPreviews(document, bitmap, preview3d);
  // A name alone does not prove a picture: createPreviewFile deletes its reserved file when the
  // document has no view, yet leaves the name set. Without the file test the record would list a
  // missing bitmap.
  if (!bitmap.isEmpty() && FileExists(bitmap)) {
    const mzComStringC name = mzComPathC(bitmap).getName();
    appendTo<pShellDocUsedFilesC>(record, bitmap);
    appendTo<pShellDocBitmapsFilesC>(record, name);
    record.setPreview(name);
    appendTo<pShellDocViewNamesC>(record, mzComStringC("2D"));
  }
  // The 3D name stays empty when no 3D format is chosen or the document has no bodies. The show
  // flag and the "3D" view name are set here alone, so they appear together with the file.
  if (!preview3d.isEmpty() && FileExists(preview3d)) {
    const mzComStringC name = mzComPathC(preview3d).getName();
    appendTo<pShellDocUsedFilesC>(record, preview3d);
    appendTo<pShellDocBitmapsFilesC>(record, name);
    record.setPreview3d(name);
    record.setShow3d(1);
    appendTo<pShellDocViewNamesC>(record, mzComStringC("3D"));
  }
}

// Writes in a fixed order: IDNR with the base name, then the document properties, then the model
// parameters. The IDNR description is added outside checkInReverseVars, which notices the changed
// count and builds its name index afresh.
void checkinNativeC::writeOwnVariables(IDispatch* document, IDispatch* definition, IDispatch* units,
                                       const pShellDocBaseC& record, const mzComStringC& baseName) {
  const pShellVariableSetC variables = record.getVariables();
  const pShellCurVarSetC values = record.getCurVarSet();
  describeIdnr(variables, false);
  addVarValue(values, idnr, baseName);
  const dispPtrT propSets = ids::getObject(document, ids::document::propertySets);
  (void)checkInReverseVars(propSets, variables, values);
  const dispPtrT parameters = ids::getObject(definition, inv::parameters);
  getParameters(parameters.get(), units, variables, values);
}

// Must run after lengthUnit_ holds this document's unit, since getUnitBase reads that field. It
// comes last in both readers, so CADIDENT stands behind the members in an assembly's record.
void checkinNativeC::writeDocumentKeys(const pShellDocBaseC& record, const mzComStringC& fileName) {
  record.setUnitBase(getUnitBase());
  record.setDefaultNb(mzComStringC("$IDNR."));
  record.setCadIdent(fileName);
  record.setCadSystem(key_);
}

void checkinNativeC::getPartData(IDispatch* document, const pShellDocBaseC& record) {
  mzComTraceOperation("checkinNativeC::getPartData", [&] { readPart(document, record); });
}

// Reads one part: files and previews, then either the family table or the part's own variables,
// then the keys. A part that is a family factory gets no variables from its own parameters; its
// columns and rows describe it instead.
void checkinNativeC::readPart(IDispatch* document, const pShellDocBaseC& record) {
  const fileNamesS names = namesOf(document);
  const dispPtrT units = ids::getObject(document, ids::document::unitsOfMeasure);
  const int32_t unit = ids::getLong(units.get(), inv::lengthUnits);
  // The unit is kept in a local as well as in the field, so that the field can be set again before
  // the keys are written.
  lengthUnit_ = unit;
  writeFilesAndPreviews(document, record);
  (void)record.getVariables();
  (void)record.getCurVarSet();
  const dispPtrT definition = ids::getObject(document, inv::componentDefinition);
  if (isTrue(ids::getProperty(definition.get(), inv::isiPartFactory))) {
    const dispPtrT propSets = ids::getObject(document, ids::document::propertySets);
    const dispPtrT factory = ids::getObject(definition.get(), inv::iPartFactory);
    getPartFamilyData(factory.get(), record, propSets.get());
  } else {
    writeOwnVariables(document, definition.get(), units.get(), record, names.baseName);
  }
  // Previews of family members may have read other documents: the keys are this document's.
  lengthUnit_ = unit;
  writeDocumentKeys(record, names.fileName);
}

// Each call starts an empty index, nested subassemblies included. If an assembly holds part P and
// then subassembly S with P inside, S reads P again; once S is done, readAssembly adds its members
// to the outer index, where later occurrences find them.
void checkinNativeC::getAssemblyData(IDispatch* document, const pShellDocBaseC& record) {
  mzComTraceOperation("checkinNativeC::getAssemblyData", [&] {
    memberIndexT index;
    readAssembly(document, record, index);
  });
}

// Has to be asked before the document is opened for reading. Afterwards the collection would
// contain it in any case, and readAssembly could no longer tell its own opening from the user's.
bool checkinNativeC::isOpen(const mzComStringC& fullName) const {
  const dispPtrT documents = ids::getObject(application_.get(), ids::application::documents);
  const int32_t count = ids::collection::countOf(documents.get());
  for (int32_t k = 1; k <= count; ++k) {
    const dispPtrT open = ids::collection::itemOf(documents.get(), k);
    if (text(ids::getText(open.get(), ids::document::fullFileName)) == fullName) return true;
  }
  return false;
}

// Adds the record and, depth first, the members below it, by CADIDENT. emplace keeps an entry that
// is already there, so the first record met for a name is the one later occurrences find. Call it
// only after the record has been read, as CADIDENT is written at the end.
void checkinNativeC::indexMembers(memberIndexT& index, const pShellDocBaseC& record) const {
  (void)index.emplace(record.getCadIdent().toStdString(), record);
  // A part's record gets no MEMBERS from the walk.
  if (!record.hasAttr(mzComStringC(pShellMemberSetC::classKey))) return;
  const pShellMemberSetC members = record.getMembers();
  const int32_t count = members.countItems();
  for (int32_t k = 0; k < count; ++k) indexMembers(index, members.getItem(k));
}

// Walks the occurrences and reads each new member by opening it, which leads back here for
// subassemblies. Members come before the assembly's own variables and keys. Each level activates
// its document again after the loop, because opening members has moved the activation elsewhere.
void checkinNativeC::readAssembly(IDispatch* document, const pShellDocBaseC& record, memberIndexT& index) {
  const fileNamesS names = namesOf(document);
  writeFilesAndPreviews(document, record);
  (void)record.getVariables();
  (void)record.getCurVarSet();
  const dispPtrT units = ids::getObject(document, ids::document::unitsOfMeasure);
  // Every document's unit base is its own length unit's, not that of the part read last.
  const int32_t unit = ids::getLong(units.get(), inv::lengthUnits);
  const dispPtrT definition = ids::getObject(document, inv::componentDefinition);
  const pShellMemberSetC members = record.getMembers();
  const dispPtrT occurrences = ids::getObject(definition.get(), ids::definition::occurrences);
  const int32_t count = ids::collection::countOf(occurrences.get());
  for (int32_t k = 1; k <= count; ++k) {
    const dispPtrT occurrence = ids::collection::itemOf(occurrences.get(), k);
    const dispPtrT held = ids::getObject(occurrence.get(), ids::occurrence::definition);
    // A virtual component has no document file behind it, so it must be left out before its
    // document is asked for.
    if (ids::getLong(held.get(), ids::object::type) == ids::object::virtualDefinitionType) continue;
    const dispPtrT member = ids::getObject(held.get(), ids::definition::document);
    const mzComStringC fullName = text(ids::getText(member.get(), ids::document::fullFileName));
    // Members are matched by file name, the same text writeDocumentKeys stores as CADIDENT. The
    // folder plays no part in the match.
    const mzComStringC fileName = mzComPathC(fullName).getName();
    pShellDocBaseC found;
    if (linearSearches_) {
      // The record's own CADIDENT is written after its members, so the walk starts at them (asking
      // the record itself would add an empty CADIDENT ahead of its place).
      const int32_t written = members.countItems();
      for (int32_t m = 0; m < written && !found.isValidObj(); ++m)
        found = members.getItem(m).findMemberByCadIdent(fileName);
    } else if (const auto at = index.find(fileName.toStdString()); at != index.end()) {
      found = at->second;
    }
    // A member met before is not opened a second time; its known record is entered once more. A
    // screw occurring three times is thus read once but stands three times in the member list.
    if (found.isValidObj()) {
      const pShellDocBaseC copied(members.insertAttr(nullptr, nullptr, found.getThis(), 1), false);
      if (!linearSearches_) indexMembers(index, copied);
      continue;
    }
    // The type is taken from the occurrence's document and chooses the reader below: a part goes
    // to getPartData, anything else is read as an assembly.
    const int32_t type = ids::getLong(member.get(), ids::document::type);
    // A document the user had open stays open, with its unsaved work.
    const bool wasOpen = isOpen(fullName);
    const dispPtrT documents = ids::getObject(application_.get(), ids::application::documents);
    const dispPtrT opened = callObject(documents.get(), ids::documents::open,
                                       {_variant_t(fullName.toBSTR().GetBSTR()), ids::vbool(true)});
    if (!opened) _com_issue_error(E_POINTER);
    (void)ids::callById(opened.get(), ids::document::activate, DISPATCH_METHOD);
    // The entry is appended before it is filled, which keeps the members in the order of the
    // occurrences.
    const pShellDocBaseC attached(members.appendAttr(pShellDocBaseC::createNode().getThis(), 0), false);
    if (type == ids::document::partType) {
      getPartData(opened.get(), attached);
    } else {
      getAssemblyData(opened.get(), attached);
    }
    // Closes what this pass opened itself. The argument true skips saving, so changes made while
    // reading, such as the turned camera, do not reach the file and no question is put to the
    // user.
    if (!wasOpen)
      (void)ids::callById(opened.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
    // Comes after the reading, when the new record has its CADIDENT and, for a subassembly, its
    // members.
    if (!linearSearches_) indexMembers(index, attached);
  }
  (void)ids::callById(document, ids::document::activate, DISPATCH_METHOD);
  bool family = isTrue(ids::getProperty(definition.get(), inv::isiAssemblyFactory));
  dispPtrT factory;
  if (family) {
    factory = ids::getObject(definition.get(), inv::iAssemblyFactory);
    // An assembly that reports itself a factory but yields no factory object is treated as an
    // ordinary one and gets its own variables.
    family = static_cast<bool>(factory);
  }
  if (family) {
    const dispPtrT propSets = ids::getObject(document, ids::document::propertySets);
    getAssemblyFamilyData(factory.get(), record, propSets.get());
  } else {
    writeOwnVariables(document, definition.get(), units.get(), record, names.baseName);
  }
  // Reading members has overwritten the field. With an assembly of unit 11269 whose last part had
  // 11272, the unit base would come out as 25.4 instead of 1 without this line.
  lengthUnit_ = unit;
  writeDocumentKeys(record, names.fileName);
}

// Adds one description and one value per parameter. Texts keep their expression; numbers are
// formatted in the parameter's unit and then stripped of it, since the unit has its own place in
// the description.
void checkinNativeC::getParameters(IDispatch* parameters, IDispatch* units,
                                   const pShellVarDescSetBaseC& variables,
                                   const pShellVarValueSetBaseC& values) {
  const int32_t count = ids::collection::countOf(parameters);
  for (int32_t k = 1; k <= count; ++k) {
    const dispPtrT parameter = ids::collection::itemOf(parameters, k);
    const mzComStringC name = text(ids::getText(parameter.get(), inv::parameterName));
    const mzComStringC expression = text(ids::getText(parameter.get(), inv::parameterExpression));
    const mzComStringC unit = text(ids::getText(parameter.get(), inv::parameterUnits));
    const int32_t kind = ids::getLong(parameter.get(), inv::parameterValueType);
    mzComStringC type("T");
    mzComStringC value = expression;
    bool isText = kind == inv::textParameter;
    if (!isText) {
      const dispPtrT alternatives = ids::getObject(parameter.get(), inv::parameterAlternatives);
      // A parameter with a list of alternatives is handled as text, even when its value type is a
      // numeric one.
      isText = ids::collection::countOf(alternatives.get()) > 0;
    }
    if (!isText) {
      type = mzComStringC("Z");
      double number = 0;
      // Up to 2010 the value is read straight as a double. Later releases may hold other variant
      // types, so the value is fetched as it is and converted; a failed conversion raises its own
      // status.
      if (releaseYear_ <= 2010) {
        number = QuilCadWin::getDouble(parameter.get(), inv::parameterValue);
      } else {
        const _variant_t held = ids::getProperty(parameter.get(), inv::parameterValue);
        _variant_t converted;
        const HRESULT status = VariantChangeType(&converted, &held, 0, VT_R8);
        if (FAILED(status)) _com_issue_error(status);
        number = converted.dblVal;
      }
      value = text(_bstr_t(ids::callById(units, inv::formatValue, DISPATCH_METHOD,
                                         {_variant_t(number), _variant_t(unit.toBSTR().GetBSTR())})));
      // Cuts at the last blank, so that only the unit goes: "1 234,5 mm" becomes "1 234,5", and
      // the next step makes it "1 234.5". A value without a blank stays whole.
      const int32_t blank = value.lastIndexOf(mzComStringC(" "));
      if (blank >= 0) value = value.left(blank);
    }
    // This applies to texts too: the expression "a,b" is stored as "a.b".
    value = withPoints(value);
    const pShellVarDescC description = variables.addItem();
    description.setVarType(type);
    description.setVarUnit(unit);
    description.setVarName(name);
    description.setVarDesc(text(ids::getText(parameter.get(), inv::parameterComment)));
    addVarValue(values, name, value);
  }
}

// Turns the unit code last stored in lengthUnit_ into a factor relative to the unit of code 11269,
// whose factor is 1. A code not listed, such as 11271, is logged and answered with 1, so the
// check-in goes on.
double checkinNativeC::getUnitBase() const {
  switch (lengthUnit_) {
    case 11268:
      return 10.0;
    case 11269:
      return 1.0;
    case 11270:
      return 1000.0;
    case 11272:
      return 25.4;
    case 11273:
      return 304.8;
    default:
      mzLogMessage((mzComStringC("Unknown length unit, unit base 1: ") += mzComStringC::number(lengthUnit_)));
      return 1.0;
  }
}

// For values the check-in sets itself. They pass false as the last argument of appendVarValue,
// whereas property values from checkInReverseVars pass true.
void checkinNativeC::addVarValue(const pShellVarValueSetBaseC& set, const mzComStringC& name,
                                 const mzComStringC& value) {
  appendVarValue(set, name, value, false);
}

// ---- previews and reverse variables ----

void checkinNativeC::createDocumentPreviews(IDispatch* document, mzComStringC& bitmap,
                                            mzComStringC& preview3d) {
  mzComTraceOperation("checkinNativeC::createDocumentPreviews", [&] {
    const int32_t type = ids::getLong(document, ids::document::type);
    // Returning here leaves both names as they came in, which the callers take as having no
    // preview.
    if (type != ids::document::partType && type != ids::document::assemblyType) return;
    const dispPtrT views = ids::getObject(document, ids::document::views);
    if (!views) return;
    // The view is turned and shown before any file is made, so the bitmap below shows the document
    // in this orientation. A document without views skips this and can still get its 3D file.
    if (ids::collection::countOf(views.get()) > 0) {
      const dispPtrT view = ids::collection::itemOf(views.get(), 1);
      const dispPtrT camera = ids::getObject(view.get(), ids::view::camera);
      ids::putProperty(camera.get(), ids::camera::orientation,
                       ids::integer(ids::camera::builtDocumentOrientation));
      (void)ids::callById(camera.get(), ids::camera::apply, DISPATCH_METHOD);
      (void)ids::callById(view.get(), ids::view::display, DISPATCH_METHOD, {ids::vbool(true)});
    }
    createPreviewFile(document, mzComStringC(".bmp"), bitmap);
    // The format is tested first, which spares counting the bodies of a whole assembly when no 3D
    // file is wanted. A document without bodies gets none either.
    if (preview3dFormat_ != previewNone && countSolidBodies(document) > 0) {
      // Any format other than SAT and STEP ends up as ".stl".
      const char* extension = preview3dFormat_ == previewSat    ? ".sat"
                              : preview3dFormat_ == previewStep ? ".step"
                                                                : ".stl";
      createPreviewFile(document, mzComStringC(extension), preview3d);
    }
  });
}

// The extension picks the way of writing: ".bmp" is a picture of the first view, anything else
// goes through Inventor's own export. A name passed in is used as it is; an empty one is replaced
// by a new temporary file's name, which the caller gets back.
void checkinNativeC::createPreviewFile(IDispatch* document, const mzComStringC& extension,
                                       mzComStringC& fileName) {
  // Remembers whether the file was made here, because only then may it be deleted at the end. A
  // file the caller named is left alone.
  bool reserved = false;
  if (fileName.isEmpty()) {
    // Made and created here, readable by its owner only, so that no other process takes it.
    mzComPathC made;
    made.makeTempFileName(mzComStringC("preview"), extension);
    fileName = made.toString();
    reserved = true;
  }
  // The argument true asks for a copy, so the open document keeps its own name and file while
  // Inventor chooses the format by the extension.
  if (extension != mzComStringC(".bmp")) {
    (void)ids::callById(document, ids::document::saveAs, DISPATCH_METHOD,
                        {_variant_t(fileName.toBSTR().GetBSTR()), ids::vbool(true)});
    return;
  }
  const dispPtrT views = ids::getObject(document, ids::document::views);
  if (ids::collection::countOf(views.get()) > 0) {
    const dispPtrT view = ids::collection::itemOf(views.get(), 1);
    (void)ids::callById(view.get(), ids::view::display, DISPATCH_METHOD, {ids::vbool(true)});
    (void)ids::callById(view.get(), ids::view::saveAsBitmap, DISPATCH_METHOD,
                        {_variant_t(fileName.toBSTR().GetBSTR()), ids::integer(300), ids::integer(300)});
  } else if (reserved) {
    // Nothing was written: the empty file reserved for it would be listed as a preview.
    (void)deleteFile(fileName);
  }
}

int32_t checkinNativeC::checkInReverseVars(IDispatch* propSets, const pShellVarDescSetBaseC& varSet,
                                           const pShellVarValueSetBaseC& curVarSet) {
  return mzComTraceOperation("checkInReverseVars(propSets,varSet,curVarSet)", [&] {
    // The index is made again for another set, or when descriptions came in by another road.
    if (!linearSearches_ && (indexedSet_ != varSet.getThis() || indexedCount_ != varSet.countItems())) {
      // Example: a family with IDNR and two headings is indexed at 3 names. If the first row adds
      // five properties, both counts reach 8, so the second row finds them equal and uses the
      // index again.
      variableNames_ = varDescIndexC(varSet);
      indexedSet_ = varSet.getThis();
      indexedCount_ = varSet.countItems();
    }
    const int32_t sets = ids::collection::countOf(propSets);
    for (int32_t s = 1; s <= sets; ++s) {
      const dispPtrT set = ids::collection::itemOf(propSets, s);
      const int32_t count = ids::collection::countOf(set.get());
      for (int32_t p = 1; p <= count; ++p) {
        const dispPtrT property = ids::collection::itemOf(set.get(), p);
        const mzComStringC name = text(ids::getText(property.get(), inv::propertyName));
        const _variant_t held = ids::getProperty(property.get(), inv::propertyValue);
        // Strings are taken as they are; numbers, dates and other types go through the general
        // text conversion.
        const mzComStringC value =
            held.vt == VT_BSTR ? text(_bstr_t(held)) : QuilCadWin::variantToString(held);
        if (name == idnr) continue;
        const bool described =
            linearSearches_ ? descAlreadyExists(name, varSet) : variableNames_.contains(name);
        // A name is described once, but its value is appended on each call. The rows of a family
        // share one set of descriptions while each line gets its own values.
        if (!described) {
          const pShellVarDescC description = varSet.addItem();
          description.setVarName(name);
          description.setVarType(mzComStringC("T"));
          description.setVarHidden(0);
          if (!linearSearches_) {
            // Index and count must grow together with the set. If either were left behind, the
            // next call would rebuild the index or describe a name twice.
            variableNames_.add(name);
            ++indexedCount_;
          }
        }
        appendVarValue(curVarSet, name, value, true);
      }
    }
    // The result is 1 whenever the call returns; failures leave as exceptions.
    return int32_t{1};
  });
}

int32_t checkinNativeC::checkInReverseVars(const dispPtrT& propSets, const pShellVarDescSetBaseC& varSet,
                                           const pShellVarValueSetBaseC& curVarSet) {
  return checkInReverseVars(propSets.get(), varSet, curVarSet);
}

// Used when linearSearches_ is set. The leading "::" reaches the free function of the same name;
// without it the member would be looked up instead.
bool checkinNativeC::descAlreadyExists(const mzComStringC& name, const pShellVarDescSetBaseC& varSet) {
  return mzComTraceOperation("descAlreadyExists( name, varSetDesc )",
                             [&] { return ::descAlreadyExists(name, varSet); });
}

// ---- family tables ----

void checkinNativeC::writeFamilyTable(IDispatch* factory, const pShellDocBaseC& record, IDispatch* propSets,
                                      bool partMembers) {
  // Descriptions come first, once for the whole table; then each row becomes a line of values and
  // has its member created. The lines belong to the table, the previews of the members to the
  // variants.
  const pShellVariableSetC variables = record.getVariables();
  const pShellVarTableC table = record.getVarSetTable();
  const pShellVariantsC variants = record.getVariants();
  const dispPtrT columns = ids::getObject(factory, inv::tableColumns);
  const dispPtrT rows = ids::getObject(factory, inv::tableRows);
  describeIdnr(variables, true);
  const int32_t columnCount = ids::collection::countOf(columns.get());
  // Descriptions start at the third column: with five columns, 3, 4 and 5 are described, and with
  // two or fewer none.
  for (int32_t c = 3; c <= columnCount; ++c) {
    const dispPtrT column = ids::collection::itemOf(columns.get(), c);
    describeText(variables, text(ids::getText(column.get(), inv::columnHeading)));
  }
  const int32_t rowCount = ids::collection::countOf(rows.get());
  for (int32_t r = 1; r <= rowCount; ++r) {
    const dispPtrT row = ids::collection::itemOf(rows.get(), r);
    pShellVarTabLineC made = pShellVarTabLineC::create(false);
    // Values go through the line insertItem hands back, since that is the one standing in the
    // table.
    const pShellVarTabLineC line = table.insertItem(made);
    addVarValue(line, idnr, text(ids::getText(row.get(), inv::memberName)));
    const int32_t cells = ids::collection::countOf(row.get());
    for (int32_t k = 1; k <= cells; ++k) {
      const dispPtrT cell = ids::collection::itemOf(row.get(), k);
      const mzComStringC value = withPoints(text(ids::getText(cell.get(), inv::cellValue)));
      // The heading is found through the cell's own column number and not through its position k
      // in the row, so the two need not agree.
      const dispPtrT column =
          ids::collection::itemOf(columns.get(), ids::getLong(cell.get(), inv::cellColumn));
      addVarValue(line, text(ids::getText(column.get(), inv::columnHeading)), value);
    }
    (void)checkInReverseVars(propSets, variables, line);
    const mzComStringC member = text(ids::getText(row.get(), inv::memberName));
    const pShellDocUsedFilesC used = record.getChildView<pShellDocUsedFilesC>();
    if (partMembers) {
      createPartFamilyMember(factory, r, member, used, variants);
    } else {
      const _variant_t made = ids::callById(factory, inv::createMember, DISPATCH_METHOD, {ids::integer(r)});
      // Only the 2009 and 2010 forms hand the member back.
      if (releaseYear_ <= 2010) {
        // The way from the created member to its document leads through its parent definition, as
        // it does for parts.
        const dispPtrT created = ids::dispatchOf(made);
        const dispPtrT definition = ids::getObject(created.get(), inv::parentDefinition);
        const dispPtrT memberDocument = ids::getObject(definition.get(), ids::definition::document);
        memberVariant(memberDocument.get(), member, used, variants);
      }
    }
  }
  record.setDefaultNb(mzComStringC("$IDNR."));
}

void checkinNativeC::getPartFamilyData(IDispatch* factory, const pShellDocBaseC& record,
                                       IDispatch* propSets) {
  writeFamilyTable(factory, record, propSets, true);
}

// With false, the rows are created by the factory's plain call; the custom factory route is for
// parts alone.
void checkinNativeC::getAssemblyFamilyData(IDispatch* factory, const pShellDocBaseC& record,
                                           IDispatch* propSets) {
  writeFamilyTable(factory, record, propSets, false);
}

// Creates the member of one row and hands its document to memberVariant. A custom factory needs a
// file name for the member, an ordinary one just the row number.
void checkinNativeC::createPartFamilyMember(IDispatch* factory, int32_t row, const mzComStringC& memberName,
                                            const pShellDocUsedFilesC& usedFiles,
                                            const pShellVariantsC& variants) {
  dispPtrT member;
  if (isTrue(ids::getProperty(factory, inv::isCustomFactory))) {
    const mzComStringC folderText = text(ids::getText(factory, inv::memberCacheDir));
    const mzComPathC folder = mzComPathC(folderText).normalized();
    // The folder must exist before the custom member is created in it.
    if (!folder.isDirectory()) (void)folder.makeDirectory();
    // The name is joined without a separator, so the folder text has to end with one: "C:\cache\"
    // and "M6" give "C:\cache\M6.ipt".
    mzComStringC file = folderText;
    file += memberName;
    file += ".ipt";
    member = callObject(factory, inv::createCustomMember,
                        {_variant_t(file.toBSTR().GetBSTR()), ids::integer(row), ids::missing()});
  } else {
    member = callObject(factory, inv::createMember, {ids::integer(row)});
  }
  const dispPtrT definition = ids::getObject(member.get(), inv::parentDefinition);
  const dispPtrT memberDocument = ids::getObject(definition.get(), ids::definition::document);
  memberVariant(memberDocument.get(), memberName, usedFiles, variants);
}

// Closes the fresh member and opens it again visibly, so that it has a view to take the picture
// from. The full name must be read before closing, as it is what the document is opened by. Both
// closings skip saving.
void checkinNativeC::memberVariant(IDispatch* memberDocument, const mzComStringC& memberName,
                                   const pShellDocUsedFilesC& usedFiles, const pShellVariantsC& variants) {
  const mzComStringC fullName = text(ids::getText(memberDocument, ids::document::fullFileName));
  (void)ids::callById(memberDocument, ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
  const dispPtrT documents = ids::getObject(application_.get(), ids::application::documents);
  const dispPtrT reopened = callObject(documents.get(), ids::documents::open,
                                       {_variant_t(fullName.toBSTR().GetBSTR()), ids::vbool(true)});
  if (!reopened) _com_issue_error(E_POINTER);
  // The variant is tied to its table line by the value: IDNR with the member name, the same pair
  // writeFamilyTable puts into the line.
  pShellVariantC variant = pShellVariantC::create(false);
  variant.setVarName(idnr);
  variant.setVarValue(memberName);
  (void)variant.getChildView<pShellDocBitmapsFilesC>();
  mzComStringC bitmap, preview3d;
  createDocumentPreviews(reopened.get(), bitmap, preview3d);
  // The variant lists the bare name, while the full path goes to the used files of the family's
  // own record, which the caller passed in.
  if (!bitmap.isEmpty() && FileExists(bitmap)) {
    appendTo<pShellDocBitmapsFilesC>(variant, mzComPathC(bitmap).getName());
    (void)usedFiles.appendAttr(metaNewStringNode(bitmap));
  }
  if (!preview3d.isEmpty() && FileExists(preview3d)) {
    const mzComStringC name = mzComPathC(preview3d).getName();
    appendTo<pShellDocBitmapsFilesC>(variant, name);
    (void)usedFiles.appendAttr(metaNewStringNode(preview3d));
    variant.setPreview3d(name);
  }
  (void)variants.insertItem(variant);
  (void)ids::callById(reopened.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
}
