/*
 * Walks the members of a family and writes one table line for each, IDNR first and then the
 * variable values. The part walk reads each member's values from the family's collections without
 * applying it, whereas the assembly walk applies every member to the open document, makes its
 * bitmap and STL copy there and puts the earlier member back. Tables and variants are built apart
 * from the DOCUMENT and attached only after the last member.
 */
#include "natcheckio/natCheckinFamily.h"

#include "natcheckio/natCheckinDoc.h"
#include "natcheckio/natCheckinVars.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFamilies.h"
#include "solidedge/seLink.h"

using secomtools::dispPtrT;

namespace {

const mzComStringC& documentNumber() {
  static const mzComStringC name("IDNR");
  return name;
}

void writeFamilyTable(const pShellDocBaseC& checkinDoc, const pShellVarTableC& table) {
  checkinDoc.setDefaultNb(mzComStringC("$IDNR."));
  checkinDoc.setVarTable(table);
}

// The member shown before the walk applied again, and method 34 when the flag was false; the
// user's assembly looks as before, whatever these calls answer.
void restoreShownMember(IDispatch* members, const mzComStringC& shown, bool flag, IDispatch* document) {
  try {
    secomtools::assemblyFamily::apply(members, shown.toBSTR());
  } catch (const _com_error&) {
  }
  if (flag) return;
  try {
    secomtools::document::operation34(document);
  } catch (const _com_error&) {
  }
}

}  // namespace

// The 0 at the end marks a complete walk, unlike checkinAssemblyFamily, where 0 means failure;
// checkinPartDocument does not look at it.
int32_t checkinPartFamily(const pShellDocBaseC& checkinDoc, IDispatch* members, IDispatch* basePart) {
  return selink::traced("checkinPartFamily(checkinDoc,members,basePart)", [&] {
    namespace family = secomtools::partFamily;
    const pShellVariableSetC descriptions = checkinDoc.getVariables();
    const pShellVarTableC table = pShellVarTableC::create(true);
    const int32_t variables = family::variableCount(members);
    const int32_t count = family::count(members);
    for (int32_t i = 1; i <= variables; ++i) {
      const dispPtrT variable = family::variable(members, i);
      mzComStringC name;
      double value = 0;
      mzComStringC unit;
      if (getVarData(variable.get(), name, value, unit, basePart))
        appendVarDescription(descriptions, {checkinVarSourceE::partFamilyVariable, name, unit});
    }
    for (int32_t j = 1; j <= count; ++j) {
      const dispPtrT member = family::item(members, j);
      pShellVarTabLineC line = pShellVarTabLineC::create(true);
      appendVarValue(line, documentNumber(), QuilCadWin::text(family::memberName(member.get())), false);
      for (int32_t k = 1; k <= variables; ++k) {
        const dispPtrT variable = family::memberVariable(member.get(), k);
        mzComStringC name;
        double value = 0;
        mzComStringC unit;
        // getVarData serves here for name and unit; its value is replaced by the member's own,
        // converted from SI into that unit. A variable it cannot read leaves no value in the line.
        if (!getVarData(variable.get(), name, value, unit, basePart)) continue;
        value = convertFromSi(family::memberValue(member.get(), k), unit);
        appendVarValue(line, name, checkinNumberText(value), false);
      }
      dispPtrT properties;
      (void)selink::dispatchCallC().getDispatchProperty(basePart, _bstr_t(u"Properties"), properties);
      (void)checkInReverseVars(properties.get(), descriptions, line);
      (void)table.insertItem(line);
    }
    writeFamilyTable(checkinDoc, table);
    return 0;
  });
}

// Takes the text after the last ! and cuts it at the first colon. Frame.asm!Long:1 gives Long: the
// ! is at 9, the rest is Long:1 and its colon is at 4. Without a ! the whole caption is cut the
// same way, so Frame.asm:2 gives Frame.asm.
mzComStringC shownMemberName(const mzComStringC& caption) {
  const int32_t bang = caption.lastIndexOf(mzComStringC("!"));
  const mzComStringC rest = bang < 0 ? caption : caption.mid(bang + 1);
  const int32_t colon = rest.indexOf(mzComStringC(":"));
  return colon < 0 ? rest : rest.left(colon);
}

int32_t checkinAssemblyFamily(const pShellDocBaseC& checkinDoc, IDispatch* members, IDispatch* activeDocDsp,
                              natCheckinFilesC& checkin) {
  return selink::traced("checkinAssemblyFamily(checkinDoc,members,activeDocDsp)", [&]() -> int32_t {
    namespace family = secomtools::assemblyFamily;
    const pShellVariableSetC descriptions = checkinDoc.getVariables();
    const pShellVarTableC table = pShellVarTableC::create(true);
    const int32_t variables = family::variableCount(members);
    const int32_t count = family::count(members);
    // The flag and the caption must be read before the first apply, since the walk changes the
    // member shown and restoreShownMember needs the state from before.
    const bool flag = secomtools::document::setting74(activeDocDsp);
    const dispPtrT windows = secomtools::document::windows(activeDocDsp);
    const dispPtrT window = selink::collection::item(windows.get(), 1);
    const mzComStringC shown = shownMemberName(QuilCadWin::text(secomtools::window::caption(window.get())));
    const pShellVariantsC variants = pShellVariantsC::create(true);
    for (int32_t i = 1; i <= count; ++i) {
      const dispPtrT member = family::item(members, i);
      const mzComStringC memberName = QuilCadWin::text(family::memberName(member.get()));
      // Applied before the variables, the bitmap and the STL copy are taken, because all three
      // come from the document as it stands with this member.
      family::apply(members, memberName.toBSTR());
      pShellVarTabLineC line = pShellVarTabLineC::create(true);
      appendVarValue(line, documentNumber(), memberName, false);
      // Variables count from 0 here but from 1 in a part family, and members from 1 in both.
      for (int32_t k = 0; k < variables; ++k) {
        const dispPtrT variable = family::variable(members, k);
        mzComStringC name;
        double value = 0;
        mzComStringC unit;
        if (!getVarData(variable.get(), name, value, unit, activeDocDsp)) continue;
        // One description per variable is enough: 2 members with 3 readable variables give 3
        // descriptions and 2 lines of 4 values, IDNR included.
        if (i == 1)
          appendVarDescription(descriptions, {checkinVarSourceE::assemblyFamilyVariable, name, unit});
        appendVarValue(line, name, checkinNumberText(value), false);
      }
      (void)table.insertItem(line);
      checkinVariantS variant{memberName, makePreviewBitmap(activeDocDsp, memberName, checkin),
                              checkin.viewFilePath(memberName, ".stl")};
      // Giving up here leaves table and variants unattached, but the descriptions and the
      // USEDFILES entries of earlier members are already in checkinDoc.
      if (!saveStlCopy(activeDocDsp, variant.stl, checkin)) {
        restoreShownMember(members, shown, flag, activeDocDsp);
        return 0;
      }
      if (!variant.bitmap.isEmpty()) appendUsedFiles(checkinDoc, {variant.bitmap});
      appendUsedFiles(checkinDoc, {variant.stl});
      pShellVariantC entry = pShellVariantC::create(true);
      writeVariant(entry, variant);
      (void)variants.insertItem(entry);
    }
    writeFamilyTable(checkinDoc, table);
    checkinDoc.setVariants(variants);
    restoreShownMember(members, shown, flag, activeDocDsp);
    return 1;
  });
}
