// The dimensions, notes and surfaces of solids (TOOLKIT.md, "Dimensions, notes and surfaces"):
// dimensions are the geometry items of types 10 and 11 a model file gives its features; a note is
// an item of its solid with its text lines and, once placed, its attachment, kept in the model's
// file. Included by proetoolkit.h.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// Item types of dimensions, reference dimensions and notes.
enum { PRO_DIMENSION = 10, PRO_REF_DIMENSION = 11, PRO_NOTE = 28 };
typedef ProModelitem ProDimension;
typedef ProModelitem ProNote;

typedef ProError (*ProDimensionVisitAction)(ProDimension* dimension, ProError status, ProAppData data);
typedef ProError (*ProDimensionFilterAction)(ProDimension* dimension, ProAppData data);
// The solid's dimensions (with refs also its reference dimensions) in feature order, each
// feature's in item order, as the other visits visit.
ProError ProSolidDimensionVisit(ProSolid solid, ProBoolean refs, ProDimensionVisitAction action,
                                ProDimensionFilterAction filter, ProAppData data);
// The feature's dimensions in item order (a coordinate system made in session: its three angles,
// then its three offsets), as the other visits visit.
ProError ProFeatureDimensionVisit(const ProFeature* feature, ProDimensionVisitAction action,
                                  ProDimensionFilterAction filter, ProAppData data);

typedef ProError (*ProSurfaceVisitAction)(ProSurface surface, ProError status, ProAppData data);
typedef ProError (*ProSurfaceFilterAction)(ProSurface surface, ProAppData data);
// The faces of a part's body (its active features but datums, holes and components) in feature
// order, as the other visits visit.
ProError ProSolidSurfaceVisit(ProSolid solid, ProSurfaceVisitAction action, ProSurfaceFilterAction filter,
                              ProAppData data);

// Notes. An attachment is the toolkit's handle, freed by ProNoteAttachRelease: the selections the
// note points at, each with its attachment type and the point and parameters it carries, and the
// free position of the text (in coordinates relative to the part's outline).
typedef struct proNoteAttachS* ProNoteAttach;
typedef int ProNoteAttachAttr;
enum { PRO_NOTE_ATT_NONE = 0 };
typedef int ProDrawMode;
enum { PRO_DRAW_SET_MODE = 0 };
// A note of the solid with the text lines (a ProArray of ProLine, at least one): owner the solid's
// own item.
ProError ProNoteCreate(ProMdl model, const ProModelitem* owner, ProLine* lines, ProNote* p_note);
ProError ProNoteAttachAlloc(ProNoteAttach* p_attach);
// Appends the selection (a copy, with its point and parameters) and its attachment type.
ProError ProNoteAttachAddend(ProNoteAttach attach, ProSelection selection, ProNoteAttachAttr type);
ProError ProNoteAttachFreeSet(ProNoteAttach attach, double x, double y, double z);
// The note takes a copy of the attachment (at least one selection).
ProError ProNotePlacementSet(const ProNote* note, ProNoteAttach attach);
// Shows the note (kept with it).
ProError ProNoteDisplay(const ProNote* note, ProDrawMode mode);
// Frees the attachment and nulls the handle.
ProError ProNoteAttachRelease(ProNoteAttach* p_attach);
// The note's text lines, a ProArray of ProLine the caller frees.
ProError ProNoteTextGet(const ProNote* note, ProLine** p_lines);
}
