/*
 * Finds or adds the family member that a check-out document names and writes it out as a document
 * of its own. Both functions walk the family from index 1 and compare names exactly; a member that
 * is already there is written with the values it holds, and only an added one gets the catalog's.
 * Those values come from the current variable set, looked up by the family variable's name and
 * converted to metres or radians. The part path lets COM errors pass out, while the assembly path
 * catches those of setting values and writing and answers 0 or 1.
 */
#include "natcheckio/natCheckoutFamily.h"

#include "QuilMetaApi/pshell/pShellDoc.h"
#include "natcheckio/natCheckinVars.h"
#include "natcheckio/natCheckoutVars.h"
#include "solidedge/seFamilies.h"
#include "solidedge/seLink.h"
#include "solidedge/seThread.h"
#include "solidedge/seVariables.h"

using secomtools::dispPtrT;

namespace {

constexpr IID IID_Dimension{0x3F12B760, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};

// The first entry of the set whose name equals name (by the comparison given); a view without node
// when none does.
pShellVarValueC entryNamed(const pShellVarValueSetBaseC& set, const mzComStringC& name,
                           mzComStringC::caseCompare compare) {
  for (int32_t i = 0; i < set.countVars(); ++i) {
    const pShellVarValueC entry = set.getItem(i);
    if (entry.getVarName().compare(name, compare) == 0) return entry;
  }
  // Callers ask isValidObj before they read a value from the result.
  return pShellVarValueC();
}

// The name and unit of a family variable as getVarData reads it by the master's units; false for
// an object that is neither a dimension nor a variable.
bool familyVariableName(IDispatch* variable, IDispatch* master, mzComStringC& name, mzComStringC& unit) {
  // The number getVarData delivers is dropped, since the value to write comes from the catalog
  // entry.
  double value = 0;
  return getVarData(variable, name, value, unit, master);
}

}  // namespace

void createFamilyMember(IDispatch* members, const pShellDocBaseC& checkoutDoc, const mzComStringC& resultFile,
                        IDispatch* baseDoc) {
  selink::traced("createFamilyMember( members, checkoutDoc, resultFile, baseDoc)", [&] {
    namespace family = secomtools::partFamily;
    namespace write = secomtools::partFamily;
    const mzComStringC wanted = checkoutDoc.getNormIdent();
    dispPtrT member;
    _bstr_t lastSeen;
    for (int32_t i = 1; i <= family::count(members); ++i) {
      dispPtrT candidate = family::item(members, i);
      // Outlives the loop: when no name matches, it holds the last member's name, which add takes
      // along with the new name.
      lastSeen = family::memberName(candidate.get());
      if (QuilCadWin::text(lastSeen) == wanted) {
        member = std::move(candidate);
        break;
      }
    }
    if (!member) {
      member = write::add(members, lastSeen, wanted.toBSTR());
      // Without a member the function ends quietly: no path is set, and neither the master nor a
      // member is written.
      if (!member) return;
      const pShellCurVarSetC values = checkoutDoc.getCurVarSet();
      const int32_t variables = family::variableCount(members);
      for (int32_t k = 1; k <= variables; ++k) {
        const dispPtrT variable = family::variable(members, k);
        mzComStringC name;
        mzComStringC unit;
        if (!familyVariableName(variable.get(), baseDoc, name, unit)) continue;
        const pShellVarValueC entry = entryNamed(values, name, mzComStringC::caseInsensitive);
        double value = 0;
        if (!entry.isValidObj() || !checkoutValue(entry, value)) continue;
        // k is the variable's position in the family, so variables skipped above must still count.
        // A value of 25 with unit "mm" is put as 0.025.
        write::putMemberValue(member.get(), k, convertToSi(value, unit));
      }
      write::operation26(member.get());
    }
    // writeDocument takes no path, so the member must carry it beforehand, whether it was found or
    // added.
    write::putPath(member.get(), resultFile.toBSTR());
    (void)selink::pumpMessages();
    _variant_t saved;
    (void)selink::dispatchCallC().callMethod(baseDoc, _bstr_t(u"Save"), saved);
    write::writeDocument(member.get());
    (void)selink::pumpMessages();
  });
}

int32_t createAsmFamilyMember(IDispatch* members, const pShellDocBaseC& checkoutDoc,
                              const mzComStringC& resultFile, IDispatch* baseDoc) {
  return selink::traced("createAsmFamilyMember(members,checkoutDoc,resultFile, baseDoc)", [&]() -> int32_t {
    namespace family = secomtools::assemblyFamily;
    namespace write = secomtools::assemblyFamily;
    const mzComStringC wanted = checkoutDoc.getNormIdent();
    const _bstr_t wantedName = wanted.toBSTR();
    // Serves as found flag and as answer: 1 after the search skips the adding, and only 1 leads to
    // the write below.
    int32_t result = 0;
    // Can become true only while a new member is being filled, so a member that was found is never
    // removed.
    bool failed = false;
    _bstr_t lastSeen;
    for (int32_t i = 1; i <= family::count(members); ++i) {
      const dispPtrT candidate = family::item(members, i);
      lastSeen = family::memberName(candidate.get());
      if (QuilCadWin::text(lastSeen) == wanted) {
        result = 1;
        break;
      }
    }
    if (result == 0) {
      const dispPtrT member = write::add(members, wantedName);
      if (!member) return 0;
      family::apply(members, wantedName);
      const pShellCurVarSetC values = checkoutDoc.getCurVarSet();
      // Variable indices start at 0 here, whereas the part family's start at 1.
      for (int32_t k = 0; k < family::variableCount(members); ++k) {
        const dispPtrT variable = family::variable(members, k);
        mzComStringC name;
        mzComStringC unit;
        if (!familyVariableName(variable.get(), baseDoc, name, unit)) continue;
        const pShellVarValueC entry = entryNamed(values, name, mzComStringC::caseSensitive);
        if (!entry.isValidObj()) continue;
        try {
          double value = 0;
          const dispPtrT dimension = secomtools::asInterface(variable.get(), IID_Dimension);
          const int32_t type = secomtools::dimension::type(dimension.get());
          if (!checkoutValue(entry, value)) continue;
          // The unit text read above is not used here; the dimension's type decides. With type 3,
          // 180 becomes 3.14159; with another type in an inch document, 2 becomes 0.0508.
          value = type == 3 || type == 7 ? convertToSi(value, mzComStringC("deg"))
                                         : lengthToSi(value, isDocumentInInch(baseDoc));
          write::setMemberValue(member.get(), variable.get(), value);
          write::operation13(members, false);
          result = 1;
        } catch (const _com_error&) {
          // The same call as after a successful value, in a try of its own so that a second error
          // cannot end the loop.
          try {
            write::operation13(members, false);
          } catch (const _com_error&) {
          }
          failed = true;
          result = 1;
        }
      }
    }
    if (result == 1) {
      try {
        write::writeDocument(members, wantedName, resultFile.toBSTR());
        (void)selink::pumpMessages();
      } catch (const _com_error&) {
        result = 0;
      }
    }
    // Comes after the write because writeDocument names the member, which must still exist then.
    // As the search had matched nothing, lastSeen is the last of the earlier members.
    if (failed) {
      try {
        write::remove(members, wantedName);
        family::apply(members, lastSeen);
        write::operation13(members, false);
      } catch (const _com_error&) {
      }
    }
    return result;
  });
}
