/*
 * Reads and writes a document's scalar elements and child sets, searches its nested members and
 * resolves its default number. Scalars go through the typed accessors of pShellBaseC and sets
 * through getChildView, so even a const getter can append an empty element to the tree. The
 * resolver works on a text of its own and never writes it back, so DEFAULTNB keeps its references.
 */
#include "QuilMetaApi/pshell/pShellDoc.h"

#include <vector>

#include "QuilMetaApi/pshell/pShellHeader.h"

mzComStringC pShellDocBaseC::getCadSystem(attrStateE& state) const { return getStrAttr("CADSYSTEM", state); }
mzComStringC pShellDocBaseC::getCadIdent(attrStateE& state) const { return getStrAttr("CADIDENT", state); }
mzComStringC pShellDocBaseC::getDefaultNb(attrStateE& state) const { return getStrAttr("DEFAULTNB", state); }
mzComStringC pShellDocBaseC::getNormIdent(attrStateE& state) const { return getStrAttr("NORMIDENT", state); }
mzComStringC pShellDocBaseC::getNormIdent(const mzComStringC& defaultValue) const {
  attrStateE state = attrNotFound;
  const mzComStringC text = getNormIdent(state);
  return state == attrFound ? text : defaultValue;
}
mzComStringC pShellDocBaseC::getExtension(attrStateE& state) const { return getStrAttr("EXTENSION", state); }
mzComStringC pShellDocBaseC::getPreview(attrStateE& state) const { return getStrAttr("PREVIEW", state); }
mzComStringC pShellDocBaseC::getPreview3d(attrStateE& state) const { return getStrAttr("PREVIEW3D", state); }
int32_t pShellDocBaseC::getShow3d(attrStateE& state) const { return getIntAttr("SHOW3D", state); }
double pShellDocBaseC::getUnitBase(attrStateE& state) const { return getDoubleAttr("UNITBASE", state); }
void pShellDocBaseC::setCadSystem(const mzComStringC& text) const { setStrAttr("CADSYSTEM", text); }
void pShellDocBaseC::setCadIdent(const mzComStringC& text) const { setStrAttr("CADIDENT", text); }
void pShellDocBaseC::setDefaultNb(const mzComStringC& text) const { setStrAttr("DEFAULTNB", text); }
void pShellDocBaseC::setNormIdent(const mzComStringC& text) const { setStrAttr("NORMIDENT", text); }
void pShellDocBaseC::setExtension(const mzComStringC& text) const { setStrAttr("EXTENSION", text); }
void pShellDocBaseC::setPreview(const mzComStringC& text) const { setStrAttr("PREVIEW", text); }
void pShellDocBaseC::setPreview3d(const mzComStringC& text) const { setStrAttr("PREVIEW3D", text); }
void pShellDocBaseC::setShow3d(int32_t show) const { setIntAttr("SHOW3D", show); }
void pShellDocBaseC::setUnitBase(double factor) const { setDoubleAttr("UNITBASE", factor); }

// Defined here because pShellHeader.h includes pShellDoc.h, so pShellHeaderC is not yet known
// where this class is declared.
mzComStringC pShellDocBaseC::keyCheckInOut() { return pShellHeaderC::getClassKey(); }
mDocumentCreationOptionsC pShellDocBaseC::getCreationOptions() const {
  return mDocumentCreationOptionsC(getSafeAttr(mDocumentCreationOptionsC::getClassKey()), false);
}

pShellVariableSetC pShellDocBaseC::getVariables() const { return getChildView<pShellVariableSetC>(); }
pShellVarTableC pShellDocBaseC::getVarSetTable() const { return getChildView<pShellVarTableC>(); }
pShellVariantsC pShellDocBaseC::getVariants() const { return getChildView<pShellVariantsC>(); }
pShellCurVarSetC pShellDocBaseC::getCurVarSet() const { return getChildView<pShellCurVarSetC>(); }
// Needs the whole type pShellMemberSetC, which is only forward declared ahead of the class.
pShellMemberSetC pShellDocBaseC::getMembers() const { return getChildView<pShellMemberSetC>(); }
void pShellDocBaseC::setVarTable(const pShellVarTableC& table) const {
  // Handing the document's own table back changes nothing, since pShellReplaceContent leaves a
  // node given as its own source alone.
  pShellReplaceContent(getVarSetTable(), table);
}
void pShellDocBaseC::setVariants(const pShellVariantsC& variants) const {
  pShellReplaceContent(getVariants(), variants);
}
pShellDocBaseC pShellDocBaseC::createNode() { return pShellCreateView<pShellDocBaseC>(false); }

pShellDocBaseC pShellDocBaseC::findMemberByCadIdent(const mzComStringC& ident) const {
  if (!isValidObj()) return pShellDocBaseC();
  // A missing CADIDENT reads as "", so an empty ident matches the first document without an
  // identifier, this one included.
  if (getCadIdent() == ident) return pShellDocBaseC(getThis(), false);
  // Depth first without recursion, so that deep member chains cannot exhaust the stack: one
  // frame per open MEMBERS element with the index of its next member. The member count is asked
  // again before each member.
  struct frameS {
    pShellMemberSetC members;
    int32_t next;
  };
  std::vector<frameS> open;
  const mzComStringC membersKey = pShellMemberSetC::getClassKey();
  auto enter = [&open, &membersKey](const pShellDocBaseC& doc) {
    // findAttr rather than getMembers, which would append an empty MEMBERS to each document
    // visited that has none.
    if (metaTreePtrT members = doc.findAttr(membersKey))
      open.push_back({pShellMemberSetC(members, false), 0});
  };
  enter(*this);
  while (!open.empty()) {
    frameS& top = open.back();
    // A finished list is dropped and the loop goes on with the list that holds its document, at
    // the index stored there.
    if (top.next >= top.members.countItems()) {
      open.pop_back();
      continue;
    }
    // The index moves on before enter is called, because its push_back can move the vector's
    // storage and leave top dangling; top must not be used after that call. With members A and B,
    // where A holds A1, the order is A, A1, B.
    const pShellDocBaseC member = top.members.getItem(top.next++);
    if (member.getCadIdent() == ident) return pShellDocBaseC(member.getThis(), false);
    enter(member);
  }
  return pShellDocBaseC();
}

mzComStringC pShellDocBaseC::resolveDefaultNb() const {
  mzComStringC text = getDefaultNb();
  // Creates an empty CURVARSET when the document has none; every reference then resolves to "".
  const pShellCurVarSetC values = getCurVarSet();
  const mzComStringC opening("$");
  const mzComStringC closing(".");
  // The length is tested before each replacement, so the answered text can exceed the bound by
  // what the last value added.
  for (int32_t done = 0; done < kMaxDefaultNbReplacements && text.length() <= kMaxDefaultNbLength; ++done) {
    const int32_t start = text.indexOf(opening);
    if (start < 0) break;
    // Whatever stands between the first "$" and the next "." is the name, even another "$":
    // "$A$B." looks up "A$B".
    const int32_t end = text.indexOf(closing, start + 1);
    if (end < 0) break;
    const mzComStringC value = values.findVar(text.mid(start + 1, end - start - 1)).getVarValue();
    // Both delimiters go with the name. With A = "10" and B = "$C." and C = "x", "$A.-$B." has
    // start 0 and end 2, loses 3 characters and becomes "10-$B.", then "10-$C.", then "10-x".
    text.replace(start, end - start + 1, value);
  }
  return text;
}
