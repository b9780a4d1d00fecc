// Features of parts and assemblies: creation from element trees, their states and queries,
// deletion, suppression and order, groups, patterns, visits, model items and the sample
// utilities that collect and find features.
#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

// The feature type by which ProUtilCollectAsmcomp tells the components of an assembly from its
// other features.
constexpr int componentType = 1000;

// Gives null for a dead handle as well as for a live model that is neither part nor assembly, so
// callers need a single null test.
proMdlS* solidOf(ProMdl handle) {
  proMdlS* model = standinC::get().live(handle);
  return model && (model->type == PRO_MDL_PART || model->type == PRO_MDL_ASSEMBLY) ? model : nullptr;
}

// The places of the solid's features by id, built again.
void indexFeatures(solidS& solid) {
  featureIndexS& index = solid.featureIndex;
  index.features.clear();
  index.features.reserve(solid.features.size());
  for (size_t k = 0; k < solid.features.size(); ++k) index.features.emplace(solid.features[k].id, k);
  index.featuresBuilt = true;
  // The next id and the feature count are kept as a mark of the state the places were taken in.
  // featureIn compares them to decide whether a missing id is really missing or the index is
  // merely old.
  index.featuresNextId = solid.nextId;
  index.featureCount = solid.features.size();
}

// Looks the id up in the index and trusts no hit without checking the feature at that place. The
// first attempt uses the index as it is, the second a newly built one. The pointer leads into the
// features vector, so any push, erase or reorder can make it invalid.
featureS* featureIn(proMdlS& model, int id) {
  solidS& solid = model.solid;
  featureIndexS& index = solid.featureIndex;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (index.featuresBuilt) {
      // Reordering changes places without changing the next id or the count. If feature 7 moved
      // from place 2 to place 0, the index still says 2, the id there differs, and the index is
      // built again. The bounds test covers places beyond the end after a removal.
      const auto found = index.features.find(id);
      if (found != index.features.end() && found->second < solid.features.size() &&
          solid.features[found->second].id == id)
        return &solid.features[found->second];
      // Nothing added or removed since the places were taken: the id is none.
      if (found == index.features.end() && index.featuresNextId == solid.nextId &&
          index.featureCount == solid.features.size())
        return nullptr;
    }
    // Reached when there is no index yet, when a hit proved wrong, or when the id is missing but
    // the solid has changed since the index was built.
    indexFeatures(solid);
  }
  return nullptr;
}

// The live feature a record names, and its model.
featureS* featureOf(const ProModelitem* record, proMdlS*& model) {
  // On a null result the model may still be set, namely when the owner is live but has no such
  // feature. Callers must therefore test the feature, not the model.
  model = record && record->type == PRO_FEATURE ? solidOf(record->owner) : nullptr;
  return model ? featureIn(*model, record->id) : nullptr;
}

// The pattern places go: the patterns changed (added, removed, or their lists).
void patternsChanged(solidS& solid) { solid.featureIndex.patternsBuilt = false; }

// The pattern places, built again when the patterns changed.
featureIndexS& patternIndex(solidS& solid) {
  featureIndexS& index = solid.featureIndex;
  // The count catches patterns added or removed, but not an edit inside a pattern's lists. That is
  // why code that changes those lists must call patternsChanged.
  if (index.patternsBuilt && index.patternCount == solid.patterns.size()) return index;
  index.patterns.clear();
  index.memberships.clear();
  for (size_t p = 0; p < solid.patterns.size(); ++p) {
    const patternS& pattern = solid.patterns[p];
    index.patterns.emplace(pattern.id, p);
    // Originals are entered before members, and patterns in their own order, so each feature's
    // list of memberships is already in the order patternOfFeature needs. The entries hold places
    // in the patterns vector, not pattern ids.
    for (size_t k = 0; k < pattern.originals.size(); ++k)
      index.memberships[pattern.originals[k]].push_back({p, k, true});
    for (size_t k = 0; k < pattern.members.size(); ++k)
      index.memberships[pattern.members[k]].push_back({p, k, false});
  }
  index.patternCount = solid.patterns.size();
  index.patternsBuilt = true;
  return index;
}

groupS* groupIn(proMdlS& model, int id) {
  for (groupS& group : model.solid.groups)
    if (group.id == id) return &group;
  return nullptr;
}

// The first group that lists the feature is returned. ProLocalGroupCreate refuses a feature that
// is already grouped, so the groups it makes do not overlap.
groupS* groupOfFeature(proMdlS& model, int id) {
  for (groupS& group : model.solid.groups)
    if (std::count(group.members.begin(), group.members.end(), id)) return &group;
  return nullptr;
}

// The pointer leads into the patterns vector and ends its life with the next push or erase there.
patternS* patternIn(proMdlS& model, int id) {
  const featureIndexS& index = patternIndex(model.solid);
  const auto found = index.patterns.find(id);
  return found != index.patterns.end() ? &model.solid.patterns[found->second] : nullptr;
}

// The pattern of the class the feature belongs to (the first such in pattern order), and whether
// it is one of the patterned originals (the leader or its group) rather than a copy.
patternS* patternOfFeature(proMdlS& model, int id, ProPatternClass patternClass, bool* original = nullptr) {
  const featureIndexS& index = patternIndex(model.solid);
  const auto found = index.memberships.find(id);
  if (found == index.memberships.end()) return nullptr;
  // A feature is in a pattern's originals before its members; the first of the pattern counts.
  for (const featureIndexS::membershipS& membership : found->second) {
    patternS& pattern = model.solid.patterns[membership.pattern];
    // One feature can be in patterns of both classes, so entries of the other class are passed
    // over instead of ending the search.
    if (pattern.patternClass != patternClass) continue;
    // The flag is written only on a match; a caller that reads it must set it beforehand.
    if (original) *original = membership.original;
    return &pattern;
  }
  return nullptr;
}

// The stem and the id are joined, so u"FEATURE_" and 12 give FEATURE_12.
std::u16string defaultName(const char16_t* stem, int id) { return stem + wide(std::to_string(id)); }

// The selections a feature's definition holds.
std::vector<const selectionS*> referencesOf(const featureS& feature) {
  // Collects pointers into the feature's tree rows and its sketch sections, so the result must be
  // used before the feature is changed or moved.
  std::vector<const selectionS*> found;
  for (const rowS& row : feature.tree)
    if (row.value.type == PRO_VALUE_TYPE_SELECTION) found.push_back(&row.value.r);
  for (const selectionS& section : feature.sections) found.push_back(&section);
  return found;
}

// Whether the selection names the feature or one of its geometry items in the model.
bool references(const selectionS& selection, const proMdlS& model, const featureS& feature) {
  // Ids are unique only within a model, so a selection in another model must not count even when
  // type and id agree.
  if (ownerOf(selection) != &model) return false;
  // A selection of a feature is settled by its id alone. Anything else has to match both type and
  // id of one of the feature's geometry items.
  if (selection.item.type == PRO_FEATURE) return selection.item.id == feature.id;
  for (const geomitemS& item : feature.geometry)
    if (item.type == selection.item.type && item.id == selection.item.id) return true;
  return false;
}

// Finds only the direct children, in model order. A feature is a child when at least one selection
// in its definition names the parent or the parent's geometry.
std::vector<int> childrenOf(const proMdlS& model, const featureS& parent) {
  std::vector<int> ids;
  for (const featureS& feature : model.solid.features) {
    // A feature that refers to its own geometry is not its own child.
    if (feature.id == parent.id) continue;
    for (const selectionS* selection : referencesOf(feature))
      if (references(*selection, model, parent)) {
        ids.push_back(feature.id);
        // One reference is enough; going on would list the same child again.
        break;
      }
  }
  return ids;
}

// The features and, transitively, every feature that depends on them.
std::set<int> withDependents(const proMdlS& model, std::set<int> ids) {
  // Passes repeat until one adds nothing, because a child can stand before its parent in the list.
  // With the order 3, 2, 1, where 2 depends on 1 and 3 on 2, starting from 1 the first pass adds
  // 2, the second adds 3 and the third ends the loop. References in a circle end it too, since the
  // set stops growing.
  for (bool grew = true; grew;) {
    grew = false;
    for (const featureS& feature : model.solid.features) {
      if (!ids.count(feature.id)) continue;
      // The insert stands before the || on purpose: the other way round, a grew that is already
      // true would skip the insert.
      for (const int child : childrenOf(model, feature)) grew = ids.insert(child).second || grew;
    }
  }
  return ids;
}

// Removes features, and them from groups and patterns; a pattern whose leader goes goes too.
void removeFeatures(proMdlS& model, const std::set<int>& ids) {
  // Features go first, then groups, then patterns. Groups left without members are dropped,
  // whereas a pattern stays even with no members left, as long as its leader is there. An empty
  // set of ids removes no feature.
  solidS& solid = model.solid;
  const auto gone = [&](int id) { return ids.count(id) > 0; };
  solid.features.erase(std::remove_if(solid.features.begin(), solid.features.end(),
                                      [&](const featureS& feature) { return gone(feature.id); }),
                       solid.features.end());
  geometryChanged(solid);
  for (groupS& group : solid.groups)
    group.members.erase(std::remove_if(group.members.begin(), group.members.end(), gone),
                        group.members.end());
  solid.groups.erase(std::remove_if(solid.groups.begin(), solid.groups.end(),
                                    [](const groupS& group) { return group.members.empty(); }),
                     solid.groups.end());
  // Only the pattern's record goes with its leader. Its copies remain in the model as ordinary
  // features unless their ids are in the set as well.
  solid.patterns.erase(std::remove_if(solid.patterns.begin(), solid.patterns.end(),
                                      [&](const patternS& pattern) { return gone(pattern.leader); }),
                       solid.patterns.end());
  // Needed even when no pattern was erased: the loop below can shorten the lists while the number
  // of patterns stays the same, and the count alone would not show that.
  patternsChanged(solid);
  for (patternS& pattern : solid.patterns) {
    pattern.members.erase(std::remove_if(pattern.members.begin(), pattern.members.end(), gone),
                          pattern.members.end());
    pattern.originals.erase(std::remove_if(pattern.originals.begin(), pattern.originals.end(), gone),
                            pattern.originals.end());
  }
}

// The value of the first row of level 1 with the id; null for none.
const valueS* topValue(const std::vector<rowS>& rows, ProElemId id) {
  // The pointer leads into the rows, so they must outlive its use.
  for (const rowS& row : rows)
    if (row.level == 1 && row.id == id) return &row.value;
  return nullptr;
}

void refuse(ProErrorlist* errors, ProElemId id, ProError status) {
  // A null list means the caller wants no details, and when the fixed array is full further
  // refusals are dropped instead of written past its end.
  if (!errors || errors->error_number >= static_cast<int>(std::size(errors->errors))) return;
  errors->errors[errors->error_number++] = {id, status};
}

// A feature definition read from a tree: its type from element 387 and its name from element
// 1964 when given; false with the refusal in the error list.
bool definitionOf(ProElement tree, featureS& feature, ProErrorlist* errors) {
  // A tree that cannot be read adds nothing to the error list. The front() below needs at least
  // one row, so a successful rowsOf must have given one.
  if (!rowsOf(tree, feature.tree)) return false;
  if (feature.tree.front().id != PRO_E_FEATURE_TREE) {
    refuse(errors, feature.tree.front().id, PRO_TK_BAD_INPUTS);
    return false;
  }
  const valueS* type = topValue(feature.tree, PRO_E_FEATURE_TYPE);
  // Without an integer type the feature cannot be made, and the refusal names the type element
  // even when the row is missing altogether.
  if (!type || type->type != PRO_VALUE_TYPE_INT) {
    refuse(errors, PRO_E_FEATURE_TYPE, PRO_TK_BAD_INPUTS);
    return false;
  }
  feature.type = type->i;
  const valueS* name = topValue(feature.tree, PRO_E_STD_FEATURE_NAME);
  // An empty or overlong name is passed over, not refused. The feature then keeps an empty name,
  // which appendFeature replaces by the default and ProFeatureRedefine takes as a wish to keep the
  // old one.
  if (name && name->type == PRO_VALUE_TYPE_WSTRING && !name->w.empty() &&
      name->w.size() < std::size(ProName{}))
    feature.name = name->w;
  return true;
}

// Sets status, flags, incompleteness and visibility together from what the control laid down for
// the type. When it laid down nothing, the defaults of a fresh outcome apply, so earlier states of
// the feature are overwritten either way.
void applyOutcome(featureS& feature) {
  const featureOutcomeS* outcome = standinC::get().featureOutcome(feature.type);
  const featureOutcomeS fresh;
  if (!outcome) outcome = &fresh;
  feature.status = outcome->status;
  feature.flags = outcome->flags;
  feature.incomplete = outcome->incomplete;
  feature.hidden = outcome->hidden;
}

// A new feature at the end of the model: its id, the geometry its tree makes, its sections, its
// default name unless the tree named it, the control's outcome for its type; the record names it.
// A tree the geometry refuses: false with the refusal in the error list (the id stays used).
bool appendFeature(proMdlS& owner, featureS feature, const std::vector<selectionS>& sections,
                   ProFeature* p_feature, ProErrorlist* p_errors) {
  // The id is taken first so that the geometry steps already see the feature's final id. Ids of
  // geometry, groups and patterns come from the same counter.
  feature.id = owner.solid.nextId++;
  // The geometry is made while the feature is still a local value, so a refusal leaves the model's
  // feature list as it was.
  if (!makeDatumGeometry(owner, feature, p_errors)) return false;
  if (feature.name.empty()) feature.name = defaultName(u"FEATURE_", feature.id);
  feature.sections = sections;
  makeFlatSurfaceGeometry(owner, feature);
  makeSketchSection(feature);
  applyOutcome(feature);
  *p_feature = {PRO_FEATURE, feature.id, &owner};
  owner.solid.features.push_back(std::move(feature));
  // Told after the push, when the solid already holds the new feature. Other code that adds,
  // removes or reorders features keeps the same order.
  geometryChanged(owner.solid);
  return true;
}

ProError createFeature(ProSelection model, ProElement tree, int n_options,
                       const std::vector<selectionS>& sections, ProFeature* p_feature, ProErrorlist* p_errors,
                       std::string& outputs) {
  // The list is cleared before any check, so even a call refused for bad inputs leaves it with a
  // count of 0 and not with old entries.
  if (p_errors) p_errors->error_number = 0;
  const selectionS* context = selectionOf(model);
  // The model to build in is the owner of the selection, and only a part or an assembly can take
  // features.
  proMdlS* owner = context ? ownerOf(*context) : nullptr;
  if (!owner || (owner->type != PRO_MDL_PART && owner->type != PRO_MDL_ASSEMBLY) || !p_feature ||
      n_options < 0)
    return PRO_TK_BAD_INPUTS;
  featureS feature;
  // The status separates the two cases: no tree at all is a bad input, while a tree that was given
  // but refused is a general error with any details in the list.
  if (!definitionOf(tree, feature, p_errors)) return tree ? PRO_TK_GENERAL_ERROR : PRO_TK_BAD_INPUTS;
  if (!appendFeature(*owner, std::move(feature), sections, p_feature, p_errors)) return PRO_TK_GENERAL_ERROR;
  outputs = "-> " + std::to_string(p_feature->id);
  return PRO_TK_NO_ERROR;
}

// A copy of a feature as a pattern's member, with its own id and geometry ids.
featureS memberCopy(proMdlS& model, const featureS& source) {
  // Type, tree and sections stay those of the source, so the copy refers to the same parents. With
  // the next id at 20, a source with two geometry items gives feature 20 with items 21 and 22.
  // State set on the source, such as suppression or read-only, is not passed on.
  featureS copy = source;
  copy.id = model.solid.nextId++;
  copy.name = defaultName(u"FEATURE_", copy.id);
  copy.status = PRO_FEAT_ACTIVE;
  copy.flags = 0;
  copy.incomplete = false;
  copy.readonly = false;
  for (geomitemS& item : copy.geometry) {
    item.id = model.solid.nextId++;
    // Names of the source's items would otherwise occur twice in the model, and a search by name
    // would find only the first.
    item.name.clear();
  }
  return copy;
}

// The members a pattern tree declares: one per table instance, else the product of the two
// direction counts less the leader.
int declaredMembers(const std::vector<rowS>& rows) {
  int instances = 0;
  long long count1 = 1, count2 = 1;
  for (const rowS& row : rows) {
    // Counted before the test of the value, so a table instance row counts whatever type of value
    // it carries.
    if (row.id == PRO_E_PAT_TABLE_INSTANCE) ++instances;
    // A count below 1 or not an integer is passed over, which leaves that direction at 1.
    if (row.value.type != PRO_VALUE_TYPE_INT || row.value.i < 1) continue;
    if (row.id == PRO_E_PAT_DIR1_COUNT) count1 = row.value.i;
    if (row.id == PRO_E_PAT_DIR2_COUNT) count2 = row.value.i;
  }
  // Table instances are returned as they are, without taking off a leader and without the limit
  // below.
  if (instances) return instances;
  // A pattern of more than a thousand instances is not made by the stand-in.
  const long long total = std::min<long long>(count1 * count2, 1000);
  // Counts of 3 and 4 give 12 instances, so 11 copies beside the leader; with no counts at all 1 -
  // 1 gives no copies. The product is formed in long long so that two large int counts do not
  // overflow before the limit of 1000 applies.
  return static_cast<int>(total - 1);
}

// Legacy pattern records, kept until the session resets.
std::deque<std::pair<Pro_Pattern, std::vector<int>>>& legacyRecords() {
  // A deque, because adding at its end leaves the earlier records where they are. Callers of
  // proptn_get_pattern hold pointers to these records, which a growing vector would move.
  static std::deque<std::pair<Pro_Pattern, std::vector<int>>> records;
  return records;
}

// The common frame of the calls on one feature: it looks the record up inside the traced call and
// runs the body only with a live feature. The references it passes lead into the model's vectors,
// so a body that adds or removes features must not use them afterwards.
ProError featureQuery(const char* function, const ProFeature* record,
                      const std::function<ProError(proMdlS&, featureS&, std::string&)>& body) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.item(record), [&](std::string& outputs) -> ProError {
    proMdlS* model = nullptr;
    featureS* feature = featureOf(record, model);
    if (!feature) return PRO_TK_BAD_INPUTS;
    return body(*model, *feature, outputs);
  });
}

// T is deduced from the pointer alone, as type_identity_t keeps the value out of the deduction.
// That lets a stored number of a slightly different type be converted to what the caller's pointer
// asks for. The null test for the caller's place is made here, so the short queries need none.
template <class T>
ProError answer(T* place, std::type_identity_t<T> value, std::string& outputs) {
  if (!place) return PRO_TK_BAD_INPUTS;
  *place = value;
  outputs = "-> " + std::to_string(value);
  return PRO_TK_NO_ERROR;
}

// Ids 3, 5 and 8 give [3 5 8]. A null array or a count below 1 gives [], which matters because the
// text is built before the arguments are checked.
std::string idsText(const int* ids, int count) {
  std::string text = "[";
  for (int i = 0; ids && i < count; ++i) text += (i ? " " : "") + std::to_string(ids[i]);
  return text + "]";
}

// The listed ids as a set; false when one is no feature of the model or the list is empty.
bool featureIds(proMdlS& model, const int* ids, int count, std::set<int>& out) {
  if (!ids || count < 1) return false;
  out.clear();
  // Repeated ids fall together in the set. Callers that must refuse repeats compare the set's size
  // with the count; deletion and suppression accept them. On false the set may be partly filled.
  for (int i = 0; i < count; ++i) {
    if (!featureIn(model, ids[i])) return false;
    out.insert(ids[i]);
  }
  return true;
}

}  // namespace

// After this the pointers given out by proptn_get_pattern no longer lead anywhere.
void resetFeatureRecords() { legacyRecords().clear(); }

// For features made by other parts of the session code. Nothing is checked here, so the record
// must not be null, and a refusal is reported only as false.
bool addMadeFeature(proMdlS& owner, featureS feature, ProFeature* p_feature) {
  return appendFeature(owner, std::move(feature), {}, p_feature, nullptr);
}

ProError addFeatureOfType(ProMdl model, ProFeattype type, ProFeature* p_feature) {
  // This does not run inside a traced call, so the lock is taken here and held until the feature
  // is in the model.
  std::lock_guard guard(standinC::get().lock());
  proMdlS* owner = solidOf(model);
  if (!owner || !p_feature) return PRO_TK_BAD_INPUTS;
  featureS feature;
  feature.type = type;
  // A minimal tree of the root and an integer type row, the same two things definitionOf asks for.
  // The feature therefore has a definition to show when its element tree is asked for.
  rowS root;
  root.id = PRO_E_FEATURE_TREE;
  rowS typeRow;
  typeRow.level = 1;
  typeRow.id = PRO_E_FEATURE_TYPE;
  typeRow.value.type = PRO_VALUE_TYPE_INT;
  typeRow.value.i = type;
  feature.tree = {root, typeRow};
  return appendFeature(*owner, std::move(feature), {}, p_feature, nullptr) ? PRO_TK_NO_ERROR
                                                                           : PRO_TK_GENERAL_ERROR;
}

bool itemExists(const ProModelitem& item) {
  proMdlS* model = standinC::get().live(item.owner);
  if (!model) return false;
  // The model's own item (its session id is not kept in files).
  if (item.type == model->type) return true;
  if (item.type == PRO_FEATURE) return featureIn(*model, item.id) != nullptr;
  if (item.type == PRO_GROUP) return groupIn(*model, item.id) != nullptr;
  if (item.type == PRO_PATTERN) return patternIn(*model, item.id) != nullptr;
  // Geometry has no index, so this goes through all items of all features and compares type and id
  // together.
  for (const featureS& feature : model->solid.features)
    for (const geomitemS& geometry : feature.geometry)
      if (geometry.type == item.type && geometry.id == item.id) return true;
  return false;
}

}  // namespace proe

using proe::standinC;

ProError ProFeatureCreate(ProSelection model, ProElement tree, const ProFeatureCreateOptions* options,
                          int n_options, ProFeature* p_feature, ProErrorlist* p_errors) {
  // The options are handed over before the traced call begins, and so also when the creation is
  // later refused.
  proe::keepCreationOptions(options, n_options);
  standinC& standin = standinC::get();
  return standin.call(
      "ProFeatureCreate",
      proe::selectionText(model) + ", " + proe::elementText(tree) + ", " + std::to_string(n_options),
      [&](std::string& outputs) -> ProError {
        return proe::createFeature(model, tree, n_options, {}, p_feature, p_errors, outputs);
      });
}

ProError ProFeatureSketchedCreate(ProSelection model, ProElement tree, const ProFeatureCreateOptions* options,
                                  int n_options, ProSelection* sections, ProFeature* p_feature,
                                  ProErrorlist* p_errors) {
  (void)options;
  standinC& standin = standinC::get();
  return standin.call(
      "ProFeatureSketchedCreate",
      proe::selectionText(model) + ", " + proe::elementText(tree) + ", " + std::to_string(n_options),
      [&](std::string& outputs) -> ProError {
        // The selections are copied by value, so the feature keeps its sections even if the caller
        // frees the handles. A null array means no sections, while one bad entry refuses the whole
        // call before anything is made.
        std::vector<proe::selectionS> kept;
        for (int i = 0; sections && i < proe::arraySize(sections); ++i) {
          const proe::selectionS* section = proe::selectionOf(sections[i]);
          if (!section) return PRO_TK_BAD_INPUTS;
          kept.push_back(*section);
        }
        // A feature the control makes valid only at a finer accuracy than the model's.
        const proe::accuracyRuleS* rule = nullptr;
        // The tree is read into a probe only to learn its type. The null error list keeps this
        // reading silent, so a refusal is reported once, by createFeature below.
        proe::featureS probe;
        const proe::selectionS* context = proe::selectionOf(model);
        proMdlS* owner = context ? proe::ownerOf(*context) : nullptr;
        if (owner && proe::definitionOf(tree, probe, nullptr)) rule = standin.accuracyRule(probe.type);
        // The accuracy must be at or below the limit: with a limit of 0.001 a model at 0.0012 is
        // too coarse, one at exactly 0.001 is not.
        const bool tooCoarse = rule && owner->solid.accuracy.value > rule->limit;
        // A rule whose status is active means that the feature is not made at all. With another
        // status it is made and then marked with that status.
        if (tooCoarse && rule->status == PRO_FEAT_ACTIVE) {
          if (p_errors) p_errors->error_number = 0;
          return PRO_TK_GENERAL_ERROR;
        }
        const ProError status =
            proe::createFeature(model, tree, n_options, kept, p_feature, p_errors, outputs);
        // Done after the creation because applyOutcome sets the status there and would overwrite
        // an earlier mark.
        if (status == PRO_TK_NO_ERROR && tooCoarse) {
          proMdlS* made = nullptr;
          if (proe::featureS* feature = proe::featureOf(p_feature, made)) feature->status = rule->status;
        }
        return status;
      });
}

ProError ProFeatureRedefine(const ProAsmcomppath* path, ProFeature* feature, ProElement tree,
                            const ProFeatureCreateOptions* options, int n_options, ProErrorlist* p_errors) {
  (void)path;
  proe::keepCreationOptions(options, n_options);
  standinC& standin = standinC::get();
  return standin.call("ProFeatureRedefine", standin.item(feature) + ", " + proe::elementText(tree),
                      [&](std::string&) -> ProError {
                        if (p_errors) p_errors->error_number = 0;
                        proMdlS* model = nullptr;
                        proe::featureS* found = proe::featureOf(feature, model);
                        if (!found || n_options < 0) return PRO_TK_BAD_INPUTS;
                        // The new definition is built beside the old one, so every refusal up to
                        // the assignments below leaves the feature as it was.
                        proe::featureS definition;
                        if (!proe::definitionOf(tree, definition, p_errors))
                          return tree ? PRO_TK_GENERAL_ERROR : PRO_TK_BAD_INPUTS;
                        definition.id = found->id;
                        // The geometry step starts from the feature's own id and present geometry,
                        // not from an empty feature. It works on a copy, which replaces the
                        // original only on success.
                        definition.geometry = found->geometry;
                        if (!proe::makeDatumGeometry(*model, definition, p_errors))
                          return PRO_TK_GENERAL_ERROR;
                        // Only what the tree defines is replaced. The id, the place in the model,
                        // the sections and the read-only mark stay, and the name stays unless the
                        // tree gives one.
                        found->type = definition.type;
                        found->tree = std::move(definition.tree);
                        found->geometry = std::move(definition.geometry);
                        proe::geometryChanged(model->solid);
                        if (!definition.name.empty()) found->name = definition.name;
                        // The outcome for the new type is applied as for a new feature, so a
                        // status set earlier, for example by ProFeatureSuppress, does not survive
                        // a redefinition.
                        proe::applyOutcome(*found);
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProFeatureElemtreeCreate(const ProFeature* feature, ProElement* p_tree) {
  return proe::featureQuery("ProFeatureElemtreeCreate", feature,
                            [&](proMdlS&, proe::featureS& found, std::string&) -> ProError {
                              if (!p_tree) return PRO_TK_BAD_INPUTS;
                              *p_tree = proe::treeOf(found.tree);
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProFeatureElemValueGet(const ProFeature* feature, ProElempath path, ProValue* p_value) {
  return proe::featureQuery("ProFeatureElemValueGet", feature,
                            [&](proMdlS&, proe::featureS& found, std::string&) -> ProError {
                              if (!p_value) return PRO_TK_BAD_INPUTS;
                              proe::valueS value;
                              // A nonzero status from the path lookup is passed on unchanged, and
                              // the caller's place is then left as it was.
                              if (const ProError status = proe::valueAtPath(found.tree, path, value))
                                return status;
                              *p_value = proe::newValue(value);
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProFeatureInit(ProSolid solid, int id, ProFeature* p_feature) {
  standinC& standin = standinC::get();
  return standin.call("ProFeatureInit", standin.model(solid) + ", " + std::to_string(id),
                      [&](std::string&) -> ProError {
                        proMdlS* model = proe::solidOf(solid);
                        if (!model || !p_feature) return PRO_TK_BAD_INPUTS;
                        // A known model without the feature is a result of its own, apart from the
                        // bad inputs above, so a caller can probe for an id.
                        if (!proe::featureIn(*model, id)) return PRO_TK_E_NOT_FOUND;
                        *p_feature = {PRO_FEATURE, id, solid};
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProFeatureTypeGet(const ProFeature* feature, ProFeattype* p_type) {
  return proe::featureQuery("ProFeatureTypeGet", feature,
                            [&](proMdlS&, proe::featureS& found, std::string& out) -> ProError {
                              return proe::answer(p_type, found.type, out);
                            });
}

ProError ProFeatureStatusGet(const ProFeature* feature, ProFeatStatus* p_status) {
  return proe::featureQuery("ProFeatureStatusGet", feature,
                            [&](proMdlS&, proe::featureS& found, std::string& out) -> ProError {
                              return proe::answer(p_status, found.status, out);
                            });
}

ProError ProFeatureStatusflagsGet(const ProFeature* feature, int* p_flags) {
  return proe::featureQuery("ProFeatureStatusflagsGet", feature,
                            [&](proMdlS&, proe::featureS& found, std::string& out) -> ProError {
                              return proe::answer(p_flags, found.flags, out);
                            });
}

ProError ProFeatureIsIncomplete(const ProFeature* feature, ProBoolean* p_incomplete) {
  return proe::featureQuery(
      "ProFeatureIsIncomplete", feature, [&](proMdlS&, proe::featureS& found, std::string& out) -> ProError {
        return proe::answer(p_incomplete, found.incomplete ? PRO_B_TRUE : PRO_B_FALSE, out);
      });
}

ProError ProFeatureSelectionGet(const ProFeature* feature, ProSelection* p_selection) {
  return proe::featureQuery("ProFeatureSelectionGet", feature,
                            [&](proMdlS&, proe::featureS&, std::string&) -> ProError {
                              if (!p_selection) return PRO_TK_BAD_INPUTS;
                              *p_selection = proe::newSelection(proe::selectionFor(*feature, nullptr));
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProFeatureVisibilityGet(const ProFeature* feature, ProBoolean* p_visible) {
  return proe::featureQuery("ProFeatureVisibilityGet", feature,
                            [&](proMdlS&, proe::featureS& found, std::string& out) -> ProError {
                              // The answer is the opposite of the stored hidden mark. The status
                              // plays no part, so a suppressed feature that is not hidden counts
                              // as visible.
                              return proe::answer(p_visible, found.hidden ? PRO_B_FALSE : PRO_B_TRUE, out);
                            });
}

ProError ProFeatureIsReadonly(const ProFeature* feature, ProBoolean* p_readonly) {
  return proe::featureQuery("ProFeatureIsReadonly", feature,
                            [&](proMdlS&, proe::featureS& found, std::string& out) -> ProError {
                              return proe::answer(p_readonly, found.readonly ? PRO_B_TRUE : PRO_B_FALSE, out);
                            });
}

ProError ProFeatureNumberGet(const ProFeature* feature, int* p_number) {
  return proe::featureQuery("ProFeatureNumberGet", feature,
                            [&](proMdlS& model, proe::featureS& found, std::string& out) -> ProError {
                              // The number is the place in the model counted from 1, found by
                              // subtracting addresses; this works because found refers to the
                              // element inside the vector. The third feature gives 3. The number
                              // changes with ProFeatureReorder, whereas the id does not.
                              return proe::answer(
                                  p_number, static_cast<int>(&found - model.solid.features.data()) + 1, out);
                            });
}

ProError ProFeatureChildrenGet(const ProFeature* feature, int** p_ids, int* p_count) {
  return proe::featureQuery("ProFeatureChildrenGet", feature,
                            [&](proMdlS& model, proe::featureS& found, std::string& out) -> ProError {
                              if (!p_ids || !p_count) return PRO_TK_BAD_INPUTS;
                              // Direct children only; the children of children are not listed.
                              const std::vector<int> children = proe::childrenOf(model, found);
                              // The array is made first, so when that fails the count is left
                              // unset and the two outputs cannot disagree on success.
                              if (const ProError status = proe::arrayOf(children, p_ids)) return status;
                              *p_count = static_cast<int>(children.size());
                              out = "-> " + proe::idsText(children.data(), *p_count);
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProFeatureDelete(ProSolid solid, const int* ids, int count, const ProFeatureDeleteOptions* options,
                          int n_options) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProFeatureDelete",
      standin.model(solid) + ", " + proe::idsText(ids, count) + ", " + proe::idsText(options, n_options),
      [&](std::string& outputs) -> ProError {
        proMdlS* model = proe::solidOf(solid);
        std::set<int> gone;
        // Null options are accepted together with a count of 0, and the search for the clip option
        // then runs over an empty range.
        if (!model || n_options < 0 || (n_options && !options) || !proe::featureIds(*model, ids, count, gone))
          return PRO_TK_BAD_INPUTS;
        // With the clip option everything that depends on the listed features goes too. Without it
        // exactly the listed features go.
        if (std::count(options, options + n_options, PRO_FEAT_DELETE_CLIP))
          gone = proe::withDependents(*model, gone);
        proe::removeFeatures(*model, gone);
        // The ids come out of a set, so the trace lists them in rising order and without repeats,
        // not in the caller's order.
        const std::vector<int> removed(gone.begin(), gone.end());
        outputs = "-> " + proe::idsText(removed.data(), static_cast<int>(removed.size()));
        return PRO_TK_NO_ERROR;
      });
}

ProError ProFeatureSuppress(ProSolid solid, const int* ids, int count, const ProFeatureDeleteOptions* options,
                            int n_options) {
  standinC& standin = standinC::get();
  return standin.call("ProFeatureSuppress", standin.model(solid) + ", " + proe::idsText(ids, count),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* model = proe::solidOf(solid);
                        std::set<int> listed;
                        // The options are checked for consistency only. Unlike deletion,
                        // suppression takes in the dependents whatever the options say.
                        if (!model || n_options < 0 || (n_options && !options) ||
                            !proe::featureIds(*model, ids, count, listed))
                          return PRO_TK_BAD_INPUTS;
                        // A feature whose parent is suppressed cannot stay active.
                        const std::set<int> suppressed = proe::withDependents(*model, listed);
                        // The lookup cannot fail here, since the listed ids were checked and the
                        // added ones were read from the model itself.
                        for (const int id : suppressed)
                          proe::featureIn(*model, id)->status = PRO_FEAT_SUPPRESSED;
                        const std::vector<int> all(suppressed.begin(), suppressed.end());
                        outputs = "-> " + proe::idsText(all.data(), static_cast<int>(all.size()));
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProFeatureReorder(ProSolid solid, const int* ids, int count, int new_number) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProFeatureReorder",
      standin.model(solid) + ", " + proe::idsText(ids, count) + ", " + std::to_string(new_number),
      [&](std::string&) -> ProError {
        proMdlS* model = proe::solidOf(solid);
        std::set<int> moved;
        // Comparing the set's size with the count refuses an id listed twice, which would
        // otherwise be copied twice and appear double in the model.
        if (!model || !proe::featureIds(*model, ids, count, moved) ||
            moved.size() != static_cast<size_t>(count) || new_number < 1 ||
            new_number > static_cast<int>(model->solid.features.size()))
          return PRO_TK_BAD_INPUTS;
        std::vector<proe::featureS>& features = model->solid.features;
        std::vector<proe::featureS> taken;
        // The copies must be taken before the erase, which destroys the originals. They follow the
        // caller's list, so the moved features end up in the order given and not in their old one.
        for (int i = 0; i < count; ++i) taken.push_back(*proe::featureIn(*model, ids[i]));
        features.erase(
            std::remove_if(features.begin(), features.end(),
                           [&](const proe::featureS& feature) { return moved.count(feature.id) > 0; }),
            features.end());
        // The place is counted in the list without the moved features. Moving 2 to number 4 in 1 2
        // 3 4 5 leaves 1 3 4 5 and gives 1 3 4 2 5. When several are moved, fewer remain: two of
        // five moved to number 5 give min(4, 3), the end of the list.
        const size_t at = std::min(static_cast<size_t>(new_number - 1), features.size());
        features.insert(features.begin() + static_cast<std::ptrdiff_t>(at), taken.begin(), taken.end());
        proe::geometryChanged(model->solid);
        return PRO_TK_NO_ERROR;
      });
}

ProError ProFeatureReadonlySet(const ProFeature* feature) {
  return proe::featureQuery("ProFeatureReadonlySet", feature,
                            [&](proMdlS&, proe::featureS& found, std::string&) -> ProError {
                              // Nothing in this group of calls clears the mark again on the
                              // feature itself; a copy made for a pattern starts without it.
                              found.readonly = true;
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProFeatureGroupStatusGet(const ProFeature* feature, ProGroupStatus* p_status) {
  return proe::featureQuery(
      "ProFeatureGroupStatusGet", feature,
      [&](proMdlS& model, proe::featureS& found, std::string& out) -> ProError {
        return proe::answer(p_status,
                            proe::groupOfFeature(model, found.id) ? PRO_GROUP_MEMBER : PRO_GROUP_NONE, out);
      });
}

// Visits.

ProError ProSolidFeatVisit(ProSolid solid, ProFeatureVisitAction action, ProFeatureFilterAction filter,
                           ProAppData data) {
  standinC& standin = standinC::get();
  return standin.call("ProSolidFeatVisit", standin.model(solid), [&](std::string&) -> ProError {
    proMdlS* model = proe::solidOf(solid);
    if (!model || !action) return PRO_TK_BAD_INPUTS;
    // The ids are noted before the first callback, because an action that adds or deletes features
    // would invalidate an iterator over the vector. Features added during the visit are not
    // visited.
    std::vector<int> ids;
    for (const proe::featureS& feature : model->solid.features) ids.push_back(feature.id);
    for (const int id : ids) {
      // An action may have deleted features of the model.
      if (!standin.live(solid) || !proe::featureIn(*model, id)) continue;
      ProFeature feature{PRO_FEATURE, id, solid};
      const ProError kept = filter ? filter(&feature, data) : PRO_TK_NO_ERROR;
      // PRO_TK_CONTINUE from the filter skips just this feature. Any other status but success ends
      // the visit and becomes its result, and so does a nonzero status from the action.
      if (kept == PRO_TK_CONTINUE) continue;
      if (kept != PRO_TK_NO_ERROR) return kept;
      if (const ProError status = action(&feature, kept, data)) return status;
    }
    return PRO_TK_NO_ERROR;
  });
}

ProError ProFeatureGeomitemVisit(const ProFeature* feature, int item_type, ProGeomitemAction action,
                                 ProGeomitemFilter filter, ProAppData data) {
  return proe::featureQuery("ProFeatureGeomitemVisit", feature,
                            [&](proMdlS&, proe::featureS& found, std::string&) -> ProError {
                              if (!action) return PRO_TK_BAD_INPUTS;
                              // The items are copied before any callback runs, and found is not
                              // used after that, so an action may change the feature or its
                              // geometry.
                              std::vector<ProGeomitem> items;
                              for (const proe::geomitemS& item : found.geometry)
                                if (item.type == item_type)
                                  items.push_back({item.type, item.id, feature->owner});
                              for (ProGeomitem& item : items) {
                                const ProError kept = filter ? filter(&item, data) : PRO_TK_NO_ERROR;
                                if (kept == PRO_TK_CONTINUE) continue;
                                if (kept != PRO_TK_NO_ERROR) return kept;
                                if (const ProError status = action(&item, kept, data)) return status;
                              }
                              return PRO_TK_NO_ERROR;
                            });
}

// Groups.

ProError ProLocalGroupCreate(ProSolid solid, const int* ids, int count, const char16_t* name,
                             ProGroup* p_group) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProLocalGroupCreate",
                      standin.model(solid) + ", " + proe::idsText(ids, count) + ", " + standin.text(given),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* model = proe::solidOf(solid);
                        std::set<int> members;
                        // An id given twice makes the set smaller than the count and is refused,
                        // as is a name that leaves no room for its terminator.
                        if (!model || !p_group || given.size() >= std::size(ProName{}) ||
                            !proe::featureIds(*model, ids, count, members) ||
                            members.size() != static_cast<size_t>(count))
                          return PRO_TK_BAD_INPUTS;
                        // A feature can be in one group only. All members are checked before an id
                        // is taken, so a refusal changes nothing in the model.
                        for (const int id : members)
                          if (proe::groupOfFeature(*model, id)) return PRO_TK_GENERAL_ERROR;
                        proe::groupS group;
                        group.id = model->solid.nextId++;
                        group.name = given.empty() ? proe::defaultName(u"GROUP_", group.id) : given;
                        // The members are kept in the caller's order; the set above serves only
                        // for the checks and would sort them.
                        group.members.assign(ids, ids + count);
                        *p_group = {PRO_GROUP, group.id, solid};
                        outputs = "-> " + std::to_string(group.id);
                        model->solid.groups.push_back(std::move(group));
                        return PRO_TK_NO_ERROR;
                      });
}

namespace {

// The counterpart of featureQuery for group records: the record must carry the group type and name
// a group of a live solid, or the body does not run. The group reference leads into the vector of
// groups.
ProError groupCall(const char* function, const ProGroup* record,
                   const std::function<ProError(proMdlS&, proe::groupS&, std::string&)>& body) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.item(record), [&](std::string& outputs) -> ProError {
    proMdlS* model = record && record->type == PRO_GROUP ? proe::solidOf(record->owner) : nullptr;
    proe::groupS* group = model ? proe::groupIn(*model, record->id) : nullptr;
    if (!group) return PRO_TK_BAD_INPUTS;
    return body(*model, *group, outputs);
  });
}

// The same frame for pattern records. A body that erases the pattern must first copy what it still
// needs from it.
ProError patternCall(const char* function, const ProPattern* record,
                     const std::function<ProError(proMdlS&, proe::patternS&, std::string&)>& body) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.item(record), [&](std::string& outputs) -> ProError {
    proMdlS* model = record && record->type == PRO_PATTERN ? proe::solidOf(record->owner) : nullptr;
    proe::patternS* pattern = model ? proe::patternIn(*model, record->id) : nullptr;
    if (!pattern) return PRO_TK_BAD_INPUTS;
    return body(*model, *pattern, outputs);
  });
}

}  // namespace

ProError ProGroupFeaturesCollect(const ProGroup* group, ProFeature** p_features) {
  return groupCall(
      "ProGroupFeaturesCollect", group, [&](proMdlS&, proe::groupS& found, std::string& out) -> ProError {
        if (!p_features) return PRO_TK_BAD_INPUTS;
        std::vector<ProFeature> features;
        for (const int id : found.members) features.push_back({PRO_FEATURE, id, group->owner});
        out = "-> " + proe::idsText(found.members.data(), static_cast<int>(found.members.size()));
        return proe::arrayOf(features, p_features);
      });
}

ProError ProGroupUngroup(const ProGroup* group) {
  return groupCall("ProGroupUngroup", group,
                   [&](proMdlS& model, proe::groupS& found, std::string&) -> ProError {
                     // The id is copied because found lies in the vector being compacted: as
                     // elements move down, found.id would become the id of another group. Only the
                     // group goes; its features stay in the model.
                     const int id = found.id;
                     auto& groups = model.solid.groups;
                     groups.erase(std::remove_if(groups.begin(), groups.end(),
                                                 [&](const proe::groupS& one) { return one.id == id; }),
                                  groups.end());
                     return PRO_TK_NO_ERROR;
                   });
}

// Patterns.

ProError ProFeaturePatternStatusGet(const ProFeature* feature, ProPatternStatus* p_status) {
  return proe::featureQuery("ProFeaturePatternStatusGet", feature,
                            [&](proMdlS& model, proe::featureS& found, std::string& out) -> ProError {
                              ProPatternStatus status = PRO_PATTERN_NONE;
                              // Feature patterns are asked first, so a feature in patterns of both
                              // classes reports its part in the feature pattern.
                              for (const ProPatternClass kind : {PRO_FEAT_PATTERN, PRO_GROUP_PATTERN}) {
                                // Declared anew for each class, so the flag of one lookup cannot
                                // reach the next.
                                bool original = false;
                                if (proe::patternOfFeature(model, found.id, kind, &original)) {
                                  status = original ? PRO_PATTERN_LEADER : PRO_PATTERN_MEMBER;
                                  break;
                                }
                              }
                              return proe::answer(p_status, status, out);
                            });
}

ProError ProFeaturePatternGet(const ProFeature* feature, ProPatternClass pattern_class,
                              ProPattern* p_pattern) {
  return proe::featureQuery(
      "ProFeaturePatternGet", feature,
      [&](proMdlS& model, proe::featureS& found, std::string& out) -> ProError {
        if (!p_pattern || (pattern_class != PRO_FEAT_PATTERN && pattern_class != PRO_GROUP_PATTERN))
          return PRO_TK_BAD_INPUTS;
        const proe::patternS* pattern = proe::patternOfFeature(model, found.id, pattern_class);
        // A valid class without a pattern for this feature is not an error of the caller, so it
        // has a status of its own.
        if (!pattern) return PRO_TK_E_NOT_FOUND;
        *p_pattern = {PRO_PATTERN, pattern->id, feature->owner};
        out = "-> " + std::to_string(pattern->id);
        return PRO_TK_NO_ERROR;
      });
}

ProError ProPatternLeaderGet(const ProPattern* pattern, ProFeature* p_leader) {
  return patternCall("ProPatternLeaderGet", pattern,
                     [&](proMdlS&, proe::patternS& found, std::string& out) -> ProError {
                       if (!p_leader) return PRO_TK_BAD_INPUTS;
                       *p_leader = {PRO_FEATURE, found.leader, pattern->owner};
                       out = "-> " + std::to_string(found.leader);
                       return PRO_TK_NO_ERROR;
                     });
}

ProError ProPatternElemtreeCreate(const ProFeature* feature, ProPatternClass pattern_class,
                                  ProElement* p_tree) {
  return proe::featureQuery("ProPatternElemtreeCreate", feature,
                            [&](proMdlS& model, proe::featureS& found, std::string&) -> ProError {
                              if (!p_tree) return PRO_TK_BAD_INPUTS;
                              // The class is not checked beforehand. An unknown one matches no
                              // pattern and ends as not found.
                              const proe::patternS* pattern =
                                  proe::patternOfFeature(model, found.id, pattern_class);
                              if (!pattern) return PRO_TK_E_NOT_FOUND;
                              *p_tree = proe::treeOf(pattern->tree);
                              return PRO_TK_NO_ERROR;
                            });
}

ProError ProPatternDelete(const ProPattern* pattern) {
  return patternCall("ProPatternDelete", pattern,
                     [&](proMdlS& model, proe::patternS& found, std::string&) -> ProError {
                       // Both the id and the members are copied before the erase, after which
                       // found no longer refers to this pattern.
                       const int id = found.id;
                       const std::set<int> members(found.members.begin(), found.members.end());
                       auto& patterns = model.solid.patterns;
                       patterns.erase(std::remove_if(patterns.begin(), patterns.end(),
                                                     [&](const proe::patternS& one) { return one.id == id; }),
                                      patterns.end());
                       proe::patternsChanged(model.solid);
                       // Only the copies are removed; the leader and the other originals stay.
                       // Groups made for the copies lose all their members this way and are
                       // dropped by removeFeatures.
                       proe::removeFeatures(model, members);
                       return PRO_TK_NO_ERROR;
                     });
}

ProError ProPatternCreate(const ProFeature* leader, ProPatternClass pattern_class, ProElement tree) {
  return proe::featureQuery(
      "ProPatternCreate", leader, [&](proMdlS& model, proe::featureS& found, std::string& out) -> ProError {
        proe::patternS pattern;
        pattern.patternClass = pattern_class;
        pattern.leader = found.id;
        // The tree must be readable and start with the pattern root. Nothing has been added to the
        // model at this point.
        if ((pattern_class != PRO_FEAT_PATTERN && pattern_class != PRO_GROUP_PATTERN) ||
            !proe::rowsOf(tree, pattern.tree) || pattern.tree.front().id != PRO_E_PATTERN_ROOT)
          return PRO_TK_BAD_INPUTS;
        // A feature can be in one pattern only, whichever the class and whether it is an original
        // or a copy.
        if (proe::patternOfFeature(model, found.id, PRO_FEAT_PATTERN) ||
            proe::patternOfFeature(model, found.id, PRO_GROUP_PATTERN))
          return PRO_TK_GENERAL_ERROR;
        const proe::groupS* group = proe::groupOfFeature(model, found.id);
        if (pattern_class == PRO_GROUP_PATTERN && !group) return PRO_TK_BAD_INPUTS;
        // The originals are copied into the pattern, the whole group for a group pattern. The loop
        // below depends on this copy, because its pushes can move the features and groups that
        // found and group refer to.
        pattern.originals = pattern_class == PRO_GROUP_PATTERN ? group->members : std::vector<int>{found.id};
        const std::u16string groupName = group ? group->name : std::u16string();
        const int members = proe::declaredMembers(pattern.tree);
        // For a group of features 4 and 5 without geometry, a next id of 10 and two members, the
        // first round makes features 10 and 11 and group 12, the second 13 and 14 and group 15.
        // The pattern itself then gets id 16.
        for (int instance = 0; instance < members; ++instance) {
          proe::groupS copies;
          for (const int original : pattern.originals) {
            // The original is looked up again for each copy, since the push of the previous copy
            // may have moved all features to new memory.
            proe::featureS copy = proe::memberCopy(model, *proe::featureIn(model, original));
            pattern.members.push_back(copy.id);
            copies.members.push_back(copy.id);
            model.solid.features.push_back(std::move(copy));
            proe::geometryChanged(model.solid);
          }
          // Each round of a group pattern gets a group of its own, so the copies are grouped as
          // the originals are.
          if (pattern_class == PRO_GROUP_PATTERN) {
            copies.id = model.solid.nextId++;
            copies.name = proe::defaultName(u"GROUP_", copies.id);
            model.solid.groups.push_back(std::move(copies));
          }
        }
        pattern.id = model.solid.nextId++;
        // The trace text must be made before the pattern is moved into the model, because the move
        // empties its member list.
        out = "-> " + std::to_string(pattern.id) + " " +
              proe::idsText(pattern.members.data(), static_cast<int>(pattern.members.size()));
        model.solid.patterns.push_back(std::move(pattern));
        proe::patternsChanged(model.solid);
        return PRO_TK_NO_ERROR;
      });
}

Pro_Pattern* proptn_get_pattern(ProSolid solid, int feature_id, int pattern_class) {
  standinC& standin = standinC::get();
  // The status of the traced call is not passed on, so a null result is the only sign that no
  // pattern was found.
  Pro_Pattern* record = nullptr;
  (void)standin.call(
      "proptn_get_pattern",
      standin.model(solid) + ", " + std::to_string(feature_id) + ", " + std::to_string(pattern_class),
      [&](std::string& outputs) -> ProError {
        proMdlS* model = proe::solidOf(solid);
        const proe::patternS* pattern =
            model ? proe::patternOfFeature(*model, feature_id, pattern_class) : nullptr;
        if (!pattern) return PRO_TK_E_NOT_FOUND;
        auto& kept = proe::legacyRecords().emplace_back();
        // The leader comes first and the copies follow, so a pattern with three copies gives a
        // count of 4. Further originals of a group pattern are not in the list.
        kept.second.push_back(pattern->leader);
        for (const int id : pattern->members) kept.second.push_back(id);
        // The data pointer is taken only after the last id is in, because a growing vector moves
        // its numbers. The list lives beside the record in the same pair, so both last equally
        // long.
        kept.first = {pattern->patternClass, static_cast<int>(kept.second.size()), kept.second.data()};
        record = &kept.first;
        outputs = "-> " + proe::idsText(kept.second.data(), kept.first.count);
        return PRO_TK_NO_ERROR;
      });
  return record;
}

// Model items.

namespace {

// The name of the model's item; null when the item has none or is none.
std::u16string* nameOf(proMdlS& model, const ProModelitem& item) {
  if (item.type == PRO_RP_MATERIAL) return proe::materialNameOf(model, item.id);
  if (item.type == PRO_FEATURE) {
    proe::featureS* feature = proe::featureIn(model, item.id);
    return feature ? &feature->name : nullptr;
  }
  if (item.type == PRO_GROUP) {
    proe::groupS* group = proe::groupIn(model, item.id);
    return group ? &group->name : nullptr;
  }
  // Every other type is looked for among the geometry items. The pointer leads into the model,
  // which lets ProModelitemNameSet write through it.
  for (proe::featureS& feature : model.solid.features)
    for (proe::geomitemS& geometry : feature.geometry)
      if (geometry.type == item.type && geometry.id == item.id) return &geometry.name;
  return nullptr;
}

}  // namespace

ProError ProModelitemNameGet(const ProModelitem* item, ProName name) {
  standinC& standin = standinC::get();
  return standin.call("ProModelitemNameGet", standin.item(item), [&](std::string& outputs) -> ProError {
    proMdlS* model = item ? standin.live(item->owner) : nullptr;
    if (!model || !name) return PRO_TK_BAD_INPUTS;
    // The item of the model itself is matched by type and id and gives the model's name.
    // Everything else goes to nameOf.
    const std::u16string* found =
        item->type == model->type && item->id == model->id ? &model->name : nameOf(*model, *item);
    if (!found) return PRO_TK_BAD_INPUTS;
    // An item that exists but has no name is told apart from one that does not exist. The geometry
    // items of pattern copies are such a case until they are named.
    if (found->empty()) return PRO_TK_E_NOT_FOUND;
    outputs = "-> " + standin.text(*found);
    return proe::copyOut(*found, name, std::size(ProName{}));
  });
}

ProError ProModelitemDefaultnameGet(const ProModelitem* item, ProName name) {
  standinC& standin = standinC::get();
  return standin.call("ProModelitemDefaultnameGet", standin.item(item),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* model = item ? standin.live(item->owner) : nullptr;
                        if (!model || !name) return PRO_TK_BAD_INPUTS;
                        // The stem stays null unless the item exists and is a feature or a group,
                        // so other types end as not found. The result depends on type and id only
                        // and is therefore the same after the item was renamed.
                        const char16_t* stem = nullptr;
                        if (item->type == PRO_FEATURE && proe::featureIn(*model, item->id))
                          stem = u"FEATURE_";
                        if (item->type == PRO_GROUP) {
                          for (const proe::groupS& group : model->solid.groups)
                            if (group.id == item->id) stem = u"GROUP_";
                        }
                        if (!stem) return PRO_TK_E_NOT_FOUND;
                        const std::u16string found = proe::defaultName(stem, item->id);
                        outputs = "-> " + standin.text(found);
                        return proe::copyOut(found, name, std::size(ProName{}));
                      });
}

ProError ProModelitemNameSet(const ProModelitem* item, const char16_t* name) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call(
      "ProModelitemNameSet", standin.item(item) + ", " + standin.text(given), [&](std::string&) -> ProError {
        proMdlS* model = item ? standin.live(item->owner) : nullptr;
        // A material keeps the name of its file (no two materials share one).
        std::u16string* found = model && item->type != PRO_RP_MATERIAL ? nameOf(*model, *item) : nullptr;
        // The checks come before the write, so a refused name leaves the old one. Whether another
        // item already has the name is not asked.
        if (!found || given.empty() || given.size() >= std::size(ProName{})) return PRO_TK_BAD_INPUTS;
        *found = given;
        return PRO_TK_NO_ERROR;
      });
}

ProError ProModelitemByNameInit(ProMdl owner, int type, const char16_t* name, ProModelitem* p_item) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProModelitemByNameInit",
                      standin.model(owner) + ", " + std::to_string(type) + ", " + standin.text(given),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* model = standin.live(owner);
                        if (!model || !p_item || given.empty()) return PRO_TK_BAD_INPUTS;
                        // The one place that fills the record and the trace, so each kind of item
                        // below ends the same way.
                        const auto found = [&](int id) -> ProError {
                          *p_item = {type, id, owner};
                          outputs = "-> " + std::to_string(id);
                          return PRO_TK_NO_ERROR;
                        };
                        // The first match in model order wins, so when two features share a name
                        // the earlier one is found. Geometry items are compared within their
                        // feature, and only for the type asked for.
                        for (const proe::featureS& feature : model->solid.features) {
                          if (type == PRO_FEATURE && proe::sameText(feature.name, given))
                            return found(feature.id);
                          for (const proe::geomitemS& geometry : feature.geometry)
                            if (geometry.type == type && proe::sameText(geometry.name, given))
                              return found(geometry.id);
                        }
                        for (const proe::groupS& group : model->solid.groups)
                          if (type == PRO_GROUP && proe::sameText(group.name, given)) return found(group.id);
                        if (type == PRO_RP_MATERIAL)
                          if (const int id = proe::materialIdOf(*model, given)) return found(id);
                        return PRO_TK_E_NOT_FOUND;
                      });
}

// The sample utilities that collect and find.

ProError ProUtilCollectFeatureGeomitems(const ProFeature* feature, int item_type, ProGeomitem** p_items) {
  return proe::featureQuery("ProUtilCollectFeatureGeomitems", feature,
                            [&](proMdlS&, proe::featureS& found, std::string& out) -> ProError {
                              if (!p_items) return PRO_TK_BAD_INPUTS;
                              std::vector<ProGeomitem> items;
                              for (const proe::geomitemS& item : found.geometry)
                                if (item.type == item_type)
                                  items.push_back({item.type, item.id, feature->owner});
                              // No array is made for an empty result, so on success the caller has
                              // at least one item.
                              if (items.empty()) return PRO_TK_E_NOT_FOUND;
                              out = "-> " + std::to_string(items.size());
                              return proe::arrayOf(items, p_items);
                            });
}

ProError ProUtilCollectSolidFeatures(ProSolid solid, ProFeatureFilterAction filter, ProFeature** p_features) {
  standinC& standin = standinC::get();
  return standin.call("ProUtilCollectSolidFeatures", standin.model(solid), [&](std::string& out) -> ProError {
    proMdlS* model = proe::solidOf(solid);
    if (!model || !p_features) return PRO_TK_BAD_INPUTS;
    // The ids are gathered before the filter runs, so the loop does not depend on the features
    // vector while the caller's code is active.
    std::vector<int> ids;
    for (const proe::featureS& feature : model->solid.features) ids.push_back(feature.id);
    std::vector<ProFeature> kept;
    for (const int id : ids) {
      ProFeature feature{PRO_FEATURE, id, solid};
      // Here only PRO_TK_NO_ERROR keeps a feature, and any other answer merely leaves it out.
      // Unlike ProSolidFeatVisit, an error from the filter does not end the collection.
      if (!filter || filter(&feature, nullptr) == PRO_TK_NO_ERROR) kept.push_back(feature);
    }
    out = "-> " + std::to_string(kept.size());
    return proe::arrayOf(kept, p_features);
  });
}

ProError ProUtilFeatvisFilterAction(ProFeature* feature, ProAppData) {
  standinC& standin = standinC::get();
  return standin.call("ProUtilFeatvisFilterAction", standin.item(feature), [&](std::string&) -> ProError {
    ProBoolean visible = PRO_B_FALSE;
    // A filter that lets visible features through. A feature that cannot be queried is skipped
    // with PRO_TK_CONTINUE, because returning the error would end a visit such as
    // ProSolidFeatVisit.
    if (ProFeatureVisibilityGet(feature, &visible) != PRO_TK_NO_ERROR) return PRO_TK_CONTINUE;
    return visible ? PRO_TK_NO_ERROR : PRO_TK_CONTINUE;
  });
}

ProError ProUtilFindFeatureByName(ProSolid solid, const char16_t* name, ProFeature* p_feature) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProUtilFindFeatureByName", standin.model(solid) + ", " + standin.text(given),
                      [&](std::string& out) -> ProError {
                        proMdlS* model = proe::solidOf(solid);
                        // An empty name is refused up front, so it cannot match a feature whose
                        // name is empty.
                        if (!model || !p_feature || given.empty()) return PRO_TK_BAD_INPUTS;
                        for (const proe::featureS& feature : model->solid.features)
                          if (proe::sameText(feature.name, given)) {
                            *p_feature = {PRO_FEATURE, feature.id, solid};
                            out = "-> " + std::to_string(feature.id);
                            return PRO_TK_NO_ERROR;
                          }
                        return PRO_TK_E_NOT_FOUND;
                      });
}

ProError ProUtilCollectAsmcomp(ProAssembly assembly, ProAsmcomp** p_components) {
  standinC& standin = standinC::get();
  return standin.call("ProUtilCollectAsmcomp", standin.model(assembly), [&](std::string& out) -> ProError {
    proMdlS* model = proe::solidOf(assembly);
    // A part is refused, whereas an assembly without components succeeds with a count of 0.
    if (!model || model->type != PRO_MDL_ASSEMBLY || !p_components) return PRO_TK_BAD_INPUTS;
    std::vector<ProAsmcomp> components;
    for (const proe::featureS& feature : model->solid.features)
      if (feature.type == proe::componentType) components.push_back({PRO_FEATURE, feature.id, assembly});
    out = "-> " + std::to_string(components.size());
    return proe::arrayOf(components, p_components);
  });
}

// The dimensions of one feature. A coordinate system that has none of its own (one made in
// session rather than read from a file) is given its six placement dimensions on its first visit:
// the three angles, then the three offsets, as items of the model; later visits find the same.
namespace {
// The feature type that ProFeatureDimensionVisit takes for a coordinate system, the only type it
// supplies with dimensions.
constexpr ProFeattype kCsysFeature = 979;
}  // namespace

ProError ProFeatureDimensionVisit(const ProFeature* feature, ProDimensionVisitAction action,
                                  ProDimensionFilterAction filter, ProAppData data) {
  return proe::featureQuery("ProFeatureDimensionVisit", feature,
                            [&](proMdlS& model, proe::featureS& found, std::string& out) -> ProError {
                              // Refused before the dimensions are made, so a call without an
                              // action does not change the model.
                              if (!action) return PRO_TK_BAD_INPUTS;
                              const auto isDimension = [](const proe::geomitemS& item) {
                                return item.type == PRO_DIMENSION || item.type == PRO_REF_DIMENSION;
                              };
                              // A single dimension or reference dimension is enough to stop this,
                              // which is what keeps a second visit from adding six more.
                              if (found.type == kCsysFeature &&
                                  std::none_of(found.geometry.begin(), found.geometry.end(), isDimension)) {
                                for (const char16_t* stem : {u"ANGLE_X", u"ANGLE_Y", u"ANGLE_Z", u"OFFSET_X",
                                                             u"OFFSET_Y", u"OFFSET_Z"}) {
                                  proe::geomitemS made;
                                  made.type = PRO_DIMENSION;
                                  // The ids come from the model's counter: with the next id at 30,
                                  // the angles get 30 to 32 and the offsets 33 to 35. The push
                                  // grows the feature's own geometry, so found stays valid.
                                  made.id = model.solid.nextId++;
                                  made.name = stem;
                                  found.geometry.push_back(std::move(made));
                                }
                                proe::geometryChanged(model.solid);
                              }
                              // The records are copied out after the dimensions were added, so the
                              // first visit already shows them, and an action may change the
                              // feature's geometry while the visit runs.
                              std::vector<ProDimension> items;
                              for (const proe::geomitemS& item : found.geometry)
                                if (isDimension(item)) items.push_back({item.type, item.id, feature->owner});
                              // The count is that of all dimensions of the feature, before the
                              // filter has its say.
                              out = "-> " + std::to_string(items.size());
                              for (ProDimension& item : items) {
                                const ProError kept = filter ? filter(&item, data) : PRO_TK_NO_ERROR;
                                // The filter and action statuses have the same meaning as in
                                // ProFeatureGeomitemVisit: continue skips one item, and any other
                                // nonzero status ends the visit and is returned.
                                if (kept == PRO_TK_CONTINUE) continue;
                                if (kept != PRO_TK_NO_ERROR) return kept;
                                if (const ProError status = action(&item, kept, data)) return status;
                              }
                              return PRO_TK_NO_ERROR;
                            });
}
