// Selected components replaced by one model, and the placements of a component's pattern members
// (tkReplaceSelection.h).
#include <algorithm>
#include <numeric>
#include <vector>

#include "cad/proe/proetoolkitWindows.h"
#include "proe/tkComponents.h"
#include "proe/tkFeatures.h"
#include "proe/tkReplaceSelection.h"

namespace {

// The model's name as text; empty when it cannot be read.
mzComStringC modelName(ProMdl model) {
  ProName name{};
  // The empty result also stands for a failed query, so callers can't tell that from a model with
  // no name.
  if (ProMdlNameGet(model, name) != PRO_TK_NO_ERROR) return {};
  return mzComStringC::fromUtf16(name);
}

// The translated text with "%1" replaced by the count in decimal.
mzComStringC countedText(const char* text, int32_t count) {
  // Translation comes first, so a translated text has to keep the "%1". With 3, "Ersetzen von %1
  // Komponenten fehlgeschlagen" becomes "Ersetzen von 3 Komponenten fehlgeschlagen".
  return translateModuleText(text).replace(mzComStringC("%1"), mzComStringC::number(count));
}

// The message so far and a line break when there is one, then the heading, a line break and the
// part: each count stands under its own heading.
void addReport(mzComStringC& message, const mzComStringC& part) {
  // The break is left out for an empty message, which would otherwise begin with a blank line.
  if (!message.isEmpty()) message += mzComStringC("\n");
  message += translateModuleText("Nicht alle Ersetzungen durchgef\xfchrt.") + mzComStringC("\n") + part;
}

// Compared with the type of each child of a pattern leader; children of another type yield no
// position.
constexpr int32_t componentFeatureType = 1000;

}  // namespace

// Drops the positions that lie somewhere inside the replacement model, where it would be placed
// into itself. Each path is followed upwards and the names of the assemblies above the component
// are compared with the replacement's name. Returns 0, or -1 when a path or a model can't be read;
// *abortCounter is the number of positions dropped.
int32_t FilterReplacePositionsWRTReplacementStructure(blockListT<ProSelection>& replacePositions,
                                                      ProMdl replacement, int32_t* abortCounter) {
  return tkTraceResult(
      "FilterReplacePositionsWRTReplacementStructure(replacePositions, replacement, abortCounter)",
      [&]() -> int32_t {
        *abortCounter = 0;
        const mzComStringC replacementName = modelName(replacement);
        // The positions decided on are removed together at the end, also when a query fails.
        std::vector<char> kept(replacePositions.count(), 1);
        int32_t result = 0;
        // The condition on result ends this loop after a failure in the inner one, whose break
        // leaves only the inner loop.
        for (uint32_t i = replacePositions.count(); i-- > 0 && result == 0;) {
          ProSelection current = replacePositions[i];
          ProAsmcomppath path{};
          if (tkCheckedCall("error = ProSelectionAsmcomppathGet(current, &path)",
                            [&] { return ProSelectionAsmcomppathGet(current, &path); })) {
            result = -1;
            break;
          }
          // The parent assembly first, the top assembly last.
          for (int k = path.table_num - 1; k >= 0; --k) {
            // Only the length changes; the ids in the table stay, so the shortened path names the
            // assembly k levels below the top.
            path.table_num = k;
            ProMdl model = nullptr;
            if (tkCheckedCall("error = ProAsmcomppathMdlGet(&path, &model)",
                              [&] { return ProAsmcomppathMdlGet(&path, &model); })) {
              result = -1;
              break;
            }
            // Upper and lower case are not told apart in model names.
            if (modelName(model).compare(replacementName, mzComStringC::caseInsensitive) == 0) {
              // One match is enough: the break keeps a position from being counted twice when the
              // name occurs on several levels.
              kept[i] = 0;
              ++*abortCounter;
              break;
            }
          }
        }
        // Runs after a failure too, so the list then lacks the positions already rejected while
        // the ones not reached are still in it.
        tkKeepEntries(replacePositions, kept);
        return result;
      });
}

// Filters the selections, replaces the remaining ones from the deepest level upwards and tells the
// user in one message what went wrong. Returns -1 for an empty selection, 0 when the filter fails,
// and otherwise 1, also when single replacements failed; those show only in the message. The
// caller's list is shortened by the filter.
int32_t replaceSelection(ProMdl current, blockListT<ProSelection>& selections, ProMdl newModel) {
  return tkTraceScope("replaceSelection(current, selections, newModel)", [&]() -> int32_t {
    if (selections.isEmpty()) return -1;
    int32_t abortCounter = 0;
    if (tkCheckedCall(
            "error = FilterReplacePositionsWRTReplacementStructure(selections, newModel, abortCounter)", [&] {
              return FilterReplacePositionsWRTReplacementStructure(selections, newModel, &abortCounter);
            }))
      return 0;
    mzComStringC message;
    if (abortCounter > 0)
      message = countedText("%1x Ersetzen nicht erfolgreich. Kann Bauteil nicht in sich selbst platzieren.",
                            abortCounter);
    // The filter may have emptied the list; the message then holds the reason, since each dropped
    // position was counted.
    if (selections.isEmpty()) {
      ShowErrorMessage(translateModuleText("Keine Ersetzung durchgef\xfchrt!") + mzComStringC("\n") +
                       message);
      return 1;
    }

    // Ascending depth, entries of one depth in the reverse of their input order: walked from the
    // end, the deepest come first and those of one depth in their input order.
    const uint32_t count = selections.count();
    // Depth is the number of components in the path. A path that can't be read keeps 0, sorts to
    // the front, is reached last and is then skipped.
    std::vector<int> depths(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
      ProAsmcomppath path{};
      (void)ProSelectionAsmcomppathGet(selections[i], &path);
      depths[i] = path.table_num;
    }
    blockListT<ProSelection> ordered;
    {
      // Filled backwards, so three entries start as 2, 1, 0. With depths 2, 3, 2 the stable sort
      // gives 2, 0, 1, and the walk from the end handles 1, then 0, then 2. A sort that isn't
      // stable could mix up the entries of equal depth.
      std::vector<uint32_t> order(count);
      std::iota(order.rbegin(), order.rend(), 0u);
      std::stable_sort(order.begin(), order.end(),
                       [&](uint32_t a, uint32_t b) { return depths[a] < depths[b]; });
      for (uint32_t index : order) tkAppend(ordered, selections[index]);
    }

    int32_t failed = 0, incomplete = 0;
    // Deepest first, because replacing an upper component exchanges the model that deeper paths
    // run through, and their ids might then lead nowhere.
    for (uint32_t i = ordered.count(); i-- > 0;) {
      ProSelection asmCompAsSelection = ordered[i];
      ProAsmcomppath asmCompPath{};
      ProMdl targetModel = nullptr;
      (void)tkCheckedCall("error = ProSelectionAsmcomppathGet(asmCompAsSelection, &asmCompPath)",
                          [&] { return ProSelectionAsmcomppathGet(asmCompAsSelection, &asmCompPath); });
      (void)tkCheckedCall("error = ProAsmcomppathMdlGet(&asmCompPath, &targetModel)",
                          [&] { return ProAsmcomppathMdlGet(&asmCompPath, &targetModel); });
      // Such a path has no last component id to replace, and the index table_num - 1 below would
      // fall outside the table.
      if (asmCompPath.table_num <= 0) continue;
      // The defaults fit a component directly in the top assembly: its parent is the current
      // model, with an empty path.
      ProMdl parentModel = current;
      ProAsmcomppath asmCompParentPath{};
      asmCompParentPath.owner = current;
      asmCompParentPath.table_num = 0;
      if (asmCompPath.table_num > 1) {
        // The parent is the same path without its last id. For ids 7, 12, 5 the parent path is 7,
        // 12, and 5 is the feature id within that parent's model.
        ProAsmcomppath tmp = asmCompPath;
        tmp.table_num = asmCompPath.table_num - 1;
        (void)tkCheckedCall("ProAsmcomppathMdlGet(&tmp, &parentModel)",
                            [&] { return ProAsmcomppathMdlGet(&tmp, &parentModel); });
        asmCompParentPath = tmp;
      }
      // A local structure, so replaceCompModel may redirect it to a pattern leader without
      // touching the selection.
      ProFeature asmCompFeature{};
      (void)tkCheckedCall(
          "ProFeatureInit((ProSolid)parentModel, asmCompPath.comp_id_table[asmCompPath.table_num-1], "
          "&asmCompFeature)",
          [&] {
            return ProFeatureInit(parentModel, asmCompPath.comp_id_table[asmCompPath.table_num - 1],
                                  &asmCompFeature);
          });
      const int32_t replaced =
          tkLoggedCall("error = replaceCompModel(&asmCompParentPath, &asmCompFeature, newModel)",
                       [&] { return replaceCompModel(asmCompParentPath, &asmCompFeature, newModel); });
      // PRO_TK_NOT_VALID means the new model is in place but the component is left in trouble.
      // Every other code except success counts as failed, and the loop goes on with the next
      // component in either case.
      if (replaced == PRO_TK_NOT_VALID)
        ++incomplete;
      else if (replaced != PRO_TK_NO_ERROR)
        ++failed;
    }
    // The two counts are reported apart and after any text about dropped positions, so one box can
    // show all three.
    if (failed > 0) addReport(message, countedText("Ersetzen von %1 Komponenten fehlgeschlagen", failed));
    if (incomplete > 0)
      addReport(message, countedText("Ersetzen von %1 Komponenten unvollst\xe4ndig", incomplete));

    (void)RegenerateModel(current, false);
    (void)DisplayModel(current, true, false);
    // Activated only when the current window can be read. The message comes last, after the model
    // has been regenerated and displayed.
    int window = 0;
    if (ProWindowCurrentGet(&window) == PRO_TK_NO_ERROR) (void)ProWindowActivate(window);
    if (!message.isEmpty()) ShowErrorMessage(message);
    return 1;
  });
}

// Finds the leader of the component's pattern, takes the leader's children of component type and
// appends the position of each. The output list is not cleared first, and after -1 it may already
// hold the positions found before the failure.
int32_t GetAsmcomppathPatternMemberPositions(ProMdl root, ProAsmcomppath sourcePath,
                                             blockListT<matrixC4x4<double>>& pOutPositions) {
  return tkTraceResult(
      "GetAsmcomppathPatternMemberPositions(root, sourcePath, pOutPositions)", [&]() -> int32_t {
        // A path without components names the top assembly, which is no component of a pattern.
        if (sourcePath.table_num < 1 || sourcePath.table_num > PRO_MAX_ASSEM_LEVEL) return -1;
        // The owner of a component directly below the top is the root; for longer paths it is the
        // model at the path without its last id.
        ProMdl sourceOwner = root;
        if (sourcePath.table_num > 1) {
          ProAsmcomppath ownerPath = sourcePath;
          ownerPath.table_num = sourcePath.table_num - 1;
          (void)ProAsmcomppathMdlGet(&ownerPath, &sourceOwner);
        }
        ProFeature sourceComponent{};
        ProPattern pattern{};
        ProFeature patternLeader{};
        int* patternMemberIds = nullptr;
        int nPatternMembers = 0;
        // Each call works on the output of the one before, and the || stops the chain at the first
        // failure, so no call sees a structure that wasn't filled.
        if (tkCheckedCall(
                "(ProFeatureInit((ProSolid)sourceOwner, sourcePath.comp_id_table[sourcePath.table_num-1], "
                "&sourceComponent))",
                [&] {
                  return ProFeatureInit(sourceOwner, sourcePath.comp_id_table[sourcePath.table_num - 1],
                                        &sourceComponent);
                }) ||
            tkCheckedCall(
                "(ProFeaturePatternGet(&sourceComponent, PRO_FEAT_PATTERN, &pattern))",
                [&] { return ProFeaturePatternGet(&sourceComponent, PRO_FEAT_PATTERN, &pattern); }) ||
            tkCheckedCall("(ProPatternLeaderGet(&pattern, &patternLeader))",
                          [&] { return ProPatternLeaderGet(&pattern, &patternLeader); }) ||
            tkCheckedCall(
                "(ProFeatureChildrenGet(&patternLeader, &patternMemberIds, &nPatternMembers))",
                [&] { return ProFeatureChildrenGet(&patternLeader, &patternMemberIds, &nPatternMembers); }))
          return -1;
        // The id array goes on every way out; its release is logged when the walk is through.
        struct idsS {
          // Points to the pointer rather than holding the array, so setting patternMemberIds to
          // null after the logged release leaves the destructor nothing to free.
          int** ids;
          ~idsS() {
            if (*ids) ProArrayFree(reinterpret_cast<ProArray*>(ids));
          }
        } ids{&patternMemberIds};
        for (int i = 0; i < nPatternMembers; ++i) {
          ProFeature member{};
          ProFeattype featureType = 0;
          if (tkCheckedCall("(ProFeatureInit((ProSolid)sourceOwner, patternMemberIds[i], &member))",
                            [&] { return ProFeatureInit(sourceOwner, patternMemberIds[i], &member); }) ||
              tkCheckedCall("(ProFeatureTypeGet(&member, &featureType))",
                            [&] { return ProFeatureTypeGet(&member, &featureType); }))
            return -1;
          // The children of the leader can be features of other kinds; these are passed over and
          // are no error.
          if (featureType != componentFeatureType) continue;
          // Members share their owner assembly, so their paths differ in the last id only: source
          // path 7, 12 and member 15 give 7, 15.
          ProAsmcomppath memberPath = sourcePath;
          memberPath.comp_id_table[memberPath.table_num - 1] = patternMemberIds[i];
          ProMatrix memberMatrix{};
          if (tkCheckedCall("(GetAsmcomppathMatrix(memberPath, true, memberMatrix))",
                            [&] { return GetAsmcomppathMatrix(memberPath, true, memberMatrix); }))
            return -1;
          matrixC4x4<double> position;
          // Copied element by element with row and column unchanged, so the matrix is not
          // transposed on the way.
          for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) position.at(r, c) = memberMatrix[r][c];
          tkAppend(pOutPositions, position);
        }
        if (tkCheckedCall("(ProArrayFree((ProArray*)&patternMemberIds))",
                          [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&patternMemberIds)); }))
          return -1;
        // Disarms the guard above, which would free the array again when the scope ends.
        patternMemberIds = nullptr;
        return 0;
      });
}
