// Assembly reference repair: the frozen components of the current model, replacement references
// found by geometry, solutions combined, ranked, tested and applied, and the report (fixref.h).
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "QuilCadComm/environment.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComFile.h"
#include "QuilCore/loader/mzComTextStream.h"
#include "cad/proe/proetoolkitUser.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/fixref.h"
#include "proe/tkFeatures.h"
#include "proe/tkMessages.h"

namespace {

// The highlight colours of the assembly and the component reference.
constexpr ProColortype colorSelected = 2;
constexpr ProColortype colorSecondarySelected = 3;

// Only constraints 0 to 2 take part: combine stops at this group, so an entry with a higher group
// never gets into a solution.
constexpr int32_t groupsCombined = 3;

// The settings of section "FixRef".
struct settingsS {
  int32_t maxSearchDeep = 10;
  int32_t skeletonBoost = 100;
  int32_t equalBoost = 200;
  // 0 runs the automatic mode and 1 the interactive one. With any other value repair runs neither,
  // and the report ends after the error list.
  int32_t interactive = 1;
  mzComStringC logFile;
};

settingsS readSettings(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& options) {
  const mzComStringC section("FixRef");
  // The fallback is passed as a variant as well, so a stored value and a fallback go through the
  // same conversion from text to integer.
  const auto integer = [&](const char* key, int32_t fallback) {
    return QuilCadComm::getGlobalOption(options, section, mzComStringC(key), mzComVariantC(fallback))
        .toString()
        .toInt();
  };
  settingsS s;
  s.maxSearchDeep = integer("MaxSearchDeep", 1);
  s.skeletonBoost = integer("SekeltonBoost", 100);
  s.equalBoost = integer("EqualBoost", 200);
  s.interactive = integer("Interactive", 1);
  // Kept unresolved here; repair passes the path through Resolve just before it opens the file.
  s.logFile = QuilCadComm::getGlobalOption(options, section, mzComStringC("LogFile"),
                                           mzComVariantC(mzComStringC("$temp/fixref.log")))
                  .toString();
  return s;
}

// One candidate repair of one component, with at most one replacement reference for each combined
// constraint. The position is the one read before any trial; it serves both as the baseline for
// measuring the shift and as the place a restore returns to.
struct solutionS {
  int32_t score = 0;
  ProAsmcomp workComp{};
  blockListT<solutionEntryS> entries;
  ProMatrix position{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // -1 means not measured: no trial yet, a failed trial, an unreadable position or a component
  // that turned. A measured shift is a square root and so never negative, which keeps the two
  // cases apart.
  double shift = -1.0;
};

mzComStringC nameText(const char16_t* name) { return mzComStringC::fromUtf16(name); }

// The member's name of the component ("" when it cannot be read).
mzComStringC componentModelName(const ProAsmcomp& workComp) {
  ProMdlType mdlType = 0;
  ProName mdlName{};
  if (tkCheckedCall("ProAsmcompMdlNameGet(&workComp,&mdlType,mdlName)",
                    [&] { return ProAsmcompMdlNameGet(&workComp, &mdlType, mdlName); }) != 0)
    return mzComStringC();
  return nameText(mdlName);
}

// The current local time in the 24-character date form ("Mon Dec 28 11:56:37 2026").
mzComStringC dateLine() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  // The day is padded with a zero ("Dec 05"). The 24 characters and the terminator fit the 32-byte
  // buffer.
  std::strftime(text, sizeof(text), "%a %b %d %H:%M:%S %Y", &local);
  return mzComStringC(text);
}

// One reference of a constraint, read and checked: false (the later calls skipped) when one of
// the three calls fails.
bool readReference(ProAsmcompconstraint con, bool assemblySide, ProSelection& ref, ProDatumside& side) {
  // When the check fails, ref may still hold a selection, for instance one that was read but no
  // longer verifies. The caller therefore frees ref whatever the result.
  ProModelitem item{};
  if (assemblySide)
    return tkCheckedCall("ProAsmcompconstraintAsmreferenceGet(con,&asmRef,&asmSide)",
                         [&] { return ProAsmcompconstraintAsmreferenceGet(con, &ref, &side); }) == 0 &&
           tkCheckedCall("ProSelectionModelitemGet(asmRef,&item)",
                         [&] { return ProSelectionModelitemGet(ref, &item); }) == 0 &&
           tkCheckedCall("ProSelectionVerify(asmRef)", [&] { return ProSelectionVerify(ref); }) == 0;
  return tkCheckedCall("ProAsmcompconstraintCompreferenceGet(con,&compRef,&compSide)",
                       [&] { return ProAsmcompconstraintCompreferenceGet(con, &ref, &side); }) == 0 &&
         tkCheckedCall("ProSelectionModelitemGet(compRef,&item)",
                       [&] { return ProSelectionModelitemGet(ref, &item); }) == 0 &&
         tkCheckedCall("ProSelectionVerify(compRef)", [&] { return ProSelectionVerify(ref); }) == 0;
}

// Accepts null, so callers can free without knowing how far a read got. The handle is cleared
// afterwards, which makes a second call harmless.
void freeSelection(ProSelection& selection) {
  if (selection) ProSelectionFree(&selection);
  selection = nullptr;
}

// Takes the pointer by reference to clear it after the release; a null array, as left by a failed
// read, is skipped.
void freeConstraints(ProAsmcompconstraint*& cons) {
  if (!cons) return;
  tkCheckedCall("ProArrayFree((ProArray*)&cons)",
                [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&cons)); });
  cons = nullptr;
}

// Solutions by combination over the groups 0 to 2: each holds one entry of every group that has
// entries, from the highest group to the lowest.
void combine(int32_t group, const blockListT<solutionEntryS>& entries,
             std::vector<std::vector<uint32_t>>& out) {
  // Every group is decided: one empty list is added, and the calls further up append their entries
  // to it while returning. With entries 0 and 1 in group 0, none in group 1 and entry 2 in group
  // 2, the result is {2, 0} and {2, 1}.
  if (group == groupsCombined) {
    out.emplace_back();
    return;
  }
  bool any = false;
  for (uint32_t i = 0; i < entries.count(); ++i) {
    if (entries[i].group != group) continue;
    any = true;
    // Marks where the lists of this recursion start. Only those receive entry i; the earlier ones
    // belong to other choices in this group or in a group above.
    const size_t before = out.size();
    combine(group + 1, entries, out);
    for (size_t s = before; s < out.size(); ++s) out[s].push_back(i);
  }
  // A group without entries is passed over. Ending here instead would leave a component without
  // any solution as soon as one of its constraints has no replacement.
  if (!any) combine(group + 1, entries, out);
}

// The defect's candidate solutions (none when no constraint yields an entry).
blockListT<solutionS> solutionsOf(const componentRecordS& defect,
                                  const blockListT<componentRecordS>& components) {
  blockListT<solutionS> solutions;
  ProAsmcompconstraint* cons = nullptr;
  if (tkCheckedCall("ProAsmcompConstraintsGet(&defect.comp,&cons)",
                    [&] { return ProAsmcompConstraintsGet(&defect.comp, &cons); }) != 0)
    return solutions;
  int count = 0;
  ProArraySizeGet(cons, &count);
  ProMatrix resPos{};
  // Read before any trial moves the component; each solution gets its own copy below.
  tkCheckedCall("ProAsmcompPositionGet(&defect.comp,resPos)",
                [&] { return ProAsmcompPositionGet(&defect.comp, resPos); });
  blockListT<solutionEntryS> entries;
  for (int i = 0; i < count; ++i) {
    ProAsmcompconstraint con = cons[i];
    ProSelection asmRef = nullptr, compRef = nullptr;
    ProDatumside asmSide = 0, compSide = 0;
    const bool asmIntact = readReference(con, true, asmRef, asmSide);
    const bool compIntact = readReference(con, false, compRef, compSide);
    // A side is searched only when the opposite reference is intact: a good component reference
    // allows a new assembly reference (0), a good assembly reference a new component reference
    // (1). If both are intact, both searches add entries to the same group; if neither is, the
    // constraint adds none.
    if (compIntact)
      searchReferenceCandidates(defect, con, 0, i, asmRef, asmSide, compRef, compSide, components, entries);
    if (asmIntact)
      searchReferenceCandidates(defect, con, 1, i, asmRef, asmSide, compRef, compSide, components, entries);
    freeSelection(asmRef);
    freeSelection(compRef);
  }
  // Needed because combine returns one empty list when there are no entries at all, which would
  // otherwise become a solution that changes nothing.
  if (entries.count() > 0) {
    std::vector<std::vector<uint32_t>> combined;
    combine(0, entries, combined);
    for (const std::vector<uint32_t>& chosen : combined) {
      solutionS solution;
      solution.workComp = defect.comp;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) solution.position[r][c] = resPos[r][c];
      for (uint32_t index : chosen) tkAppend(solution.entries, entries[index]);
      tkAppend(solutions, solution);
    }
  }
  freeConstraints(cons);
  return solutions;
}

// Adds to the score already there, so it must run once per solution. With boosts of 100 and 200,
// two targets under the same component path, one of them owned by a skeleton, give 300; under
// different paths they give 100.
void score(solutionS& solution, const settingsS& settings) {
  bool equal = true;
  for (uint32_t i = 0; i < solution.entries.count(); ++i) {
    const searchObjectS& target = *solution.entries[i].target;
    ProBoolean skel = PRO_B_FALSE;
    const ProModelitem& item = target.item;
    if (tkCheckedCall("ProMdlIsSkeleton(item.owner,&skel)",
                      [&] { return ProMdlIsSkeleton(item.owner, &skel); }) == 0 &&
        skel == PRO_B_TRUE)
      solution.score += settings.skeletonBoost;
    // Each path is compared with that of the first entry, so a single difference loses the boost
    // for the whole solution.
    equal = equal && sameComponentPath(target.path, solution.entries[0].target->path);
  }
  if (equal) solution.score += settings.equalBoost;
}

// Highest score first: a Shell sort with the gaps 1, 4, 13, ... below n / 9, an element moved
// towards the front past those whose score is strictly lower.
void sortByScore(blockListT<solutionS>& solutions) {
  const int64_t n = solutions.count();
  // For 100 solutions n / 9 is 11, so h grows 1, 4, 13 and the passes run with 13, 4 and 1. Below
  // 18 solutions only gap 1 is used, and equal scores keep their order; with larger gaps they may
  // change places.
  int64_t h = 1;
  while (h < n / 9) h = 3 * h + 1;
  for (; h > 0; h /= 3)
    for (int64_t i = h; i < n; ++i) {
      // A copy is needed because the shifts below overwrite slot i before the element finds its
      // place.
      solutionS moving = solutions[static_cast<uint32_t>(i)];
      int64_t j = i;
      while (j >= h && solutions[static_cast<uint32_t>(j - h)].score < moving.score) {
        solutions[static_cast<uint32_t>(j)] = solutions[static_cast<uint32_t>(j - h)];
        j -= h;
      }
      solutions[static_cast<uint32_t>(j)] = moving;
    }
}

// The solution's new references set on the component's constraints and the component regenerated:
// whether both succeeded.
bool applySolution(solutionS& used) {
  // The changes are gathered in the fetched array and handed to the component in one call at the
  // end. Failures while single references or types are set don't stop the loop; the result depends
  // on that final call and the regeneration.
  ProAsmcompconstraint* cons = nullptr;
  if (tkCheckedCall("ProAsmcompConstraintsGet(&used.workComp,&cons)",
                    [&] { return ProAsmcompConstraintsGet(&used.workComp, &cons); }) != 0)
    return false;
  int count = 0;
  ProArraySizeGet(cons, &count);
  for (uint32_t i = 0; i < used.entries.count(); ++i) {
    const solutionEntryS& sol = used.entries[i];
    // The group is the index into the constraints, which are fetched anew here, so it is checked
    // against the present count before use.
    if (sol.group >= count) continue;
    ProSelection itemSel = nullptr;
    if (tkCheckedCall("ProSelectionAlloc(&sol.target->path,&sol.target->item,&itemSel)", [&] {
          return ProSelectionAlloc(&sol.target->path, &sol.target->item, &itemSel);
        }) == 0) {
      // The side that was searched decides the setter: 0 replaces the assembly reference, any
      // other value the component reference.
      if (sol.replaced == 0)
        tkCheckedCall("ProAsmcompconstraintAsmreferenceSet(cons[sol.group],itemSel,sol.conSide)", [&] {
          return ProAsmcompconstraintAsmreferenceSet(cons[sol.group], itemSel, sol.conSide);
        });
      else
        tkCheckedCall("ProAsmcompconstraintCompreferenceSet(cons[sol.group],itemSel,sol.conSide)", [&] {
          return ProAsmcompconstraintCompreferenceSet(cons[sol.group], itemSel, sol.conSide);
        });
      // The selection is needed only for the setter call and is freed whether or not that
      // succeeded.
      freeSelection(itemSel);
    }
    tkCheckedCall("ProAsmcompconstraintTypeSet(cons[sol.group],sol.conType)",
                  [&] { return ProAsmcompconstraintTypeSet(cons[sol.group], sol.conType); });
  }
  bool applied = tkCheckedCall("ProAsmcompConstraintsSet(0, &used.workComp,cons)",
                               [&] { return ProAsmcompConstraintsSet(nullptr, &used.workComp, cons); }) == 0;
  // Regeneration is tried only once the component has taken the constraints. If it fails, the new
  // constraints are already set, which is why a trial has to be followed by a restore.
  if (applied)
    applied = tkCheckedCall("ProAsmcompRegenerate(&used.workComp,PRO_B_FALSE)",
                            [&] { return ProAsmcompRegenerate(&used.workComp, PRO_B_FALSE); }) == 0;
  freeConstraints(cons);
  return applied;
}

// The component's constraints as they were, kept across a trial.
class keptConstraintsC {
 public:
  // Must be constructed before applySolution, since it fetches the constraints as they stand at
  // that moment. It keeps a reference to the solution, which therefore has to outlive it.
  explicit keptConstraintsC(const solutionS& used) : used_(used) {
    if (tkCheckedCall("ProAsmcompConstraintsGet(&used.workComp,&back)",
                      [&] { return ProAsmcompConstraintsGet(&used.workComp, &back_); }) != 0)
      back_ = nullptr;
  }
  // Only releases the array. Leaving the scope does not set the component back; that takes an
  // explicit call of restore.
  ~keptConstraintsC() { freeConstraints(back_); }
  keptConstraintsC(const keptConstraintsC&) = delete;
  keptConstraintsC& operator=(const keptConstraintsC&) = delete;

  // The kept constraints and the position the solution started from set back, the component
  // regenerated (a component whose kept constraints no longer resolve stays at that position).
  void restore() const {
    const solutionS& used = used_;
    // Without kept constraints only the position is set back.
    if (back_)
      tkCheckedCall("ProAsmcompConstraintsSet(0,&used.workComp,back)",
                    [&] { return ProAsmcompConstraintsSet(nullptr, &used.workComp, back_); });
    // Set after the constraints and before the regeneration, so that the regeneration starts from
    // the original placement.
    tkCheckedCall("ProAsmcompPositionSet(0,&used.workComp,used.position)",
                  [&] { return ProAsmcompPositionSet(nullptr, &used.workComp, used.position); });
    tkCheckedCall("ProAsmcompRegenerate(&used.workComp,PRO_B_FALSE)",
                  [&] { return ProAsmcompRegenerate(&used.workComp, PRO_B_FALSE); });
  }

 private:
  const solutionS& used_;
  ProAsmcompconstraint* back_ = nullptr;
};

// Tries the solution and sets the component back, whatever the trial did: whether it applied.
bool testSolution(solutionS& used) {
  const keptConstraintsC kept(used);
  // The result is kept until after the restore, which also runs when this fails: the constraints
  // may have been set before the regeneration failed.
  const bool applied = applySolution(used);
  if (applied) {
    ProMatrix newPos{};
    if (tkCheckedCall("ProAsmcompPositionGet(&used.workComp,newPos)",
                      [&] { return ProAsmcompPositionGet(&used.workComp, newPos); }) == 0) {
      // Length of the difference between one row of the new matrix and of the old. Rows 0 to 2
      // hold the orientation and row 3 the origin.
      const auto distance = [&](int row) {
        double sum = 0;
        for (int j = 0; j < 3; ++j)
          sum += (newPos[row][j] - used.position[row][j]) * (newPos[row][j] - used.position[row][j]);
        return std::sqrt(sum);
      };
      // The shift counts only when the orientation is unchanged within the tolerance. An origin
      // moved by (3, 4, 0) gives 5; a component that also turned keeps -1, and automaticMode will
      // not choose it.
      if (distance(0) + distance(1) + distance(2) < 1e-8) used.shift = distance(3);
    }
  }
  kept.restore();
  return applied;
}

// One reference's owner name and item id as the description shows them: "?" and -1 when it does
// not resolve.
void describedReference(ProAsmcompconstraint con, bool assemblySide, mzComStringC& name, int32_t& id) {
  // Set first, so each early return below leaves the placeholders in place.
  name = mzComStringC("?");
  id = -1;
  ProSelection ref = nullptr;
  ProDatumside side = 0;
  ProModelitem item{};
  ProName mdlName{};
  const bool read =
      (assemblySide
           ? tkCheckedCall("ProAsmcompconstraintAsmreferenceGet(con,&asmRef,&asmSide)",
                           [&] { return ProAsmcompconstraintAsmreferenceGet(con, &ref, &side); })
           : tkCheckedCall("ProAsmcompconstraintCompreferenceGet(con,&compRef,&compSide)",
                           [&] { return ProAsmcompconstraintCompreferenceGet(con, &ref, &side); })) == 0 &&
      ProSelectionVerify(ref) == 0 && ProSelectionModelitemGet(ref, &item) == 0;
  // The selection can go before the name is read, because item already holds the owner and the id.
  freeSelection(ref);
  if (!read) return;
  const ProError named = assemblySide ? tkCheckedCall("ProMdlNameGet(asmItem.owner,asmName)",
                                                      [&] { return ProMdlNameGet(item.owner, mdlName); })
                                      : tkCheckedCall("ProMdlNameGet(compItem.owner,compName)",
                                                      [&] { return ProMdlNameGet(item.owner, mdlName); });
  // Name and id are filled in together: an owner whose name cannot be read also leaves the id at
  // -1.
  if (named != 0) return;
  name = nameText(mdlName);
  id = item.id;
}

// The solution's lines as the component's constraints stand now: the component-side and the
// assembly-side reference of each entry's constraint.
mzComStringC describe(const solutionS& used) {
  mzComStringC text;
  ProAsmcompconstraint* cons = nullptr;
  if (tkCheckedCall("ProAsmcompConstraintsGet(&used.workComp,&cons)",
                    [&] { return ProAsmcompConstraintsGet(&used.workComp, &cons); }) != 0)
    return text;
  int count = 0;
  ProArraySizeGet(cons, &count);
  for (uint32_t i = 0; i < used.entries.count(); ++i) {
    const int32_t group = used.entries[i].group;
    mzComStringC asmName("?"), compName("?");
    int32_t asmId = -1, compId = -1;
    // An entry beyond the present constraints still gets its line, with placeholders on both
    // sides: "?,Id:-1 -> ?,Id:-1".
    if (group < count) {
      describedReference(cons[group], false, compName, compId);
      describedReference(cons[group], true, asmName, asmId);
    }
    text += compName + ",Id:" + intToString(compId) + " -> " + asmName + ",Id:" + intToString(asmId) + "\n";
  }
  freeConstraints(cons);
  return text;
}

mzComStringC shiftLine(double shift) {
  // The cast drops the fraction, so a shift of 2.7 is reported as 2 and one of 0.4 as 0.
  return translateModuleText("Positionsverschiebung:") + intToString(static_cast<int32_t>(shift)) + "\n";
}

void showSolutionsLeft(uint32_t left) {
  ShowInfoMessage(mzComStringC("Solutions Left:") + intToString(left));
}

void automaticMode(blockListT<blockListT<solutionS>>& solutions, const blockListT<mzComStringC>& defectLines,
                   mzComStringC& out) {
  out += translateModuleText("Automatischer Modus") + "\n";
  for (uint32_t d = 0; d < solutions.count(); ++d) {
    blockListT<solutionS>& own = solutions[d];
    bool anyApplied = false;
    for (uint32_t k = 0; k < own.count(); ++k) {
      // Counts the solution about to be tried as well: with five solutions the display runs from 5
      // down to 1.
      showSolutionsLeft(own.count() - k);
      // The trial stands on the left of || so that it runs for every solution. The other way
      // round, the first success would skip the later trials and leave their shifts unmeasured.
      anyApplied = testSolution(own[k]) || anyApplied;
    }
    if (!anyApplied) {
      out += translateModuleText(
                 "\xfc"
                 "bersprungen") +
             " :" + defectLines[d] + "\n";
      continue;
    }
    out += translateModuleText("korrigiert") + " :" + defectLines[d] + "\n";
    solutionS* best = nullptr;
    // The smallest measured shift wins. The list is sorted by score and the comparison is strict,
    // so the score decides only between equal shifts: with -1, 5, 2, 2 the third solution is
    // taken.
    for (uint32_t k = 0; k < own.count(); ++k)
      if (own[k].shift != -1.0 && (!best || own[k].shift < best->shift)) best = &own[k];
    if (!best) continue;
    out += describe(*best);
    // Each trial ended with a restore, so the chosen solution is applied once more, this time to
    // stay.
    applySolution(*best);
    if (best->shift > 0) out += shiftLine(best->shift);
  }
}

// The solution shown on the model and the user asked: 0 next, 1 accept, 2 (or a failed menu)
// cancel.
int32_t present(solutionS& used, const mzComStringC& modelName) {
  // Constructed before the solution is applied, so that it holds the constraints from before the
  // display.
  const keptConstraintsC kept(used);
  applySolution(used);
  // Called while the solution is applied, so the user sees the new references and not the old
  // ones.
  ShowInfoMessage(describe(used));
  if (used.shift > 0)
    ShowInfoMessage(translateModuleText("Positionsverschiebung:") +
                    mzComStringC::number(used.shift, 'g', 14));
  // The highlighted selections, each with whether it is a component reference.
  std::vector<std::pair<ProSelection, bool>> highlighted;
  ProAsmcompconstraint* cons = nullptr;
  if (tkCheckedCall("ProAsmcompConstraintsGet(&used.workComp,&cons)",
                    [&] { return ProAsmcompConstraintsGet(&used.workComp, &cons); }) == 0) {
    int count = 0;
    ProArraySizeGet(cons, &count);
    for (int i = 0; i < count; ++i) {
      ProSelection sel1 = nullptr, sel2 = nullptr;
      ProDatumside side = 0;
      // A highlighted selection moves into the list and stays alive while the menu is open. One
      // that fails any of the three steps is freed at once, so each selection has exactly one
      // place that frees it.
      if (ProAsmcompconstraintAsmreferenceGet(cons[i], &sel1, &side) == 0 && ProSelectionVerify(sel1) == 0 &&
          tkCheckedCall("ProSelectionHighlight(sel1,PRO_COLOR_SELECTED)",
                        [&] { return ProSelectionHighlight(sel1, colorSelected); }) == 0)
        highlighted.emplace_back(sel1, false);
      else
        freeSelection(sel1);
      if (ProAsmcompconstraintCompreferenceGet(cons[i], &sel2, &side) == 0 && ProSelectionVerify(sel2) == 0 &&
          tkCheckedCall("ProSelectionHighlight(sel2,PRO_COLOR_SECONDARY_SELECTED)",
                        [&] { return ProSelectionHighlight(sel2, colorSecondarySelected); }) == 0)
        highlighted.emplace_back(sel2, true);
      else
        freeSelection(sel2);
    }
    // Only the array is released here; the listed selections are still needed to remove the
    // highlighting.
    freeConstraints(cons);
  }
  const int32_t answer =
      SelectFromList(modelName,
                     {translateModuleText("n\xe4"
                                          "chste"),
                      translateModuleText("akzeptieren"), translateModuleText("Abbrechen")},
                     {});
  // The highlighting is removed before the free, since that call needs the selection.
  for (std::pair<ProSelection, bool>& entry : highlighted) {
    ProSelection sel = entry.first;
    if (entry.second)
      tkCheckedCall("ProSelectionUnhighlight(sel2)", [&] { return ProSelectionUnhighlight(sel); });
    else
      tkCheckedCall("ProSelectionUnhighlight(sel1)", [&] { return ProSelectionUnhighlight(sel); });
    freeSelection(sel);
  }
  // The component is set back whatever the answer; an accepted solution is applied again by
  // interactiveMode.
  kept.restore();
  return answer;
}

void interactiveMode(blockListT<blockListT<solutionS>>& solutions,
                     const blockListT<mzComStringC>& defectLines, mzComStringC& out) {
  out += translateModuleText("Interaktiver Modus") + "\n";
  for (uint32_t d = 0; d < solutions.count(); ++d) {
    blockListT<solutionS>& own = solutions[d];
    bool accepted = false;
    for (uint32_t k = 0; k < own.count() && !accepted; ++k) {
      showSolutionsLeft(own.count() - k);
      solutionS& used = own[k];
      // Solutions that cannot be applied are passed over without asking the user. The trial also
      // measures the shift that present displays.
      if (!testSolution(used)) continue;
      const mzComStringC modelName = componentModelName(used.workComp);
      ShowInfoMessage(mzComStringC("Model:") + modelName);
      const int32_t answer = present(used, modelName);
      if (answer == 0) continue;
      // Cancelling, or a failed menu, ends the mode for the remaining components too. Solutions
      // accepted earlier stay applied, and repair still writes its report.
      if (answer != 1) {
        out += translateModuleText("Abbruch") + "\n";
        return;
      }
      accepted = true;
      out += describe(used);
      if (used.shift > 0) out += shiftLine(used.shift);
      // present has set the component back, so the accepted solution is applied again, now without
      // a restore.
      applySolution(used);
      out += translateModuleText("korrigiert") + " :" + defectLines[d] + "\n";
    }
    if (!accepted)
      out += translateModuleText(
                 "\xfc"
                 "bersprungen") +
             " :" + defectLines[d] + "\n";
  }
}

int32_t repair(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& globalOption, mzComStringC& outputText) {
  outputText = mzComStringC();
  if (const char* user = std::getenv("USER")) outputText += mzComStringC(user) + "\n";
  outputText += dateLine() + "\n" + "\n";
  const settingsS settings = readSettings(globalOption);
  ProMdl model = nullptr;
  // Without a current model the result is 0 and no file is written; outputText then holds just the
  // user and date lines.
  if (tkLoggedCall("ProMdlCurrentGet(&model)", [&] { return ProMdlCurrentGet(&model); }) != 0 || !model)
    return 0;

  blockListT<ProAsmcomp> features;
  blockListT<ProAsmcomppath> paths;
  collectComponentFeaturesFromAssembly(model, tkCollectDescend | tkCollectUnreadable | tkCollectSkeletons,
                                       features, &paths, nullptr, settings.maxSearchDeep);
  blockListT<componentRecordS> components, defects;
  // Features and paths are parallel lists, the same index meaning the same component; the loop
  // stops at the shorter one.
  for (uint32_t i = 0; i < features.count() && i < paths.count(); ++i) {
    ProFeatStatus status = PRO_FEAT_ACTIVE;
    // A component that is not active, or whose status cannot be read, is neither repaired nor
    // offered to the search as a source of replacement references.
    if (tkCheckedCall("ProFeatureStatusGet(&features[i],&status)",
                      [&] { return ProFeatureStatusGet(&features[i], &status); }) != 0 ||
        status != PRO_FEAT_ACTIVE)
      continue;
    ProBoolean frozen = PRO_B_FALSE;
    const bool read = tkCheckedCall("ProAsmcompIsFrozen(&features[i],&frozen)",
                                    [&] { return ProAsmcompIsFrozen(&features[i], &frozen); }) == 0;
    const componentRecordS record{features[i], paths[i]};
    tkAppend(components, record);
    // Every active component is a possible source of references, frozen ones included; the frozen
    // ones are also listed as defects. If the flag cannot be read, the component counts as not
    // frozen.
    if (read && frozen == PRO_B_TRUE) tkAppend(defects, record);
  }

  blockListT<mzComStringC> defectLines;
  mzComStringC errorList;
  for (uint32_t d = 0; d < defects.count(); ++d) {
    const ProAsmcomp& comp = defects[d].comp;
    ProMdlType type = 0;
    ProName name{};
    mzComStringC line;
    if (tkCheckedCall("ProAsmcompMdlNameGet(&comp,&type,name)",
                      [&] { return ProAsmcompMdlNameGet(&comp, &type, name); }) == 0)
      line = nameText(name);
    // The id tells apart several components of the same model, as in "BOLT(12)" and "BOLT(15)". If
    // the name cannot be read, the line is just "(12)".
    line += mzComStringC("(") + intToString(comp.id) + ")";
    tkAppend(defectLines, line);
    errorList += line + "\n";
  }

  blockListT<blockListT<solutionS>> solutions;
  // A defect without solutions still gets an empty list, so that index d means the same component
  // in defects, defectLines and solutions. The modes rely on this when they print the lines. The
  // solutions of all defects are built before either mode changes a component.
  for (uint32_t d = 0; d < defects.count(); ++d) tkAppend(solutions, solutionsOf(defects[d], components));
  outputText += mzComStringC("Errors:\n") + errorList;

  for (uint32_t d = 0; d < solutions.count(); ++d) {
    // All scores have to be complete before sorting, as the order decides what the user is offered
    // first.
    for (uint32_t k = 0; k < solutions[d].count(); ++k) score(solutions[d][k], settings);
    sortByScore(solutions[d]);
  }

  if (settings.interactive == 0)
    automaticMode(solutions, defectLines, outputText);
  else if (settings.interactive == 1)
    interactiveMode(solutions, defectLines, outputText);

  mzComFileC file(Resolve(settings.logFile));
  // If the log cannot be opened the result is 0, but the repairs made above stay applied and
  // outputText still holds the whole report.
  if (!file.open(2)) return 0;
  {
    // The inner block ends the stream's life before the file it writes to is closed.
    mzComTextStreamC stream(file);
    stream << outputText;
    stream.flush();
  }
  file.close();
  return 1;
}

}  // namespace

int32_t fixRef(const QuilCadComm::mzComApiPtrT<mzIDispatchC>& globalOption, mzComStringC& outputText) {
  return tkTraceResult("fixRef(globalOption,outputText)", [&] { return repair(globalOption, outputText); });
}
