// The dimensions, notes and surfaces of solids (TOOLKIT.md, "Dimensions, notes and surfaces"):
// the dimension and surface visits over the items model files give, and notes with their
// attachments, kept with the solid and in its file.
#include <cmath>
#include <set>

#include "cad/proe/proeStandin.h"

// A note attachment handed out and not yet released.
struct proNoteAttachS {
  // Each pair is a copied selection and its attachment type, in the order they were added.
  std::vector<std::pair<proe::selectionS, int>> attachments;
  // Starts at the origin, so a placement without a call to ProNoteAttachFreeSet puts the note's
  // free point at 0, 0, 0.
  double free[3]{};
};

namespace proe {

namespace {

// The register of handles that may be dereferenced. Alloc inserts, Release erases, and the
// functions in between look a handle up here before touching it, so a stale or foreign pointer is
// refused without being read.
std::set<proNoteAttachS*>& liveAttachments() {
  static std::set<proNoteAttachS*> live;
  return live;
}

// The common gate for model handles in these functions: null for a handle that is not live and
// also for a live model that is neither part nor assembly, such as a drawing.
proMdlS* liveSolid(ProMdl handle) {
  proMdlS* model = standinC::get().live(handle);
  return model && (model->type == PRO_MDL_PART || model->type == PRO_MDL_ASSEMBLY) ? model : nullptr;
}

// The note a record names, and its model.
noteS* noteOf(const ProNote* record, proMdlS** model = nullptr) {
  // The record is only an id and an owner handle, so it is resolved anew on each call. The pointer
  // returned points into the notes vector and must not be kept across a ProNoteCreate, which may
  // move the notes.
  proMdlS* owner = record && record->type == PRO_NOTE ? liveSolid(record->owner) : nullptr;
  if (model) *model = owner;
  if (!owner) return nullptr;
  for (noteS& note : owner->solid.notes)
    if (note.id == record->id) return &note;
  return nullptr;
}

// Visits items the way the feature visits do: a filter's -7 skips, another non-zero answer of the
// filter or the action ends the visit with it.
template <class Item, class Filter, class Action>
ProError visitAll(std::vector<Item>& items, Filter filter, Action action, ProAppData data) {
  // An empty list, or one where the filter skips everything, ends in PRO_TK_NO_ERROR. The action's
  // status argument is the filter's answer, which at that point can only be PRO_TK_NO_ERROR.
  for (Item& item : items) {
    const ProError kept = filter(item, data);
    if (kept == PRO_TK_CONTINUE) continue;
    if (kept != PRO_TK_NO_ERROR) return kept;
    if (const ProError status = action(item, kept, data)) return status;
  }
  return PRO_TK_NO_ERROR;
}

// Puts spaces between the values, not before the first: 1, 2 and 3 come out in the form (1 2 3).
std::string pointText(const double* p, int count) {
  std::string out = "(";
  for (int i = 0; i < count; ++i) out += (i ? " " : "") + numberText(p[i]);
  return out + ")";
}

}  // namespace

// Expects a fresh note, because lines and attachments are appended to what it holds. The fields
// are taken strictly in the order writeNote produces: ID, TEXT, any number of ATTACH, FREE,
// DISPLAYED. On false the note may be partly filled.
bool readNote(IMetaTreeApi& store, metaTreePtrT node, noteS& note,
              const std::function<bool(metaTreePtrT, selectionS&)>& selection, std::string& error) {
  const auto fail = [&](const std::string& what) { return (error = what), false; };
  const auto isKey = [&](metaTreePtrT at, const char* key) { return at && keyOf(store, at) == key; };
  metaTreePtrT field = firstOf(store, node);
  std::vector<double> n;
  // Numbers arrive as doubles, so a whole value is checked explicitly: 2.5 is refused, and so are
  // 0 and negative ids.
  if (!isKey(field, "ID") || !numbersOf(store, field, 1, n) || n[0] != std::floor(n[0]) || n[0] < 1)
    return fail("NOTE: ID holds one id");
  note.id = static_cast<int>(n[0]);
  field = nextOf(store, field);
  // At least one line is required, matching ProNoteCreate, which refuses an empty text.
  if (!isKey(field, "TEXT") || !firstOf(store, field)) return fail("NOTE: TEXT holds its lines");
  for (metaTreePtrT line = firstOf(store, field); line; line = nextOf(store, line)) {
    int32_t yes = 0;
    std::string value;
    // The length is taken after conversion to wide characters, not in UTF-8 bytes. Using >= leaves
    // one place in ProLine for the terminator, so ProNoteTextGet can hand the line out whole.
    if (store.isString(line, &yes) != 0 || !yes || store.getStringText(line, &value) != 0 ||
        wide(value).size() >= std::size(ProLine{}))
      return fail("NOTE: TEXT holds lines of at most 80 characters");
    note.lines.push_back(wide(value));
  }
  for (field = nextOf(store, field); isKey(field, "ATTACH"); field = nextOf(store, field)) {
    metaTreePtrT part = firstOf(store, field);
    std::pair<selectionS, int> made;
    // The callback knows how to read a selection. If it left a message, that more exact one is
    // kept; the general text is used only when error is empty.
    if (!isKey(part, "SELECTION") || !selection(part, made.first))
      return error.empty() ? fail("NOTE: ATTACH holds a SELECTION") : false;
    part = nextOf(store, part);
    if (!isKey(part, "TYPE") || !numbersOf(store, part, 1, n) || n[0] != std::floor(n[0]))
      return fail("NOTE: ATTACH holds a SELECTION and its TYPE");
    made.second = static_cast<int>(n[0]);
    part = nextOf(store, part);
    if (isKey(part, "POINT")) {
      if (!numbersOf(store, part, 3, n)) return fail("NOTE: POINT holds three numbers");
      // The point and the UV pair are stored beside SELECTION rather than in it, so they are set
      // on the selection here, after the callback has filled it. Each is optional and its flag
      // records whether it was there.
      made.first.hasPoint = true;
      std::copy(n.begin(), n.end(), made.first.point);
      part = nextOf(store, part);
    }
    if (isKey(part, "UV")) {
      if (!numbersOf(store, part, 2, n)) return fail("NOTE: UV holds two numbers");
      made.first.hasUv = true;
      std::copy(n.begin(), n.end(), made.first.uv);
      part = nextOf(store, part);
    }
    // Also catches known parts in the wrong order: a POINT after UV is still unread here and is
    // refused.
    if (part) return fail("NOTE: unknown element in ATTACH " + keyOf(store, part));
    note.attachments.push_back(std::move(made));
  }
  // FREE is mandatory once there is an attachment. Without attachments it is not consumed, so a
  // stray FREE ends in the unknown element error below.
  if (!note.attachments.empty()) {
    if (!isKey(field, "FREE") || !numbersOf(store, field, 3, n))
      return fail("NOTE: FREE holds three numbers");
    note.placed = true;
    std::copy(n.begin(), n.end(), note.free);
    field = nextOf(store, field);
  }
  // A DISPLAYED that has content does not count as the flag; it stays in field and is refused by
  // the next check.
  note.displayed = isKey(field, "DISPLAYED") && !firstOf(store, field);
  if (note.displayed) field = nextOf(store, field);
  if (field) return fail("NOTE: unknown element " + keyOf(store, field));
  return true;
}

// The counterpart of readNote, so the order of the fields must stay the same in both. The caller
// supplies the writing of a selection, as it supplies the reading.
bool writeNote(IMetaTreeApi& store, metaTreePtrT element, const noteS& note,
               const std::function<void(metaTreePtrT, const selectionS&)>& selection) {
  metaTreePtrT made = nullptr, field = nullptr, value = nullptr;
  bool good = store.createChild(element, "NOTE", -1, &made) == 0;
  // Leaves the new child in field, where the following values are appended. It tests good first,
  // so nothing is created after a recorded failure.
  const auto add = [&](metaTreePtrT parent, const char* key) {
    return good && store.createChild(parent, key, -1, &field) == 0;
  };
  const auto numbers = [&](const double* p, int count) {
    for (int i = 0; good && i < count; ++i)
      good = store.newDoubleNode(p[i], &value) == 0 && store.appendChild(value, field) == 0;
  };
  good = add(made, "ID") && store.newIntNode(note.id, &value) == 0 && store.appendChild(value, field) == 0;
  good = add(made, "TEXT");
  for (const std::u16string& line : note.lines)
    good = good && store.newStringNode(utf8(line), &value) == 0 && store.appendChild(value, field) == 0;
  for (const auto& attachment : note.attachments) {
    if (!add(made, "ATTACH")) break;
    // Kept separately because the next add overwrites field, while TYPE, POINT and UV must all
    // become children of this ATTACH.
    const metaTreePtrT attach = field;
    // Runs before TYPE is added because the reader expects SELECTION as the first child.
    selection(attach, attachment.first);
    good = add(attach, "TYPE") && store.newIntNode(attachment.second, &value) == 0 &&
           store.appendChild(value, field) == 0;
    if (attachment.first.hasPoint && add(attach, "POINT")) numbers(attachment.first.point, 3);
    if (attachment.first.hasUv && add(attach, "UV")) numbers(attachment.first.uv, 2);
  }
  if (note.placed && add(made, "FREE")) numbers(note.free, 3);
  if (note.displayed) good = add(made, "DISPLAYED");
  return good;
}

}  // namespace proe

using proe::standinC;

ProError ProSolidDimensionVisit(ProSolid solid, ProBoolean refs, ProDimensionVisitAction action,
                                ProDimensionFilterAction filter, ProAppData data) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProSolidDimensionVisit", standin.model(solid) + ", " + std::to_string(refs),
      [&](std::string& outputs) -> ProError {
        // Checked inside the call, before any item is gathered; a missing action is an error,
        // whereas a missing filter accepts everything.
        proMdlS* model = proe::liveSolid(solid);
        if (!model || !action) return PRO_TK_BAD_INPUTS;
        // The records are gathered into a local list first, so the loop over the callbacks does
        // not walk the model's own vectors and an action may change the features without upsetting
        // it.
        std::vector<ProDimension> items;
        for (const proe::featureS& feature : model->solid.features)
          for (const proe::geomitemS& item : feature.geometry)
            if (item.type == PRO_DIMENSION || (refs && item.type == PRO_REF_DIMENSION))
              items.push_back({item.type, item.id, solid});
        // Counts the candidates before filtering: with five dimensions of which the filter skips
        // two, this still says 5.
        outputs = "-> " + std::to_string(items.size());
        return proe::visitAll(
            items,
            [&](ProDimension& item, ProAppData d) { return filter ? filter(&item, d) : PRO_TK_NO_ERROR; },
            [&](ProDimension& item, ProError status, ProAppData d) { return action(&item, status, d); },
            data);
      });
}

ProError ProSolidSurfaceVisit(ProSolid solid, ProSurfaceVisitAction action, ProSurfaceFilterAction filter,
                              ProAppData data) {
  standinC& standin = standinC::get();
  return standin.call("ProSolidSurfaceVisit", standin.model(solid), [&](std::string& outputs) -> ProError {
    proMdlS* model = proe::liveSolid(solid);
    // Narrower than the dimension visit: an assembly passes liveSolid but is refused here.
    if (!model || model->type != PRO_MDL_PART || !action) return PRO_TK_BAD_INPUTS;
    std::vector<ProSurface> faces;
    for (const proe::featureS& feature : model->solid.features) {
      // Only features that bodyFeature accepts contribute faces, and within them only items whose
      // shape really is a surface.
      if (!proe::bodyFeature(feature)) continue;
      for (const proe::geomitemS& item : feature.geometry)
        if (item.type == PRO_SURFACE && item.shape.kind == proe::shapeS::surfaceItem)
          faces.push_back(proe::geomHandleOf(*model, PRO_SURFACE, item.id));
    }
    outputs = "-> " + std::to_string(faces.size());
    // Here the callbacks take the handle itself, while the dimension visit passes a pointer to its
    // record.
    return proe::visitAll(
        faces, [&](ProSurface face, ProAppData d) { return filter ? filter(face, d) : PRO_TK_NO_ERROR; },
        [&](ProSurface face, ProError status, ProAppData d) { return action(face, status, d); }, data);
  });
}

ProError ProNoteCreate(ProMdl model, const ProModelitem* owner, ProLine* lines, ProNote* p_note) {
  standinC& standin = standinC::get();
  // A null array counts as zero lines, which the check inside the call then refuses.
  const int count = lines ? proe::arraySize(lines) : 0;
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? ", " : "") + standin.text(proe::wideArgument(lines[i]));
  return standin.call(
      "ProNoteCreate", standin.model(model) + ", " + standin.item(owner) + ", [" + text + "]",
      [&](std::string& outputs) -> ProError {
        proMdlS* solid = proe::liveSolid(model);
        // The owner must be the model itself: its handle and its type both have to match, so a
        // note cannot be hung on a feature or on another model.
        if (!solid || !owner || owner->owner != model || owner->type != solid->type || count < 1 || !p_note)
          return PRO_TK_BAD_INPUTS;
        proe::noteS note;
        // Takes the id from the solid's own counter, and only after the checks, so a refused call
        // uses up no id.
        note.id = solid->solid.nextId++;
        for (int i = 0; i < count; ++i) note.lines.push_back(proe::wideArgument(lines[i]));
        // The note is moved from here, so the id handed out is read from the stored note.
        solid->solid.notes.push_back(std::move(note));
        *p_note = {PRO_NOTE, solid->solid.notes.back().id, model};
        outputs = "-> " + standin.item(p_note);
        return PRO_TK_NO_ERROR;
      });
}

// The caller owns the new attachment until ProNoteAttachRelease. The usual order is Alloc, Addend
// at least once, FreeSet if wanted, PlacementSet, Release.
ProError ProNoteAttachAlloc(ProNoteAttach* p_attach) {
  return standinC::get().call("ProNoteAttachAlloc", "", [&](std::string&) -> ProError {
    if (!p_attach) return PRO_TK_BAD_INPUTS;
    *p_attach = new proNoteAttachS;
    proe::liveAttachments().insert(*p_attach);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProNoteAttachAddend(ProNoteAttach attach, ProSelection selection, ProNoteAttachAttr type) {
  return standinC::get().call("ProNoteAttachAddend",
                              proe::selectionText(selection) + ", " + std::to_string(type),
                              [&](std::string&) -> ProError {
                                const proe::selectionS* content = proe::selectionOf(selection);
                                // The handle is looked up before attach is dereferenced below;
                                // that order must stay.
                                if (!proe::liveAttachments().count(attach) || !content)
                                  return PRO_TK_BAD_INPUTS;
                                // Stores a copy of the selection's content, not the handle.
                                // Repeated calls add further attachments, and duplicates are not
                                // filtered out.
                                attach->attachments.emplace_back(*content, type);
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProNoteAttachFreeSet(ProNoteAttach attach, double x, double y, double z) {
  const double at[3] = {x, y, z};
  return standinC::get().call("ProNoteAttachFreeSet", proe::pointText(at, 3), [&](std::string&) -> ProError {
    // Infinities and NaN are refused before anything is stored, so a failed call leaves the
    // earlier point as it was.
    if (!proe::liveAttachments().count(attach) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
      return PRO_TK_BAD_INPUTS;
    std::copy(at, at + 3, attach->free);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProNotePlacementSet(const ProNote* note, ProNoteAttach attach) {
  standinC& standin = standinC::get();
  return standin.call("ProNotePlacementSet", standin.item(note), [&](std::string&) -> ProError {
    proe::noteS* found = proe::noteOf(note);
    // An attachment without any selection is refused. This keeps the rule that a placed note has
    // at least one attachment, on which readNote depends when it decides whether FREE belongs
    // there.
    if (!found || !proe::liveAttachments().count(attach) || attach->attachments.empty())
      return PRO_TK_BAD_INPUTS;
    // Replaces the earlier placement instead of adding to it. Because the content is copied, the
    // caller may release or reuse the attachment afterwards without changing the note.
    found->attachments = attach->attachments;
    std::copy(attach->free, attach->free + 3, found->free);
    found->placed = true;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProNoteDisplay(const ProNote* note, ProDrawMode mode) {
  standinC& standin = standinC::get();
  return standin.call("ProNoteDisplay", standin.item(note) + ", " + std::to_string(mode),
                      [&](std::string&) -> ProError {
                        proe::noteS* found = proe::noteOf(note);
                        if (!found) return PRO_TK_BAD_INPUTS;
                        // Only sets the flag that writeNote saves as DISPLAYED. The mode appears
                        // in the call's argument text but does not affect the note, and a note
                        // without a placement is accepted too.
                        found->displayed = true;
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProNoteAttachRelease(ProNoteAttach* p_attach) {
  return standinC::get().call("ProNoteAttachRelease", "", [&](std::string&) -> ProError {
    // Erasing is test and removal in one: a second release through a copied handle finds nothing
    // and is refused, so the object is deleted once. Notes already placed keep their own copies.
    if (!p_attach || !proe::liveAttachments().erase(*p_attach)) return PRO_TK_BAD_INPUTS;
    delete *p_attach;
    *p_attach = nullptr;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProNoteTextGet(const ProNote* note, ProLine** p_lines) {
  standinC& standin = standinC::get();
  return standin.call("ProNoteTextGet", standin.item(note), [&](std::string& outputs) -> ProError {
    proe::noteS* found = proe::noteOf(note);
    if (!found || !p_lines) return PRO_TK_BAD_INPUTS;
    ProArray array = nullptr;
    // The array is allocated at full size and then filled by index. On failure the status is
    // passed on and the caller's pointer stays untouched.
    const ProError status =
        proe::arrayAlloc(static_cast<int>(found->lines.size()), sizeof(ProLine), 1, &array);
    if (status != PRO_TK_NO_ERROR) return status;
    ProLine* lines = static_cast<ProLine*>(array);
    for (size_t i = 0; i < found->lines.size(); ++i)
      proe::copyOut(found->lines[i], lines[i], std::size(ProLine{}));
    *p_lines = lines;
    outputs = "-> " + std::to_string(found->lines.size());
    return PRO_TK_NO_ERROR;
  });
}
