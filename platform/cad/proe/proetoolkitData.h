// The toolkit's calls on the session's configuration options and default layers, on the layers of
// models and on their external data, answered by the stand-in session (TOOLKIT.md, "Options,
// layers and external data"). Options and default layers belong to the session; layers and
// external data to a model, whose file keeps them. Statuses and outputs as in proetoolkit.h.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// Configuration options by name (at most 31 characters, any case). An option that was never set
// answers PRO_TK_NOT_EXIST; a value has at most 80 characters.
ProError ProConfigoptGet(const char16_t* option, ProLine value);
ProError ProConfigoptSet(const char16_t* option, const char16_t* value);
// Every value of the option in the order given (the control's addOptionValue gives an option
// further values; ProConfigoptSet leaves it one): a ProArray the caller frees. Never set -23.
ProError ProConfigoptArrayGet(const char16_t* option, ProPath** p_values);

// Default layers by type (from 0). A type whose default layer was never set answers
// PRO_TK_E_NOT_FOUND; a set type keeps its name, also an empty one.
typedef int ProDefLayerType;
ProError ProLayerDefLayerGet(ProDefLayerType type, ProName name);
ProError ProLayerDefLayerSet(ProDefLayerType type, const char16_t* name);

// A model's layers: a layer is an item record of type PRO_LAYER (the stand-in's own value) whose
// id counts the model's layers from 1; a layer item is the record (item type, id, owner) of an
// item of the layer's model.
enum { PRO_LAYER = 92 };
typedef ProModelitem ProLayer;
typedef ProModelitem ProLayerItem;
typedef int ProLayerType;
// The layer of that name (any case); none PRO_TK_E_NOT_FOUND.
ProError ProMdlLayerGet(ProMdl model, const char16_t* name, ProLayer* p_layer);
ProError ProLayerItemInit(ProLayerType type, int id, ProMdl owner, ProLayerItem* p_item);
// Adds the item to the layer; an item the layer holds already stays there once.
ProError ProLayerItemAdd(ProLayer* layer, ProLayerItem* item);
// Keeps the display status of the model's layers with the model.
ProError ProLayerDisplaystatusSave(ProMdl model);

// External data: classes of a model, named (at most 31 characters, exact case), holding named
// slots of data; kept in the model's file. The records are the caller's; a slot is addressed by
// its class record and its name (KEY_BY_NAME).
enum { KEY_BY_NAME = 4098 };
typedef int ProExtdataType;
enum { PRO_STREAM_TYPE = 4 };
typedef struct {
  ProMdl p_model;
  ProName class_name;
} ProExtdataClass;
typedef struct {
  ProExtdataClass p_class;
  ProName slot_name;
  int slot_id;  // from 1 within the class
} ProExtdataSlot;
ProError ProExtdataInit(ProMdl model);
ProError ProExtdataLoadAll(ProMdl model);
// A class that exists already answers PRO_TK_BAD_INPUTS, the record unfilled.
ProError ProExtdataClassRegister(ProMdl model, const char16_t* class_name, ProExtdataClass* p_class);
// A slot that exists already answers PRO_TK_BAD_INPUTS; a class not registered PRO_TK_E_NOT_FOUND.
ProError ProExtdataSlotCreate(ProExtdataClass* p_class, const char16_t* slot_name, ProExtdataSlot* p_slot);
// Replaces the slot's data with size bytes (0 allowed) of the type (PRO_STREAM_TYPE only).
ProError ProExtdataSlotWrite(ProExtdataSlot* slot, int key_by_flag, ProExtdataType data_type, int data_size,
                             const void* data);
// The slot's type, size and a copy of its data that the caller frees with ProExtdataFree; a class
// or slot that does not exist PRO_TK_E_NOT_FOUND.
ProError ProExtdataSlotRead(ProExtdataSlot* slot, int key_by_flag, ProExtdataType* p_data_type,
                            int* p_data_size, void** p_data);
ProError ProExtdataFree(void** p_data);
}
