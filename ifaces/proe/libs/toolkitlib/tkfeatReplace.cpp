// Component replacement: another model put into a component with its placement carried over by
// the names of its references, in the whole pattern when the component is patterned; and a
// component list thinned to one member per pattern (tkComponents.h).
#include <iterator>
#include <unordered_set>
#include <vector>

#include "proe/tkComponents.h"
#include "proe/tkFeatureTrees.h"
#include "proe/tkFeatures.h"

namespace {

// A bit mask tested with &, so other bits set in the same status word don't make a component count
// as failed.
constexpr int statusFlagFailed = 0x80;

// The placement references of a component kept across the exchange of its model, one entry per
// constraint whose reference could be read, in constraint order.
struct savedReferencesS {
  // The five lists run in parallel: entry k of each describes the same reference. Append through
  // add only, since count() looks at paths alone and the restore loop indexes the other lists by
  // the same k.
  blockListT<ProAsmcomppath> paths;
  blockListT<int> types;
  blockListT<mzComStringC> names;
  blockListT<ProDatumside> directions;
  // The constraint each was read from.
  blockListT<int> constraints;

  // Holds for all five lists as long as each entry came in through add.
  uint32_t count() const { return paths.count(); }
  void add(const ProAsmcomppath& path, int type, const mzComStringC& name, ProDatumside direction,
           int constraint) {
    tkAppend(paths, path);
    tkAppend(types, type);
    tkAppend(names, name);
    tkAppend(directions, direction);
    tkAppend(constraints, constraint);
  }
};

// The component is in trouble (or, for the final judgement, left failed): not active, incomplete
// or flagged.
bool isFailed(const ProFeature* feature) {
  // The flag word is asked first and settles the matter when its bit is set; otherwise status and
  // completeness decide. The starting values describe a healthy feature, so trouble must be
  // reported by one of the queries. replaceCompModel asks this twice: after the first exchange, to
  // choose whether the placement is rebuilt, and at the end for its return value.
  int flags = 0;
  ProFeatureStatusflagsGet(feature, &flags);
  if (flags & statusFlagFailed) return true;
  ProFeatStatus status = PRO_FEAT_ACTIVE;
  ProBoolean incomplete = PRO_B_FALSE;
  ProFeatureStatusGet(feature, &status);
  ProFeatureIsIncomplete(feature, &incomplete);
  return status != PRO_FEAT_ACTIVE || incomplete == PRO_B_TRUE;
}

// The component's tree (in elem_treeFeat) with the new model, redefined: false when the tree
// cannot be made; the redefinition's status (not checked) in *redefined.
bool redefineWithModel(ProFeature* feature, ProElement& elem_treeFeat, ProMdl newComp, ProError* redefined) {
  // The model can only be set in a tree that was made, so the second call runs only after the
  // first succeeded. On false a tree may already be in elem_treeFeat; it stays with the caller,
  // whose releaseAll frees it, and *redefined is left as it was.
  if (tkCheckedCall("(ProFeatureElemtreeCreate(feature, &elem_treeFeat))",
                    [&] { return ProFeatureElemtreeCreate(feature, &elem_treeFeat); }) ||
      tkCheckedCall("(SetNewAsmcompMdlInFeatureTree(&elem_treeFeat, newComp))",
                    [&] { return SetNewAsmcompMdlInFeatureTree(&elem_treeFeat, newComp); }))
    return false;
  const ProFeatureCreateOptions redefine_options[] = {4, 2};
  // Receives the errors of the redefinition but is not evaluated here; callers go by *redefined
  // and by isFailed.
  ProErrorlist feat_errors{};
  *redefined = tkLoggedCall(
      "error = ProFeatureRedefine(0, feature, elem_treeFeat, redefine_options, "
      "(sizeof(redefine_options)/(sizeof(redefine_options[0]))), &feat_errors)",
      [&] {
        return ProFeatureRedefine(nullptr, feature, elem_treeFeat, redefine_options,
                                  std::size(redefine_options), &feat_errors);
      });
  // True says only that the redefinition was tried. A caller that needs its outcome has to look at
  // *redefined or at the feature.
  return true;
}

}  // namespace

// Tries the plain exchange first and rebuilds the placement from saved names only when that leaves
// the component in trouble. The feature is in and out: for a patterned component it is redirected
// to the leader, so the caller's structure may name another feature afterwards. Returns
// PRO_TK_NO_ERROR, PRO_TK_NOT_VALID when the model was exchanged but the component is left in
// trouble, or PRO_TK_GENERAL_ERROR when a step broke off.
int32_t replaceCompModel(ProAsmcomppath pathToFeature, ProFeature* feature, ProMdl newComp) {
  (void)pathToFeature;
  return tkTraceScope("replaceCompModel(pathToFeature, feature, newComp)", [&]() -> int32_t {
    // The user message of a reference that cannot be carried over, at one place of this operation.
    const auto referenceLost = [] {
      mzLogMessage(
          translateModuleText("Platzierungsbedingung konnte nicht wiederhergestellt werden. "
                              "Ersatzteil nicht vollst\xe4"
                              "ndig platziert!"));
    };
    // These three handles are what releaseAll looks after. Each must be null whenever nothing is
    // held, so a handle freed elsewhere has to be set to null there as well.
    ProElement elem_treeFeat = nullptr;
    ProElement elem_treeFeatPattern = nullptr;
    ProAsmcompconstraint* compItemConstraints = nullptr;
    // What is still held on a way out goes without log entries.
    const auto releaseAll = [&] {
      if (elem_treeFeat) ProElementFree(&elem_treeFeat);
      if (elem_treeFeatPattern) ProElementFree(&elem_treeFeatPattern);
      if (compItemConstraints) ProAsmcompconstraintArrayFree(compItemConstraints);
      elem_treeFeat = elem_treeFeatPattern = nullptr;
      compItemConstraints = nullptr;
    };
    // For use as "return failed()": every handle has to be released before the operation is left,
    // and the caller counts this code as a failed replacement, apart from an incomplete one.
    const auto failed = [&] {
      releaseAll();
      return PRO_TK_GENERAL_ERROR;
    };

    // 1. A patterned component is replaced as the pattern's leader; the pattern goes for now.
    bool patternRemoved = false;
    ProPatternStatus patStatus = PRO_PATTERN_NONE;
    if (tkCheckedCall("ProFeaturePatternStatusGet(feature,&patStatus)",
                      [&] { return ProFeaturePatternStatusGet(feature, &patStatus); }) == PRO_TK_NO_ERROR &&
        (patStatus == PRO_PATTERN_LEADER || patStatus == PRO_PATTERN_MEMBER)) {
      ProPattern featPattern{};
      tkCheckedCall("ProFeaturePatternGet(feature,PRO_FEAT_PATTERN,&featPattern)",
                    [&] { return ProFeaturePatternGet(feature, PRO_FEAT_PATTERN, &featPattern); });
      // Overwrites the caller's feature with the leader; all later steps, up to the pattern's new
      // creation, work on it.
      tkCheckedCall("ProPatternLeaderGet(&featPattern, feature)",
                    [&] { return ProPatternLeaderGet(&featPattern, feature); });
      // When the older interface lists the pattern's ids, its first id takes precedence over the
      // leader obtained just above.
      if (const Pro_Pattern* legacy = proptn_get_pattern(feature->owner, feature->id, PRO_FEAT_PATTERN);
          legacy && legacy->count > 0 && legacy->ids)
        ProFeatureInit(feature->owner, legacy->ids[0], feature);
      // Has to come before the deletion: the tree is the description from which step 7 creates the
      // pattern again, and it can't be read from a pattern that is gone.
      ProPatternElemtreeCreate(feature, PRO_FEAT_PATTERN, &elem_treeFeatPattern);
      patternRemoved = ProPatternDelete(&featPattern) == PRO_TK_NO_ERROR;
    }

    // 2. and 3. The placement and the references of the constraints, by name.
    ProMatrix position{};
    // Read before the exchange, since the rebuild in step 6 starts from where the component stood
    // with its old model.
    ProAsmcompPositionGet(feature, position);
    int nConstraints = 0;
    savedReferencesS saved;
    // A component whose constraints can't be read is still replaced: nConstraints stays 0 and
    // nothing is saved, so a rebuild in step 6 removes and restores nothing.
    if (tkLoggedCall("error = ProAsmcompConstraintsGet((ProAsmcomp*)feature, &compItemConstraints)", [&] {
          return ProAsmcompConstraintsGet(feature, &compItemConstraints);
        }) != PRO_TK_NO_ERROR) {
      compItemConstraints = nullptr;
    } else {
      if (tkCheckedCall("(ProArraySizeGet((ProArray)compItemConstraints, &nConstraints))",
                        [&] { return ProArraySizeGet(compItemConstraints, &nConstraints); }))
        return failed();
      // Walks the constraints in array order; i is kept with each entry because it leads back to
      // the constraint in step 6.
      for (int i = 0; i < nConstraints; ++i) {
        ProAsmcompconstraint constraint = compItemConstraints[i];
        ProSelection referenceAsSelection = nullptr;
        ProDatumside referenceDirection = 0;
        // A reference that can't be read ends the walk but not the replacement; the entries saved
        // so far are kept.
        if (tkLoggedCall("error = ProAsmcompconstraintCompreferenceGet(constraint, &referenceAsSelection, "
                         "&referenceDirection)",
                         [&] {
                           return ProAsmcompconstraintCompreferenceGet(constraint, &referenceAsSelection,
                                                                       &referenceDirection);
                         }) != PRO_TK_NO_ERROR)
          break;
        ProAsmcomppath referencePath{};
        ProModelitem referenceItem{};
        // Path and item are copied out into local structures, so the selection can be freed before
        // the outcome is judged and is released on both ways.
        const bool read =
            !tkCheckedCall(
                "(ProSelectionAsmcomppathGet(referenceAsSelection, &referencePath))",
                [&] { return ProSelectionAsmcomppathGet(referenceAsSelection, &referencePath); }) &&
            !tkCheckedCall("(ProSelectionModelitemGet(referenceAsSelection, &referenceItem))",
                           [&] { return ProSelectionModelitemGet(referenceAsSelection, &referenceItem); });
        ProSelectionFree(&referenceAsSelection);
        if (!read) return failed();
        ProName referenceName{};
        // The name is the key for the search in the new model, so an item without one gets no
        // entry. With constraints 0, 1 and 2 and no name at 1, the saved constraint numbers are 0
        // and 2, and entry 1 belongs to constraint 2.
        if (tkLoggedCall("error = ProModelitemNameGet(&referenceItem, referenceName)", [&] {
              return ProModelitemNameGet(&referenceItem, referenceName);
            }) == PRO_TK_NO_ERROR)
          saved.add(referencePath, referenceItem.type, mzComStringC::fromUtf16(referenceName),
                    referenceDirection, i);
      }
    }

    // 4. and 5. The model exchanged, and the result judged.
    ProError redefined = PRO_TK_NO_ERROR;
    // Only a tree that can't be made breaks off here; a redefinition that was refused is handled
    // by the rebuild below.
    if (!redefineWithModel(feature, elem_treeFeat, newComp, &redefined)) return failed();
    // Both tests are needed: a redefinition may report success and still leave the component
    // flagged, inactive or incomplete.
    if (redefined != PRO_TK_NO_ERROR || isFailed(feature)) {
      // 6. The placement built again: the constraints removed, the model exchanged once more, the
      // saved references looked up by name in the new model.
      for (int i = nConstraints - 1; i >= 0; --i)
        if (tkCheckedCall("(ProAsmcompConstrRemove(feature, i))",
                          [&] { return ProAsmcompConstrRemove(feature, i); }))
          return failed();
      // Brings the component up to date without its constraints before a fresh tree is read from
      // it.
      if (tkCheckedCall("(ProAsmcompRegenerate(feature, PRO_B_TRUE))",
                        [&] { return ProAsmcompRegenerate(feature, PRO_B_TRUE); }))
        return failed();
      // The first tree still describes the constraints just removed. It is freed before the second
      // call writes a new tree into the same handle, which would otherwise lose it.
      if (tkCheckedCall("(ProElementFree(&elem_treeFeat))", [&] { return ProElementFree(&elem_treeFeat); }))
        return failed();
      elem_treeFeat = nullptr;
      // The status of this second redefinition is not looked at; the state of the feature at the
      // very end decides.
      if (!redefineWithModel(feature, elem_treeFeat, newComp, &redefined)) return failed();
      uint32_t restored = 0;
      if (saved.count() > 0) {
        // Puts the component back where it stood before the exchange, ahead of the constraints
        // that are to hold it there.
        ProAsmcompPositionSet(nullptr, feature, position);
        for (uint32_t k = 0; k < saved.count(); ++k) {
          // Comes from the array read in step 3, which has to stay allocated until here. The new
          // reference is put into this constraint, and the whole array is handed over after the
          // loop.
          ProAsmcompconstraint constraint = compItemConstraints[saved.constraints[k]];
          const int referenceType = saved.types[k];
          const ProDatumside referenceDirection = saved.directions[k];
          ProAsmcomppath& referencePath = saved.paths[k];
          ProName referenceName{};
          StringToProName(saved.names[k], referenceName);
          ProModelitem newReferenceItem{};
          // Type and name together must match, so an item of another type with the same name is
          // not taken. A miss is reported and the remaining references are still tried.
          if (tkLoggedCall(
                  "ProModelitemByNameInit(newComp, referenceType, referenceName, &newReferenceItem)", [&] {
                    return ProModelitemByNameInit(newComp, referenceType, referenceName, &newReferenceItem);
                  }) != PRO_TK_NO_ERROR) {
            referenceLost();
            continue;
          }
          // Counts the names found, not the references set: a selection that can't be made
          // afterwards is reported by itself and doesn't show in the comparison after the loop.
          ++restored;
          ProSelection newReferenceItemAsSelection = nullptr;
          if (tkLoggedCall(
                  "ProSelectionAlloc(&referencePath, &newReferenceItem, &newReferenceItemAsSelection)", [&] {
                    return ProSelectionAlloc(&referencePath, &newReferenceItem, &newReferenceItemAsSelection);
                  }) != PRO_TK_NO_ERROR) {
            referenceLost();
            continue;
          }
          const ProError set = tkCheckedCall(
              "(ProAsmcompconstraintCompreferenceSet(constraint, newReferenceItemAsSelection, "
              "referenceDirection))",
              [&] {
                return ProAsmcompconstraintCompreferenceSet(constraint, newReferenceItemAsSelection,
                                                            referenceDirection);
              });
          // The constraint keeps a copy.
          ProSelectionFree(&newReferenceItemAsSelection);
          // Judged only after the selection is freed, so a refused reference leaks nothing.
          if (set) return failed();
        }
        // Logged but not decisive: constraints that are not accepted show in the closing isFailed.
        tkLoggedCall("error = ProAsmcompConstraintsSet(0, feature, compItemConstraints)",
                     [&] { return ProAsmcompConstraintsSet(nullptr, feature, compItemConstraints); });
        // Freed here because the constraints are now set. With no saved entries this block is
        // skipped and the array goes with releaseAll at the end.
        if (tkCheckedCall("(ProAsmcompconstraintArrayFree(compItemConstraints))",
                          [&] { return ProAsmcompconstraintArrayFree(compItemConstraints); }))
          return failed();
        compItemConstraints = nullptr;
      }
      // Comes in addition to the messages of the loop: with three saved names and one not found,
      // restored is 2 and this reports once more for the whole component.
      if (restored != saved.count()) referenceLost();
    }

    // 7. The pattern built again on the leader, without the members' names.
    if (patternRemoved) {
      // Leads to one element directly below the root of the pattern's tree, hence a single item.
      ProElempath path = nullptr;
      const ProElempathItem item = {PRO_ELEM_PATH_ITEM_TYPE_ID, PRO_E_STD_FEATURE_NAME};
      if (tkCheckedCall("(ProElempathAlloc(&path))", [&] { return ProElempathAlloc(&path); }))
        return failed();
      if (tkCheckedCall("(ProElempathDataSet(path, &item, 1))",
                        [&] { return ProElempathDataSet(path, &item, 1); })) {
        // The path is not among the handles of releaseAll, so it has to be freed by hand on this
        // way out.
        ProElempathFree(&path);
        return failed();
      }
      ProElement element = nullptr;
      // A tree without this element is no error, which is why the call is only logged. The element
      // taken out no longer belongs to the tree and is freed separately.
      if (tkLoggedCall("error = ProElemtreeElementRemove(elem_treeFeatPattern, path, &element)",
                       [&] { return ProElemtreeElementRemove(elem_treeFeatPattern, path, &element); }) ==
              PRO_TK_NO_ERROR &&
          element)
        ProElementFree(&element);
      if (tkCheckedCall("(ProElempathFree(&path))", [&] { return ProElempathFree(&path); })) return failed();
      // Needs the feature to be the leader, which step 1 saw to, and uses the tree saved before
      // the deletion.
      if (tkCheckedCall("(ProPatternCreate(feature, PRO_FEAT_PATTERN, elem_treeFeatPattern))",
                        [&] { return ProPatternCreate(feature, PRO_FEAT_PATTERN, elem_treeFeatPattern); }))
        return failed();
    }

    // 8. and 9.
    tkLoggedCall("ProElementFree(&elem_treeFeat)", [&] { return ProElementFree(&elem_treeFeat); });
    // Set to null before releaseAll, which would free the tree a second time; the pattern tree and
    // any constraints still held go with that call.
    elem_treeFeat = nullptr;
    releaseAll();
    // The feature itself is asked once more, so this covers the plain exchange, the rebuilt
    // placement and the renewed pattern alike.
    return isFailed(feature) ? PRO_TK_NOT_VALID : PRO_TK_NO_ERROR;
  });
}

// The two lists must be parallel, entry i of one being the path of entry i of the other, and they
// stay so. Only entries with the status of a member can be dropped; a leader or an unpatterned
// component stays. For a leader followed by members A and B, the walk from the end meets B first
// and keeps it, drops A and keeps the leader.
int32_t RemovePatternDuplicates(blockListT<ProFeature>& allComponents,
                                blockListT<ProAsmcomppath>& allCompPaths) {
  return tkTraceScope("RemovePatternDuplicates(allComponents, allCompPaths)", [&]() -> int32_t {
    // The leaders met so far, in the order met, and the same ids hashed for the lookup.
    blockListT<int> leaderIds;
    std::unordered_set<int> leaders;
    const auto isDuplicate = [&](const ProPattern& pattern) {
      ProFeature leader{};
      ProPatternLeaderGet(&pattern, &leader);
      // insert tells whether the id was new, so one call both asks and records. The first member
      // met under a leader gets false and stays.
      if (!leaders.insert(leader.id).second) return true;
      tkAppend(leaderIds, leader.id);
      return false;
    };
    const uint32_t count = allComponents.count();
    // Entries are only marked during the walk and taken out afterwards, so the index i fits both
    // lists throughout.
    std::vector<char> kept(count, 1);
    for (uint32_t i = count; i-- > 0;) {
      ProPatternStatus patternStatus = PRO_PATTERN_NONE;
      // An entry whose status can't be read is kept.
      if (tkCheckedCall("ProFeaturePatternStatusGet(&allComponents[i], &patternStatus)",
                        [&] { return ProFeaturePatternStatusGet(&allComponents[i], &patternStatus); }) ||
          patternStatus != PRO_PATTERN_MEMBER)
        continue;
      bool duplicate = false;
      ProPattern pattern{};
      if (tkLoggedCall("error = ProFeaturePatternGet(&allComponents[i], PRO_FEAT_PATTERN, &pattern)", [&] {
            return ProFeaturePatternGet(&allComponents[i], PRO_FEAT_PATTERN, &pattern);
          }) == PRO_TK_NO_ERROR)
        duplicate = isDuplicate(pattern) || duplicate;
      if (tkLoggedCall("error = ProFeaturePatternGet(&allComponents[i], PRO_GROUP_PATTERN, &pattern)", [&] {
            return ProFeaturePatternGet(&allComponents[i], PRO_GROUP_PATTERN, &pattern);
          }) == PRO_TK_NO_ERROR)
        duplicate = isDuplicate(pattern) || duplicate;
      if (duplicate) kept[i] = 0;
    }
    // The same marks go over both lists, which keeps components and paths side by side.
    tkKeepEntries(allComponents, kept);
    tkKeepEntries(allCompPaths, kept);
    return PRO_TK_NO_ERROR;
  });
}
