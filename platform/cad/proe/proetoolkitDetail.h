// The toolkit's drawings as the generator programs use them: sheets and their transformation,
// detail symbol definitions with their entities, and symbol instances (TOOLKIT.md, "Drawings and
// detail symbols"). Definitions, entities and instances are kept in the drawing's file.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

typedef ProMdl ProDrawing;

// A detail item of a drawing: its type (PRO_SYMBOL_DEFINITION, PRO_DRAFT_ENTITY,
// PRO_SYMBOL_INSTANCE), its id in the drawing and the drawing.
typedef struct {
  int type;
  int id;
  ProMdl owner;
} ProDtlitem;
typedef ProDtlitem ProDtlsymdef;
typedef ProDtlitem ProDtlentity;
typedef ProDtlitem ProDtlsyminst;
enum { PRO_SYMBOL_DEFINITION = 100, PRO_DRAFT_ENTITY = 101, PRO_SYMBOL_INSTANCE = 102 };

// Data records the caller allocates and frees; the session frees what is left at reset.
typedef struct proDtlsymdefdataS* ProDtlsymdefdata;
typedef struct proDtlsymdefattachS* ProDtlsymdefattach;
typedef struct proDtlentitydataS* ProDtlentitydata;
typedef struct proDtlsyminstdataS* ProDtlsyminstdata;
typedef struct proDtlattachS* ProDtlattach;

typedef int ProDtlsymdefdataHeighttype;
enum { PRODTLSYMDEFHGHTTYPE_FIXED = 0, PRODTLSYMDEFHGHTTYPE_VARIABLE = 1 };
typedef int ProDtlsymdefattachType;
enum { PROSYMDEFATTACHTYPE_FREE = 0 };
typedef int ProDtlattachType;
enum { PRO_DTLATTACHTYPE_FREE = 0 };
typedef void* ProView;

// Curves are the toolkit's ProCurvedata (a line or an arc, proetoolkit.h).
// A colour: method 1 takes the colour index value.
typedef struct {
  int method;
  int value;
} ProColor;

// Sheets: their count, and the transformation of sheet number 0 to count − 1 with the sheet's size
// name. A model that is no drawing -2; a sheet number outside -2.
ProError ProDrawingSheetsCount(ProDrawing drawing, int* p_count);
ProError ProDrawingSheetTrfGet(ProDrawing drawing, int sheet, ProName size, ProMatrix matrix);

// The definitions of the drawing, a ProArray the caller frees (empty when there are none).
ProError ProDrawingDtlsymdefsCollect(ProDrawing drawing, ProDtlsymdef** p_symdefs);
// Definition data: allocated empty (path "", variable height, no attachment), set, freed.
ProError ProDtlsymdefdataAlloc(ProDrawing drawing, ProDtlsymdefdata* p_data);
ProError ProDtlsymdefdataFree(ProDtlsymdefdata data);
ProError ProDtlsymdefdataHeighttypeSet(ProDtlsymdefdata data, ProDtlsymdefdataHeighttype type);
// The path: 1 to 31 characters.
ProError ProDtlsymdefdataPathSet(ProDtlsymdefdata data, const char16_t* path);
ProError ProDtlsymdefdataPathGet(ProDtlsymdefdata data, ProPath path);
ProError ProDtlsymdefattachAlloc(ProDtlsymdefattachType type, int entity, double parameter,
                                 const ProPoint3d location, ProDtlsymdefattach* p_attach);
ProError ProDtlsymdefattachFree(ProDtlsymdefattach attach);
ProError ProDtlsymdefdataAttachAdd(ProDtlsymdefdata data, ProDtlsymdefattach attach);
// A definition of the data in the drawing: no path -2, a path another definition has (any case) -1.
ProError ProDtlsymdefCreate(ProDrawing drawing, ProDtlsymdefdata data, ProDtlsymdef* p_symdef);
// A copy of the definition's data (path, height type, attachments) the caller frees.
ProError ProDtlsymdefDataGet(const ProDtlsymdef* symdef, ProDtlsymdefdata* p_data);

// Curves.
ProError ProCurvedataAlloc(ProCurvedata** p_curve);
ProError ProCurvedataFree(ProCurvedata* curve);
ProError ProLinedataInit(const ProPoint3d end1, const ProPoint3d end2, ProCurvedata* curve);
ProError ProArcdataInit(const ProVector vector1, const ProVector vector2, const ProPoint3d origin,
                        double start, double end, double radius, ProCurvedata* curve);

// Entity data: a curve (copied), a font name and a colour; the entity made in a definition of the
// drawing (symdef) or on the drawing (symdef null). Data without a curve -2.
ProError ProDtlentitydataAlloc(ProDrawing drawing, ProDtlentitydata* p_data);
ProError ProDtlentitydataFree(ProDtlentitydata data);
ProError ProDtlentitydataCurveSet(ProDtlentitydata data, const ProCurvedata* curve);
ProError ProDtlentitydataFontSet(ProDtlentitydata data, const char16_t* font);
ProError ProDtlentitydataColorSet(ProDtlentitydata data, const ProColor* color);
ProError ProDtlentityCreate(ProDrawing drawing, const ProDtlsymdef* symdef, ProDtlentitydata data,
                            ProDtlentity* p_entity);

// Instances: data of a definition, an attachment type and an attachment at a position; the
// instance made in the drawing (without a definition -2), then shown.
ProError ProDtlsyminstdataAlloc(ProDrawing drawing, ProDtlsyminstdata* p_data);
ProError ProDtlsyminstdataFree(ProDtlsyminstdata data);
ProError ProDtlsyminstdataDefSet(ProDtlsyminstdata data, const ProDtlsymdef* symdef);
ProError ProDtlsyminstdataAttachtypeSet(ProDtlsyminstdata data, ProDtlattachType type);
ProError ProDtlattachAlloc(ProDtlattachType type, ProView view, const ProPoint3d position,
                           ProSelection selection, ProDtlattach* p_attach);
ProError ProDtlattachFree(ProDtlattach attach);
ProError ProDtlsyminstdataAttachmentSet(ProDtlsyminstdata data, ProDtlattach attach);
ProError ProDtlsyminstCreate(ProDrawing drawing, ProDtlsyminstdata data, ProDtlsyminst* p_inst);
ProError ProDtlsyminstShow(const ProDtlsyminst* inst);
}
