// Two-dimensional sections: models of type 11 in session whose entities are added one by one and
// solved by their ends meeting (TOOLKIT.md, "Sections"), and the error lists a solve fills.
#include <charconv>
#include <cmath>
#include <set>

#include "cad/proe/proeStandin.h"

// Holds the faults found by a section's solve, as texts that callers count and fetch by index.
// Around it, sections are created as session models, filled with entities copied from toolkit
// records, and solved by checking that the ends of lines and arcs meet within the section's
// epsilon. The three solving calls share solveCall, which replaces the texts of a list the caller
// allocated beforehand. Handles of both kinds are looked up before use: sections among the live
// session models, error lists in a set of live pointers.
struct proSecerrorS {
  std::vector<std::u16string> texts;
};

namespace proe {

namespace {

// The set compares pointer values only, so a freed or foreign handle can be refused without
// dereferencing it. ProSecerrorAlloc adds to it and ProSecerrorFree removes.
std::set<proSecerrorS*>& errorLists() {
  static std::set<proSecerrorS*> live;
  return live;
}

// A live model of another type is refused as well, so callers may use model->section without a
// further check.
proMdlS* sectionOf(ProSection handle) {
  proMdlS* model = standinC::get().live(handle);
  return model && model->type == PRO_MDL_2DSECTION ? model : nullptr;
}

// The pointer leads into the section's entity list and must not be held while entities are added.
sectionEntityS* entityIn(sectionS& section, int id) {
  for (sectionEntityS& entity : section.entities)
    if (entity.id == id) return &entity;
  return nullptr;
}

// How many numbers each record carries after its type, and its journal name.
int valueCount(int type) {
  // These counts must agree with what valuesOf writes, and none may exceed the five slots its
  // callers provide. An unknown type gives 0, so loops over its values do not run.
  switch (type) {
    case PRO_2D_LINE:
    case PRO_2D_CENTER_LINE:
      return 4;
    case PRO_2D_ARC:
      return 5;
    case PRO_2D_CIRCLE:
      return 3;
    case PRO_2D_COORD_SYS:
    case PRO_2D_POINT:
      return 2;
    default:
      return 0;
  }
}
const char* entityName(int type) {
  switch (type) {
    case PRO_2D_LINE:
      return "LINE";
    case PRO_2D_CENTER_LINE:
      return "CENTERLINE";
    case PRO_2D_ARC:
      return "ARC";
    case PRO_2D_CIRCLE:
      return "CIRCLE";
    case PRO_2D_COORD_SYS:
      return "CSYS";
    case PRO_2D_POINT:
      return "POINT";
    default:
      return "UNKNOWN";
  }
}

// The entity's numbers from its record, in the record's order; false for a type none takes.
bool valuesOf(const Pro2dEntdef* record, double* values) {
  // The type field alone decides which record the pointer is cast to, so the caller must pass a
  // complete record of the type it states.
  switch (record->type) {
    case PRO_2D_LINE:
    case PRO_2D_CENTER_LINE: {
      const auto* line = reinterpret_cast<const Pro2dLinedef*>(record);
      const double made[] = {line->end1[0], line->end1[1], line->end2[0], line->end2[1]};
      std::copy(std::begin(made), std::end(made), values);
      return true;
    }
    case PRO_2D_ARC: {
      const auto* arc = reinterpret_cast<const Pro2dArcdef*>(record);
      // The order matters to openEnds, which reads the angles from slots 2 and 3 and the radius
      // from slot 4.
      const double made[] = {arc->center[0], arc->center[1], arc->start_angle, arc->end_angle, arc->radius};
      std::copy(std::begin(made), std::end(made), values);
      // The values are written before the radius is judged, so entityText can still journal a
      // refused arc. A radius that is not a number fails this test too.
      return arc->radius > 0;
    }
    case PRO_2D_CIRCLE: {
      const auto* circle = reinterpret_cast<const Pro2dCircledef*>(record);
      const double made[] = {circle->center[0], circle->center[1], circle->radius};
      std::copy(std::begin(made), std::end(made), values);
      return circle->radius > 0;
    }
    case PRO_2D_COORD_SYS: {
      const auto* csys = reinterpret_cast<const Pro2dCsysdef*>(record);
      values[0] = csys->pos[0];
      values[1] = csys->pos[1];
      return true;
    }
    case PRO_2D_POINT: {
      const auto* point = reinterpret_cast<const Pro2dPointdef*>(record);
      values[0] = point->pnt[0];
      values[1] = point->pnt[1];
      return true;
    }
    default:
      return false;
  }
}

std::string entityText(const Pro2dEntdef* record) {
  // Zeroed because valuesOf writes nothing for an unknown type. A line from (0, 0) to (10, 0)
  // gives "LINE(0 0 10 0)".
  double values[5]{};
  if (!record) return "NULL";
  (void)valuesOf(record, values);
  std::string out = std::string(entityName(record->type)) + "(";
  for (int i = 0; i < valueCount(record->type); ++i) out += (i ? " " : "") + numberText(values[i]);
  return out + ")";
}

// One end point with the id of its entity, so that an open end can be reported by entity and
// position.
struct endS {
  int entity;
  double x, y;
};

// Solves the section: every end of its lines and arcs that are not construction geometry meets
// an end of another within the epsilon (so they form closed chains); circles close themselves;
// centre lines, points and projections are references. Each open end gives one text.
std::vector<std::u16string> openEnds(const sectionS& section) {
  // A triangle of three lines gives six ends that all meet; without one of the lines, two ends
  // stay open and two texts result.
  std::vector<endS> ends;
  bool solid = false;
  for (const sectionEntityS& entity : section.entities) {
    // These add no ends and do not count as something to solve, so a section holding nothing else
    // gets the "no entity" text.
    if (entity.construction || entity.projected) continue;
    const double* v = entity.values;
    if (entity.type == PRO_2D_LINE) {
      ends.push_back({entity.id, v[0], v[1]});
      ends.push_back({entity.id, v[2], v[3]});
    } else if (entity.type == PRO_2D_ARC) {
      // An end is the centre plus the radius times the cosine and sine of its angle, in radians.
      // Centre (0, 0), radius 2 and angles 0 and pi give (2, 0) and about (-2, 0); epsilon absorbs
      // the rounding.
      ends.push_back({entity.id, v[0] + v[4] * std::cos(v[2]), v[1] + v[4] * std::sin(v[2])});
      ends.push_back({entity.id, v[0] + v[4] * std::cos(v[3]), v[1] + v[4] * std::sin(v[3])});
    } else if (entity.type != PRO_2D_CIRCLE) {
      continue;
    }
    // Circles reach this line without adding ends, so a section with a single circle solves
    // without faults.
    solid = true;
  }
  std::vector<std::u16string> texts;
  if (!solid) texts.push_back(u"The section has no entity to solve");
  // Each end is compared with all the others, so the work grows with the square of their number.
  // Only the end itself is left out, not its entity's other end: an arc over a full turn closes on
  // itself.
  for (size_t i = 0; i < ends.size(); ++i) {
    bool met = false;
    for (size_t k = 0; k < ends.size() && !met; ++k)
      met = k != i && std::hypot(ends[i].x - ends[k].x, ends[i].y - ends[k].y) <= section.epsilon;
    if (!met)
      texts.push_back(wide("Open end of entity " + std::to_string(ends[i].entity) + " at (" +
                           numberText(ends[i].x) + ", " + numberText(ends[i].y) + ")"));
  }
  return texts;
}

// A solve, a regeneration or the dimensioning: the error list emptied, then filled with the
// section's faults; -1 when there are any.
ProError solveCall(const char* function, ProSection section, ProWSecerror* p_errors) {
  standinC& standin = standinC::get();
  return standin.call(function, standin.model(section), [&](std::string& outputs) -> ProError {
    proMdlS* model = sectionOf(section);
    // The list's membership is tested before it is dereferenced. On this error the list keeps the
    // texts of the previous solve.
    if (!model || !p_errors || !errorLists().count(*p_errors)) return PRO_TK_BAD_INPUTS;
    (*p_errors)->texts = openEnds(model->section);
    outputs = "-> " + std::to_string((*p_errors)->texts.size());
    // The texts stay in the list after a failure, for ProSecerrorCount and ProSecerrorMsgGet to
    // read.
    return (*p_errors)->texts.empty() ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
  });
}

}  // namespace

std::string numberText(double value) {
  char buffer[32];
  // Gives the shortest digits that read back as the same double, whatever the locale: 0.1 stays
  // "0.1" and 10.0 becomes "10". No terminator is written, so the end pointer bounds the string;
  // the longest such text has 24 characters and fits the buffer.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace proe

using proe::standinC;

ProError ProSection2DAlloc(ProSection* p_section) {
  standinC& standin = standinC::get();
  return standin.call("ProSection2DAlloc", "", [&](std::string& outputs) -> ProError {
    // Tested before anything is made, or the session would hold a section whose handle nobody
    // received.
    if (!p_section) return PRO_TK_BAD_INPUTS;
    auto section = std::make_unique<proMdlS>();
    section->type = PRO_MDL_2DSECTION;
    // The session takes ownership here, and the plain pointer it returns serves as the handle.
    proMdlS* made = standin.add(std::move(section));
    // Named after its session id until it is given a name.
    made->name = u"SECTION_" + proe::wide(std::to_string(made->id));
    *p_section = made;
    outputs = "-> " + standin.text(made->name);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSectionNameSet(ProSection section, const char16_t* name) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProSectionNameSet", standin.model(section) + ", " + standin.text(given),
                      [&](std::string&) -> ProError {
                        proMdlS* model = proe::sectionOf(section);
                        if (!model || given.empty() || given.size() >= std::size(ProName{}))
                          return PRO_TK_BAD_INPUTS;
                        // Names must be unique among sections only. Giving a section the name it
                        // already has succeeds, because the match found is the section itself.
                        const proMdlS* other = standin.find(given, PRO_MDL_2DSECTION);
                        if (other && other != model) return PRO_TK_GENERAL_ERROR;
                        model->name = given;
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProSectionEpsilonSet(ProSection section, double epsilon) {
  standinC& standin = standinC::get();
  return standin.call("ProSectionEpsilonSet", standin.model(section) + ", " + proe::numberText(epsilon),
                      [&](std::string&) -> ProError {
                        proMdlS* model = proe::sectionOf(section);
                        // Written as a negated comparison so that a value that is not a number is
                        // refused along with zero and negatives. With an infinite epsilon, any two
                        // ends would count as meeting.
                        if (!model || !(epsilon > 0) || !std::isfinite(epsilon)) return PRO_TK_BAD_INPUTS;
                        model->section.epsilon = epsilon;
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProSectionEntityAdd(ProSection section, const Pro2dEntdef* entity, int* p_id) {
  standinC& standin = standinC::get();
  return standin.call("ProSectionEntityAdd", standin.model(section) + ", " + proe::entityText(entity),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* model = proe::sectionOf(section);
                        proe::sectionEntityS made;
                        // valuesOf comes last because it dereferences the record; it also refuses
                        // unknown types and radii that are not positive.
                        if (!model || !entity || !p_id || !proe::valuesOf(entity, made.values))
                          return PRO_TK_BAD_INPUTS;
                        // An infinite radius passes the test for being positive, and an infinite
                        // coordinate or angle is not looked at there, so each number is checked
                        // here. Otherwise the end distances in openEnds could become meaningless.
                        for (int i = 0; i < proe::valueCount(entity->type); ++i)
                          if (!std::isfinite(made.values[i])) return PRO_TK_BAD_INPUTS;
                        made.type = entity->type;
                        // Taken only after all checks, so a refused record uses up no id.
                        made.id = model->section.nextId++;
                        *p_id = made.id;
                        outputs = "-> " + std::to_string(made.id);
                        model->section.entities.push_back(made);
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProSectionEntityConstructionSet(ProSection section, int id, ProBoolean construction) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProSectionEntityConstructionSet",
      standin.model(section) + ", " + std::to_string(id) + ", " + std::to_string(construction),
      [&](std::string&) -> ProError {
        proMdlS* model = proe::sectionOf(section);
        proe::sectionEntityS* entity = model ? proe::entityIn(model->section, id) : nullptr;
        // A null entity stands for a bad section as well as an unknown id. Values other than the
        // two ProBoolean constants are refused, not read as true.
        if (!entity || (construction != PRO_B_FALSE && construction != PRO_B_TRUE)) return PRO_TK_BAD_INPUTS;
        entity->construction = construction == PRO_B_TRUE;
        return PRO_TK_NO_ERROR;
      });
}

ProError ProSectionEntityFromProjection(ProSection section, ProSelection reference, int* p_id) {
  standinC& standin = standinC::get();
  return standin.call("ProSectionEntityFromProjection",
                      standin.model(section) + ", " + proe::selectionText(reference),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* model = proe::sectionOf(section);
                        const proe::selectionS* content = proe::selectionOf(reference);
                        if (!model || !content || !p_id || !proe::itemExists(content->item))
                          return PRO_TK_BAD_INPUTS;
                        proe::sectionEntityS made;
                        // No type or numbers are set for a projection. This flag makes openEnds
                        // skip the entity before it looks at either.
                        made.projected = true;
                        made.reference = *content;
                        made.id = model->section.nextId++;
                        *p_id = made.id;
                        outputs = "-> " + std::to_string(made.id);
                        model->section.entities.push_back(made);
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProSectionSolveRigid(ProSection section, ProWSecerror* p_errors) {
  return proe::solveCall("ProSectionSolveRigid", section, p_errors);
}

ProError ProSectionRegenerate(ProSection section, ProWSecerror* p_errors) {
  return proe::solveCall("ProSectionRegenerate", section, p_errors);
}

ProError ProSectionAutodim(ProSection section, ProWSecerror* p_errors) {
  // Runs the same check as the solve and the regeneration, and adds no dimensions to the section.
  return proe::solveCall("ProSectionAutodim", section, p_errors);
}

ProError ProSecerrorAlloc(ProWSecerror* p_errors) {
  return standinC::get().call("ProSecerrorAlloc", "", [&](std::string&) -> ProError {
    if (!p_errors) return PRO_TK_BAD_INPUTS;
    *p_errors = new proSecerrorS;
    // Registering makes the handle usable: the other error list calls refuse one that is not in
    // the set. The caller owns the list until ProSecerrorFree.
    proe::errorLists().insert(*p_errors);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSecerrorFree(ProWSecerror* p_errors) {
  return standinC::get().call("ProSecerrorFree", "", [&](std::string&) -> ProError {
    // The erase both tests and unregisters the handle. A second free through a copied handle finds
    // nothing to erase and is refused before the delete.
    if (!p_errors || !proe::errorLists().erase(*p_errors)) return PRO_TK_BAD_INPUTS;
    delete *p_errors;
    *p_errors = nullptr;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSecerrorCount(ProWSecerror* p_errors, int* p_count) {
  return standinC::get().call("ProSecerrorCount", "", [&](std::string& outputs) -> ProError {
    if (!p_errors || !p_count || !proe::errorLists().count(*p_errors)) return PRO_TK_BAD_INPUTS;
    *p_count = static_cast<int>((*p_errors)->texts.size());
    outputs = "-> " + std::to_string(*p_count);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSecerrorMsgGet(ProWSecerror errors, int index, ProMsg message) {
  return standinC::get().call("ProSecerrorMsgGet", std::to_string(index), [&](std::string&) -> ProError {
    // The handle is checked before its texts are read. Indices start at 0, so a list of two texts
    // accepts 0 and 1, and an empty list accepts none.
    if (!message || !proe::errorLists().count(errors) || index < 0 ||
        index >= static_cast<int>(errors->texts.size()))
      return PRO_TK_BAD_INPUTS;
    return proe::copyOut(errors->texts[static_cast<size_t>(index)], message, std::size(ProMsg{}));
  });
}
