/*
 * Writes the gathered content of one document into its DOCUMENT element. writeCheckinDocument
 * picks the writer for the kind, and each writer runs the shared steps in its own order, since a
 * child's place is fixed when it is first written and trees are compared as written. Members go
 * back through writeCheckinDocument, so assemblies can nest. writeCheckinTree does this for a new
 * tree, while the last two functions write single steps into a DOCUMENT the caller fills itself.
 */
#include "natcheckio/natCheckinDoc.h"

#include "QuilMetaApi/pshell/pShellHeader.h"

namespace {

constexpr double kNumericPrecision = 9.0;

const mzComStringC& numericType() {
  static const mzComStringC type("Z");
  return type;
}
const mzComStringC& textType() {
  static const mzComStringC type("T");
  return type;
}

void writeDescriptions(const pShellVariableSetC& set, const std::vector<checkinVarDescS>& variables) {
  for (const checkinVarDescS& variable : variables) appendVarDescription(set, variable);
}

// Current values put the value first; family lines the name, except for property values.
void writeValues(const pShellVarValueSetBaseC& set, const std::vector<checkinVarValueS>& values,
                 bool valueFirst) {
  // A family line with IDNR and a property value therefore mixes both orders: name first for IDNR,
  // value first for the property.
  for (const checkinVarValueS& value : values)
    appendVarValue(set, value.name, value.value, valueFirst || value.fromProperty);
}

void writeLines(const pShellVarTableC& table, const std::vector<std::vector<checkinVarValueS>>& lines) {
  for (const std::vector<checkinVarValueS>& line : lines) writeValues(table.addItem(), line, false);
}

void writeVariants(const pShellVariantsC& list, const std::vector<checkinVariantS>& variants) {
  for (const checkinVariantS& variant : variants) writeVariant(list.addItem(), variant);
}

// Appends the texts to a file list of the document, in order.
template <class List>
void appendFiles(const pShellDocBaseC& document, const std::vector<mzComStringC>& texts) {
  // The present items are fetched, extended and stored back as a whole, so earlier entries stay in
  // front. When an add fails the function returns before setItems, so the extended list is not
  // written back.
  const List list = document.getChildView<List>();
  pShellStringListT items = list.getItems();
  for (const mzComStringC& text : texts)
    if (!items.add(text)) return;
  list.setItems(items);
}

// USEDFILES and WANTFILES (created, so they stand before the previews), the bitmap and the STL
// copy in the file lists and previews.
void writeViewFiles(const pShellDocBaseC& document, const checkinDocContentS& content) {
  (void)document.getChildView<pShellDocUsedFilesC>();
  (void)document.getChildView<pShellDocWantFilesC>();
  const mzComStringC view2d("2D");
  const mzComStringC view3d("3D");
  // BITMAPS and VIEWNAMES grow together, so entry n of one belongs to entry n of the other: with
  // both files, bitmap and 2D, then STL and 3D. With an STL copy alone, 3D is the first entry.
  if (!content.bitmap.isEmpty()) {
    appendFiles<pShellDocUsedFilesC>(document, {content.bitmap});
    appendFiles<pShellDocBitmapsFilesC>(document, {content.bitmap});
    appendFiles<pShellDocViewNamesC>(document, {view2d});
    document.setPreview(content.bitmap);
  }
  if (!content.stl.isEmpty() && content.stlExists) {
    appendFiles<pShellDocUsedFilesC>(document, {content.stl});
    appendFiles<pShellDocBitmapsFilesC>(document, {content.stl});
    appendFiles<pShellDocViewNamesC>(document, {view3d});
    document.setPreview3d(content.stl);
    document.setShow3d(1);
  }
}

// The document's own file: WANTFILES, USEDFILES (when there is a path) and CADIDENT.
void writeIdentity(const pShellDocBaseC& document, const checkinDocContentS& content) {
  appendFiles<pShellDocWantFilesC>(document, {content.fileName});
  if (!content.fullPath.isEmpty()) appendFiles<pShellDocUsedFilesC>(document, {content.fullPath});
  document.setCadIdent(content.cadIdent);
}

// A member gets no CADSYSTEM at this point, so the one its writer sets near the end stands behind
// its files; at the top level that later call only replaces the value.
void writeStart(const pShellDocBaseC& document, const checkinDocContentS& content) {
  if (content.topLevel) {
    document.setCadSystem(content.cadSystem);
    document.setUnitBase(content.unitBase);
  }
  document.setExtension(content.extension);
  writeDescriptions(document.getVariables(), content.variables);
}

void writePart(const pShellDocBaseC& document, const checkinDocContentS& content) {
  writeStart(document, content);
  if (content.kind == checkinDocKindE::partFamily) {
    document.setDefaultNb(content.defaultNb);
    writeLines(document.getVarTable(), content.lines);
  } else {
    writeValues(document.getCurVarSet(), content.values, true);
    document.setDefaultNb(content.defaultNb);
  }
  writeViewFiles(document, content);
  writeIdentity(document, content);
  document.setCadSystem(mzComStringC("SOLIDEDGE"));
}

void writeMembers(const pShellDocBaseC& document, const checkinDocContentS& content) {
  if (content.members.empty()) return;
  const pShellMemberSetC members = document.getMembers();
  for (const checkinDocContentS& member : content.members) writeCheckinDocument(members.addItem(), member);
}

void writeAssembly(const pShellDocBaseC& document, const checkinDocContentS& content) {
  writeStart(document, content);
  writeValues(document.getCurVarSet(), content.values, true);
  writeMembers(document, content);
  writeViewFiles(document, content);
  writeIdentity(document, content);
  document.setCadSystem(content.cadSystem);
  document.setDefaultNb(content.defaultNb);
}

void writeAssemblyFamily(const pShellDocBaseC& document, const checkinDocContentS& content) {
  writeStart(document, content);
  // These go first, so USEDFILES lists the family members' bitmaps and STL paths ahead of the
  // assembly's own view files and path.
  appendFiles<pShellDocUsedFilesC>(document, content.usedFilesFirst);
  document.setDefaultNb(content.defaultNb);
  writeLines(document.getVarTable(), content.lines);
  writeVariants(document.getVariants(), content.variants);
  writeMembers(document, content);
  writeViewFiles(document, content);
  writeIdentity(document, content);
  document.setCadSystem(content.cadSystem);
  // The current values come last for this kind, while a plain assembly has them right after its
  // descriptions.
  writeValues(document.getCurVarSet(), content.values, true);
}

}  // namespace

void appendVarDescription(const pShellVarDescSetBaseC& set, const checkinVarDescS& variable) {
  const pShellVarDescC description = set.addItem();
  description.setVarName(variable.name);
  // The numeric sources write the same type, unit and precision and differ only in the order of
  // the calls, so the cases cannot be merged without changing the tree.
  switch (variable.source) {
    case checkinVarSourceE::documentVariable:
      description.setVarType(numericType());
      description.setVarUnit(variable.unit);
      description.setVarPrec(kNumericPrecision);
      break;
    case checkinVarSourceE::partFamilyVariable:
      description.setVarPrec(kNumericPrecision);
      description.setVarType(numericType());
      description.setVarUnit(variable.unit);
      break;
    case checkinVarSourceE::assemblyFamilyVariable:
      description.setVarType(numericType());
      description.setVarPrec(kNumericPrecision);
      description.setVarUnit(variable.unit);
      break;
    case checkinVarSourceE::documentProperty:
      // Only a property gets VARHIDDEN; the IDNR description stops at its type, and neither uses
      // the unit.
      description.setVarType(textType());
      description.setVarHidden(0);
      break;
    case checkinVarSourceE::documentNumber:
      description.setVarType(textType());
      break;
  }
}

void writeVariant(const pShellVariantC& entry, const checkinVariantS& variant) {
  entry.setVarName(mzComStringC("IDNR"));
  entry.setVarValue(variant.memberName);
  if (!variant.bitmap.isEmpty()) {
    entry.setPreview(variant.bitmap);
    pShellStringListT bitmaps;
    if (bitmaps.add(variant.bitmap)) entry.setBitmapFiles(bitmaps);
  }
  // Set even when the path is empty, unlike the bitmap.
  entry.setPreview3d(variant.stl);
}

void appendUsedFiles(const pShellDocBaseC& document, const std::vector<mzComStringC>& texts) {
  appendFiles<pShellDocUsedFilesC>(document, texts);
}

void writeCheckinDocument(const pShellDocBaseC& document, const checkinDocContentS& content) {
  if (!document.isValidObj()) return;
  switch (content.kind) {
    case checkinDocKindE::part:
    case checkinDocKindE::partFamily:
      return writePart(document, content);
    case checkinDocKindE::assembly:
      return writeAssembly(document, content);
    case checkinDocKindE::assemblyFamily:
      return writeAssemblyFamily(document, content);
  }
}

pShellDocCheckinC writeCheckinTree(pShellHeaderC& header, const checkinDocContentS& content) {
  // The tree is exchanged first, so the DOCUMENT goes into the new one; content is written once
  // the node hangs in it, and the global header is fetched after that.
  header.ovrThis(pShellHeaderC::create(false).getThis(), true);
  const pShellDocBaseC document = pShellDocBaseC::createNode();
  (void)header.appendAttr(document.getThis(), 0);
  writeCheckinDocument(document, content);
  (void)header.getGlobalHeader();
  return pShellDocCheckinC(document.getThis(), false);
}

// Reads only bitmap, stl and stlExists, so a caller can leave the rest of content at its defaults.
void writeCheckinViewFiles(const pShellDocBaseC& document, const checkinDocContentS& content) {
  writeViewFiles(document, content);
}

// Needs fileName, fullPath and cadIdent. The full path lands behind the view files when this is
// called after writeCheckinViewFiles.
void writeCheckinIdentity(const pShellDocBaseC& document, const checkinDocContentS& content) {
  writeIdentity(document, content);
}
