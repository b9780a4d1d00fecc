// What the stand-in keeps of configuration options, default layers, layers and external data,
// and their fields in model files and the session state (proeModelData.cpp; TOOLKIT.md, "Options,
// layers and external data"). Internal to the library proetoolkit.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/proe/proetoolkitData.h"

namespace proe {

struct layerItemS {
  int type = 0;
  int id = 0;
  bool operator==(const layerItemS&) const = default;
};
struct layerS {
  std::u16string name;
  std::vector<layerItemS> items;
  bool operator==(const layerS&) const = default;
};
struct extSlotS {
  std::u16string name;
  ProExtdataType type = PRO_STREAM_TYPE;
  std::vector<unsigned char> data;
  bool operator==(const extSlotS&) const = default;
};
struct extClassS {
  std::u16string name;
  std::vector<extSlotS> slots;
  bool operator==(const extClassS&) const = default;
};

// A model's layers and external data, in their order.
struct modelDataS {
  std::vector<layerS> layers;
  std::vector<extClassS> classes;
  bool operator==(const modelDataS&) const = default;
};

// The session's configuration options (in the order they were first set) and default layers.
struct sessionSettingsS {
  std::vector<std::pair<std::u16string, std::u16string>> options;
  std::map<int, std::u16string> defaultLayers;
  bool operator==(const sessionSettingsS&) const = default;
};

// The fields of a model element after its common ones, each optional, in this order:
//   LAYERS( LAYER( NAME("DATUMS") ITEM( TYPE(3) ID(12) ) ... ) ... )
//   EXTDATA( CLASS( NAME("QUIL") SLOT( NAME("GENERAL") TYPE(4) DATA("3c3e00") ) ... ) ... )
// DATA holds the bytes as pairs of hexadecimal digits. The reader starts at field and leaves it
// at the first field that is neither; false with a message naming the element.
bool readModelData(IMetaTreeApi& store, metaTreePtrT& field, modelDataS& data, std::string& error);
// Appends the fields that hold anything as the element's last children.
bool writeModelData(IMetaTreeApi& store, metaTreePtrT element, const modelDataS& data);

// The session state's fields after DIRECTORY, each optional:
//   OPTIONS( OPTION( NAME("a") VALUE("1") ) ... )  DEFAULTLAYERS( DEFAULTLAYER( TYPE(0) NAME("L") ) ... )
bool readSessionSettings(IMetaTreeApi& store, metaTreePtrT& field, sessionSettingsS& settings,
                         std::string& error);
bool writeSessionSettings(IMetaTreeApi& store, metaTreePtrT element, const sessionSettingsS& settings);

}  // namespace proe
