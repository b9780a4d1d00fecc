// Two-dimensional sections: entities added, solved, regenerated and their errors read
// (TOOLKIT.md, "Sections"). Included by proetoolkit.h.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// A section is a model of type 11 in session (found by ProMdlInit with its name).
typedef ProMdl ProSection;

// Entity records, passed as Pro2dEntdef*: the type picks the record.
enum {
  PRO_2D_POINT = 1,
  PRO_2D_LINE = 2,
  PRO_2D_CENTER_LINE = 3,
  PRO_2D_ARC = 4,
  PRO_2D_CIRCLE = 5,
  PRO_2D_COORD_SYS = 6,
};
typedef double Pro2dPnt[2];
typedef struct {
  int type;
} Pro2dEntdef;
// A point, a reference that takes no part in a solve.
typedef struct {
  int type;
  Pro2dPnt pnt;
} Pro2dPointdef;
// A line or a centre line from end1 to end2.
typedef struct {
  int type;
  Pro2dPnt end1;
  Pro2dPnt end2;
} Pro2dLinedef;
typedef Pro2dLinedef Pro2dClinedef;
// An arc about center from start_angle to end_angle (radians, counter-clockwise).
typedef struct {
  int type;
  Pro2dPnt center;
  double start_angle;
  double end_angle;
  double radius;
} Pro2dArcdef;
typedef struct {
  int type;
  Pro2dPnt center;
  double radius;
} Pro2dCircledef;
typedef struct {
  int type;
  Pro2dPnt pos;
} Pro2dCsysdef;

// The error list a solve fills: one text per fault.
typedef struct proSecerrorS* ProWSecerror;
typedef char16_t ProMsg[81];

ProError ProSection2DAlloc(ProSection* p_section);
ProError ProSectionNameSet(ProSection section, const char16_t* name);
ProError ProSectionEpsilonSet(ProSection section, double epsilon);
ProError ProSectionEntityAdd(ProSection section, const Pro2dEntdef* entity, int* p_id);
ProError ProSectionEntityConstructionSet(ProSection section, int id, ProBoolean construction);
// A reference entity: the selection's item projected into the section.
ProError ProSectionEntityFromProjection(ProSection section, ProSelection reference, int* p_id);
ProError ProSectionSolveRigid(ProSection section, ProWSecerror* p_errors);
ProError ProSectionRegenerate(ProSection section, ProWSecerror* p_errors);
ProError ProSectionAutodim(ProSection section, ProWSecerror* p_errors);
ProError ProSecerrorAlloc(ProWSecerror* p_errors);
ProError ProSecerrorFree(ProWSecerror* p_errors);
ProError ProSecerrorCount(ProWSecerror* p_errors, int* p_count);
ProError ProSecerrorMsgGet(ProWSecerror errors, int index, ProMsg message);
}
