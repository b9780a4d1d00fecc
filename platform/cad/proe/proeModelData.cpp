// Configuration options, default layers, the layers of models and their external data: the
// toolkit's calls on them, and their fields in model files and the session state.
#include "cad/proe/proeModelData.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "cad/automation/autoValue.h"
#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

// Names of options, layers, classes and slots fit a ProName; option values a ProLine.
bool fitsName(std::u16string_view name) { return !name.empty() && name.size() < std::size(ProName{}); }
// Unlike a name, a value may be empty. The strict comparison leaves room for the terminator in a
// ProLine.
bool fitsLine(std::u16string_view value) { return value.size() < std::size(ProLine{}); }

// Checks shared by the readers below. Each one returns true, or reports the place and the reason
// through fail and returns false, so readers can chain them with || and leave at the first
// failure.
struct fieldReaderS : cadauto::autoTreeReaderS {
  // field is the element name, else the element is missing.
  bool is(metaTreePtrT field, const char* name, const std::string& where) const {
    // A null field is reported as missing too, so readers can pass in the result of first or next
    // without testing it.
    return field && key(field) == name ? true : fail(where, std::string(name) + " is missing");
  }
  // Exactly one child is allowed, and out is written only when it is a text. Length is not checked
  // here; that is left to name and to the readers of options and default layers.
  bool text(metaTreePtrT field, const std::string& where, std::u16string& out) const {
    const metaTreePtrT value = first(field);
    int32_t yes = 0;
    std::string read;
    if (!value || next(value) || store.isString(value, &yes) != 0 || !yes ||
        store.getStringText(value, &read) != 0)
      return fail(where, key(field) + " holds one text");
    out = wide(read);
    return true;
  }
  // Accepts integer nodes only, so a value stored as a real number is refused even when it is
  // whole.
  bool integer(metaTreePtrT field, const std::string& where, int& out) const {
    const metaTreePtrT value = first(field);
    int32_t nodeClass = -1;
    double number = 0;
    // getNumber delivers a double, so the range is tested before the cast; converting a double
    // outside the range of int is undefined.
    if (!value || next(value) || store.getNodeClass(value, &nodeClass) != 0 || nodeClass != metaNodeInteger ||
        store.getNumber(value, &number) != 0 || number < INT_MIN || number > INT_MAX)
      return fail(where, key(field) + " holds one integer");
    out = static_cast<int>(number);
    return true;
  }
  // A name field that fits a ProName.
  bool name(metaTreePtrT field, const std::string& where, std::u16string& out) const {
    if (!is(field, "NAME", where) || !text(field, where, out)) return false;
    return fitsName(out) ? true : fail(where, "NAME holds a name of 1 to 31 characters");
  }
  // Its result is false, so readers return it directly. A child without a key is a bare value and
  // is named as such in the message.
  bool unknown(metaTreePtrT field, const std::string& where) const {
    const std::string what = key(field);
    return fail(where, "unknown element " + (what.empty() ? std::string("value") : what));
  }
};

// Makes a field with a single text child, the form that fieldReaderS::text reads back.
bool addText(IMetaTreeApi& store, metaTreePtrT parent, const char* key, std::u16string_view text) {
  metaTreePtrT field = nullptr, value = nullptr;
  return store.createChild(parent, key, -1, &field) == 0 && store.newStringNode(utf8(text), &value) == 0 &&
         store.appendChild(value, field) == 0;
}
// The value must be an integer node, because fieldReaderS::integer refuses other node classes.
bool addInt(IMetaTreeApi& store, metaTreePtrT parent, const char* key, int number) {
  metaTreePtrT field = nullptr, value = nullptr;
  return store.createChild(parent, key, -1, &field) == 0 && store.newIntNode(number, &value) == 0 &&
         store.appendChild(value, field) == 0;
}

// Gives two lower-case digits for each byte, high half first: the byte 63 has the halves 3 and 15
// and becomes "3f". No bytes give an empty text.
std::string hexOf(const std::vector<unsigned char>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}
// The reverse of hexOf. Empty text is valid and gives no bytes; an odd number of digits is
// refused. After a bad digit out keeps the bytes before it, so the caller must drop it, as
// readClass does.
bool bytesOf(std::u16string_view hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2) return false;
  // Gives -1 for other characters, capital letters included, so "3F" is refused while "3f" is
  // read.
  const auto digit = [](char16_t c) {
    return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
  };
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    // For "3f" this is 3 * 16 + 15 = 63; the largest pair, "ff", gives 255 and still fits a byte.
    out.push_back(static_cast<unsigned char>(high * 16 + low));
  }
  return true;
}

// Reads NAME first and then ITEM elements, each with TYPE before ID. The layer is added only when
// it is complete. Its place in the list matters, since ProMdlLayerGet hands out the position plus
// 1 as the layer's id.
bool readLayer(const fieldReaderS& in, metaTreePtrT element, std::vector<layerS>& layers) {
  layerS layer;
  metaTreePtrT field = in.first(element);
  if (!in.name(field, "LAYER", layer.name)) return false;
  // Compared with sameText, as in ProMdlLayerGet, which stops at the first match and would never
  // reach a second layer of that name.
  for (const layerS& known : layers)
    if (sameText(known.name, layer.name)) return in.fail("LAYER", "two layers are named " + utf8(layer.name));
  for (field = in.next(field); field; field = in.next(field)) {
    if (in.key(field) != "ITEM") return in.unknown(field, "LAYER");
    layerItemS item;
    metaTreePtrT part = in.first(field);
    if (!in.is(part, "TYPE", "ITEM") || !in.integer(part, "ITEM", item.type)) return false;
    part = in.next(part);
    if (!in.is(part, "ID", "ITEM") || !in.integer(part, "ITEM", item.id)) return false;
    // The assignment is meant: a child left after ID is an error, and part then points at it for
    // the message.
    if ((part = in.next(part))) return in.unknown(part, "ITEM");
    layer.items.push_back(item);
  }
  layers.push_back(std::move(layer));
  return true;
}

// Reads NAME first and then SLOT elements, each with NAME, TYPE and DATA in this order. The class
// is added only when all its slots have been read.
bool readClass(const fieldReaderS& in, metaTreePtrT element, std::vector<extClassS>& classes) {
  extClassS made;
  metaTreePtrT field = in.first(element);
  if (!in.name(field, "CLASS", made.name)) return false;
  // Class and slot names are compared exactly, unlike layer names, and classOf and slotOf do the
  // same. "Data" and "DATA" are therefore two classes.
  for (const extClassS& known : classes)
    if (known.name == made.name) return in.fail("CLASS", "two classes are named " + utf8(made.name));
  for (field = in.next(field); field; field = in.next(field)) {
    if (in.key(field) != "SLOT") return in.unknown(field, "CLASS");
    extSlotS slot;
    metaTreePtrT part = in.first(field);
    if (!in.name(part, "SLOT", slot.name)) return false;
    // Slot names need to differ only within their class, because a slot is looked up through its
    // class.
    for (const extSlotS& known : made.slots)
      if (known.name == slot.name) return in.fail("SLOT", "two slots are named " + utf8(slot.name));
    part = in.next(part);
    if (!in.is(part, "TYPE", "SLOT") || !in.integer(part, "SLOT", slot.type)) return false;
    // Streams are the only type ProExtdataSlotWrite accepts, so a file cannot bring in another
    // one.
    if (slot.type != PRO_STREAM_TYPE) return in.fail("SLOT", "TYPE holds the stream type 4");
    part = in.next(part);
    std::u16string hex;
    if (!in.is(part, "DATA", "SLOT") || !in.text(part, "SLOT", hex)) return false;
    // The bytes are stored as hexadecimal text. An empty text is a slot without data, the state
    // ProExtdataSlotCreate leaves.
    if (!bytesOf(hex, slot.data)) return in.fail("SLOT", "DATA holds pairs of hexadecimal digits");
    if ((part = in.next(part))) return in.unknown(part, "SLOT");
    made.slots.push_back(std::move(slot));
  }
  classes.push_back(std::move(made));
  return true;
}

// Each child of the list element is one element of the name, read by each.
template <class Each>
bool readList(const fieldReaderS& in, metaTreePtrT list, const char* name, Each each) {
  // An empty list passes. An element of another name ends the reading, with the list's own name as
  // the place in the message; when each returns false, it has already reported the reason.
  for (metaTreePtrT element = in.first(list); element; element = in.next(element)) {
    if (in.key(element) != name) return in.unknown(element, in.key(list));
    if (!each(element)) return false;
  }
  return true;
}

// The live model of the class record, or null.
proMdlS* modelOf(const standinC& standin, const ProExtdataClass* record) {
  // The handle comes from a record the caller holds, so it is looked up through live on each call
  // instead of being used directly.
  return record ? standin.live(record->p_model) : nullptr;
}
// The pointer leads into the vector, so it must not be used after a class has been added.
extClassS* classOf(proMdlS& model, std::u16string_view name) {
  for (extClassS& known : model.data.classes)
    if (known.name == name) return &known;
  return nullptr;
}
// As with classOf, adding a slot can invalidate the pointer.
extSlotS* slotOf(extClassS& owner, std::u16string_view name) {
  for (extSlotS& known : owner.slots)
    if (known.name == name) return &known;
  return nullptr;
}
// The slot's journal text: its model, class and slot names.
std::string slotText(const standinC& standin, const ProExtdataSlot* slot) {
  // The text is built before the call's body checks the record, so null has to be handled here.
  if (!slot) return "NULL";
  return standin.model(slot->p_class.p_model) + ", " + standin.text(wideArgument(slot->p_class.class_name)) +
         ", " + standin.text(wideArgument(slot->slot_name));
}

// Returns the first entry of the name. An option may have several, and this one is what
// ProConfigoptGet reports and ProConfigoptSet overwrites.
std::pair<std::u16string, std::u16string>* optionOf(sessionSettingsS& settings, std::u16string_view name) {
  for (auto& option : settings.options)
    if (sameText(option.first, name)) return &option;
  return nullptr;
}

}  // namespace

// Both sections are optional, but LAYERS must come before EXTDATA. field moves past each section
// that was read and stays on anything else, which is left to the caller.
bool readModelData(IMetaTreeApi& store, metaTreePtrT& field, modelDataS& data, std::string& error) {
  const fieldReaderS in{{store, error}};
  // Old data goes first, so absent sections give an empty result. After a failure data may hold
  // the elements read before the bad one.
  data = {};
  if (field && in.key(field) == "LAYERS") {
    if (!readList(in, field, "LAYER", [&](metaTreePtrT e) { return readLayer(in, e, data.layers); }))
      return false;
    field = in.next(field);
  }
  if (field && in.key(field) == "EXTDATA") {
    if (!readList(in, field, "CLASS", [&](metaTreePtrT e) { return readClass(in, e, data.classes); }))
      return false;
    field = in.next(field);
  }
  return true;
}

// Writes the sections and fields in the order readModelData expects. An empty section is left out,
// which reads back as empty. A failure can leave the element partly filled.
bool writeModelData(IMetaTreeApi& store, metaTreePtrT element, const modelDataS& data) {
  metaTreePtrT list = nullptr;
  // list stays null only when there are no layers, and then the loop below does not run.
  if (!data.layers.empty() && store.createChild(element, "LAYERS", -1, &list) != 0) return false;
  for (const layerS& layer : data.layers) {
    metaTreePtrT made = nullptr;
    if (store.createChild(list, "LAYER", -1, &made) != 0 || !addText(store, made, "NAME", layer.name))
      return false;
    for (const layerItemS& item : layer.items) {
      metaTreePtrT entry = nullptr;
      if (store.createChild(made, "ITEM", -1, &entry) != 0 || !addInt(store, entry, "TYPE", item.type) ||
          !addInt(store, entry, "ID", item.id))
        return false;
    }
  }
  // list is used again and from here on points to EXTDATA, so the layers have to be finished
  // before this line.
  if (!data.classes.empty() && store.createChild(element, "EXTDATA", -1, &list) != 0) return false;
  for (const extClassS& owner : data.classes) {
    metaTreePtrT made = nullptr;
    if (store.createChild(list, "CLASS", -1, &made) != 0 || !addText(store, made, "NAME", owner.name))
      return false;
    for (const extSlotS& slot : owner.slots) {
      metaTreePtrT entry = nullptr;
      // readClass expects exactly this order. The bytes pass through hexOf because a field holds
      // text: the bytes 1 and 255 are stored as "01ff".
      if (store.createChild(made, "SLOT", -1, &entry) != 0 || !addText(store, entry, "NAME", slot.name) ||
          !addInt(store, entry, "TYPE", slot.type) || !addText(store, entry, "DATA", wide(hexOf(slot.data))))
        return false;
    }
  }
  return true;
}

// Works like readModelData: two optional sections, OPTIONS before DEFAULTLAYERS, with field moved
// past those that were read.
bool readSessionSettings(IMetaTreeApi& store, metaTreePtrT& field, sessionSettingsS& settings,
                         std::string& error) {
  const fieldReaderS in{{store, error}};
  // Settings from before are dropped even when the element has neither section.
  settings = {};
  if (field && in.key(field) == "OPTIONS") {
    const auto option = [&](metaTreePtrT element) {
      std::u16string name, value;
      metaTreePtrT part = in.first(element);
      if (!in.name(part, "OPTION", name)) return false;
      part = in.next(part);
      if (!in.is(part, "VALUE", "OPTION") || !in.text(part, "OPTION", value)) return false;
      // An empty value is allowed here, as it is in ProConfigoptSet.
      if (!fitsLine(value)) return in.fail("OPTION", "VALUE holds at most 80 characters");
      if ((part = in.next(part))) return in.unknown(part, "OPTION");
      // A name met again is a further value of the option.
      settings.options.emplace_back(std::move(name), std::move(value));
      return true;
    };
    if (!readList(in, field, "OPTION", option)) return false;
    field = in.next(field);
  }
  if (field && in.key(field) == "DEFAULTLAYERS") {
    const auto layer = [&](metaTreePtrT element) {
      int type = 0;
      std::u16string name;
      metaTreePtrT part = in.first(element);
      if (!in.is(part, "TYPE", "DEFAULTLAYER") || !in.integer(part, "DEFAULTLAYER", type)) return false;
      // ProLayerDefLayerGet and ProLayerDefLayerSet refuse negative types as well.
      if (type < 0) return in.fail("DEFAULTLAYER", "TYPE holds a type from 0");
      part = in.next(part);
      // An emptied default layer keeps its type with an empty name.
      if (!in.is(part, "NAME", "DEFAULTLAYER") || !in.text(part, "DEFAULTLAYER", name)) return false;
      if (name.size() >= std::size(ProName{}))
        return in.fail("DEFAULTLAYER", "NAME holds at most 31 characters");
      if ((part = in.next(part))) return in.unknown(part, "DEFAULTLAYER");
      // emplace does not replace an existing entry; its second member is false when the type is
      // already there, and the first name is kept.
      if (!settings.defaultLayers.emplace(type, std::move(name)).second)
        return in.fail("DEFAULTLAYER", "two default layers of type " + std::to_string(type));
      return true;
    };
    if (!readList(in, field, "DEFAULTLAYER", layer)) return false;
    field = in.next(field);
  }
  return true;
}

// Writes the settings in the form readSessionSettings takes, leaving out empty sections.
bool writeSessionSettings(IMetaTreeApi& store, metaTreePtrT element, const sessionSettingsS& settings) {
  metaTreePtrT list = nullptr;
  if (!settings.options.empty() && store.createChild(element, "OPTIONS", -1, &list) != 0) return false;
  // Each value of a repeated option becomes an OPTION of its own, in list order, so the first
  // value is still the first after reading.
  for (const auto& [name, value] : settings.options) {
    metaTreePtrT made = nullptr;
    if (store.createChild(list, "OPTION", -1, &made) != 0 || !addText(store, made, "NAME", name) ||
        !addText(store, made, "VALUE", value))
      return false;
  }
  if (!settings.defaultLayers.empty() && store.createChild(element, "DEFAULTLAYERS", -1, &list) != 0)
    return false;
  // An emptied default layer is written with an empty NAME. Skipping it would turn it into a type
  // that was never set, which ProLayerDefLayerGet answers differently.
  for (const auto& [type, name] : settings.defaultLayers) {
    metaTreePtrT made = nullptr;
    if (store.createChild(list, "DEFAULTLAYER", -1, &made) != 0 || !addInt(store, made, "TYPE", type) ||
        !addText(store, made, "NAME", name))
      return false;
  }
  return true;
}

}  // namespace proe

using proe::standinC;

ProError ProConfigoptGet(const char16_t* option, ProLine value) {
  standinC& standin = standinC::get();
  const std::u16string name = proe::wideArgument(option);
  return standin.call("ProConfigoptGet", standin.text(name), [&](std::string& outputs) -> ProError {
    if (!value || !proe::fitsName(name)) return PRO_TK_BAD_INPUTS;
    // Of several values only the first is given out.
    const auto* found = proe::optionOf(standin.settings(), name);
    if (!found) return PRO_TK_NOT_EXIST;
    const ProError status = proe::copyOut(found->second, value, std::size(ProLine{}));
    // The value goes into the call's text only when it was really copied to the caller.
    if (status == PRO_TK_NO_ERROR) outputs = "-> " + standin.text(found->second);
    return status;
  });
}

ProError ProConfigoptSet(const char16_t* option, const char16_t* value) {
  standinC& standin = standinC::get();
  const std::u16string name = proe::wideArgument(option), given = proe::wideArgument(value);
  return standin.call(
      "ProConfigoptSet", standin.text(name) + ", " + standin.text(given), [&](std::string&) -> ProError {
        // A null value is refused, but an empty one is stored like any other.
        if (!value || !proe::fitsName(name) || !proe::fitsLine(given)) return PRO_TK_BAD_INPUTS;
        proe::sessionSettingsS& settings = standin.settings();
        if (auto* found = proe::optionOf(settings, name)) {
          // The first entry keeps its place and the spelling of its name; only the value changes.
          found->second = given;
          // Further values of the option go.
          auto& options = settings.options;
          // k moves on only when nothing was erased, because erasing shifts the next entry into
          // place k. With the names A, B, A, A and a call for A, found is entry 0 and k starts at
          // 1; it passes B, erases twice at 2 and leaves A, B.
          for (size_t k = static_cast<size_t>(found - options.data()) + 1; k < options.size();)
            if (proe::sameText(options[k].first, name))
              options.erase(options.begin() + static_cast<std::ptrdiff_t>(k));
            else
              ++k;
        } else {
          settings.options.emplace_back(name, given);
        }
        return PRO_TK_NO_ERROR;
      });
}

ProError ProLayerDefLayerGet(ProDefLayerType type, ProName name) {
  standinC& standin = standinC::get();
  return standin.call("ProLayerDefLayerGet", std::to_string(type), [&](std::string& outputs) -> ProError {
    if (!name || type < 0) return PRO_TK_BAD_INPUTS;
    const auto& layers = standin.settings().defaultLayers;
    const auto found = layers.find(type);
    // A type that was never set is not found. One set to an empty name is found, and the empty
    // name goes to copyOut.
    if (found == layers.end()) return PRO_TK_E_NOT_FOUND;
    const ProError status = proe::copyOut(found->second, name, std::size(ProName{}));
    if (status == PRO_TK_NO_ERROR) outputs = "-> " + standin.text(found->second);
    return status;
  });
}

ProError ProLayerDefLayerSet(ProDefLayerType type, const char16_t* name) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProLayerDefLayerSet", std::to_string(type) + ", " + standin.text(given),
                      [&](std::string&) -> ProError {
                        // fitsName is not used because an empty name is allowed here: it empties
                        // the default layer.
                        if (!name || type < 0 || given.size() >= std::size(ProName{}))
                          return PRO_TK_BAD_INPUTS;
                        // Adds the type or replaces its name, so there is one entry for each type.
                        standin.settings().defaultLayers[type] = given;
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProMdlLayerGet(ProMdl model, const char16_t* name, ProLayer* p_layer) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProMdlLayerGet", standin.model(model) + ", " + standin.text(given),
                      [&](std::string& outputs) -> ProError {
                        const proMdlS* found = standin.live(model);
                        if (!found || !p_layer || !proe::fitsName(given)) return PRO_TK_BAD_INPUTS;
                        const auto& layers = found->data.layers;
                        for (size_t i = 0; i < layers.size(); ++i) {
                          // Names are compared with sameText. The id given out is the position
                          // plus 1, so the first layer has id 1, and ProLayerItemAdd takes the 1
                          // off again.
                          if (!proe::sameText(layers[i].name, given)) continue;
                          *p_layer = {PRO_LAYER, static_cast<int>(i) + 1, model};
                          outputs = "-> " + std::to_string(i + 1);
                          return PRO_TK_NO_ERROR;
                        }
                        return PRO_TK_E_NOT_FOUND;
                      });
}

ProError ProLayerItemInit(ProLayerType type, int id, ProMdl owner, ProLayerItem* p_item) {
  standinC& standin = standinC::get();
  return standin.call("ProLayerItemInit",
                      std::to_string(type) + ", " + std::to_string(id) + ", " + standin.model(owner),
                      [&](std::string&) -> ProError {
                        // Only the owner is checked. The call fills in the caller's record and
                        // changes no layer; type and id are taken as given.
                        if (!p_item || !standin.live(owner)) return PRO_TK_BAD_INPUTS;
                        *p_item = {type, id, owner};
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProLayerItemAdd(ProLayer* layer, ProLayerItem* item) {
  standinC& standin = standinC::get();
  // Built before the body's checks, so both records may still be null here.
  const std::string arguments =
      (layer ? standin.model(layer->owner) + ", " + std::to_string(layer->id) : std::string("NULL")) + ", " +
      (item ? std::to_string(item->type) + ", " + std::to_string(item->id) : std::string("NULL"));
  return standin.call("ProLayerItemAdd", arguments, [&](std::string&) -> ProError {
    proMdlS* found = layer ? standin.live(layer->owner) : nullptr;
    // found is null when layer is null, and it is tested first, so the later conditions read layer
    // only when there is one. The id must lie between 1 and the number of layers, and the item
    // must belong to the same model as the layer.
    if (!found || !item || layer->type != PRO_LAYER || layer->id < 1 ||
        static_cast<size_t>(layer->id) > found->data.layers.size() || item->owner != layer->owner)
      return PRO_TK_BAD_INPUTS;
    std::vector<proe::layerItemS>& items = found->data.layers[static_cast<size_t>(layer->id) - 1].items;
    const proe::layerItemS added{item->type, item->id};
    // An item that is already on the layer counts as success and is not added again.
    for (const proe::layerItemS& known : items)
      if (known == added) return PRO_TK_NO_ERROR;
    items.push_back(added);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProLayerDisplaystatusSave(ProMdl model) {
  standinC& standin = standinC::get();
  return standin.call("ProLayerDisplaystatusSave", standin.model(model), [&](std::string&) -> ProError {
    // The stand-in shows every layer; there is no status beyond the model's own to keep.
    return standin.live(model) ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
  });
}

ProError ProExtdataInit(ProMdl model) {
  standinC& standin = standinC::get();
  return standin.call("ProExtdataInit", standin.model(model), [&](std::string&) -> ProError {
    // There is nothing to set up: the model's classes are already part of it, so the call only
    // tells whether the model is live.
    return standin.live(model) ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
  });
}

ProError ProExtdataLoadAll(ProMdl model) {
  standinC& standin = standinC::get();
  // A model's external data comes into session with the model.
  return standin.call("ProExtdataLoadAll", standin.model(model), [&](std::string&) -> ProError {
    return standin.live(model) ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
  });
}

ProError ProExtdataClassRegister(ProMdl model, const char16_t* class_name, ProExtdataClass* p_class) {
  standinC& standin = standinC::get();
  const std::u16string name = proe::wideArgument(class_name);
  return standin.call("ProExtdataClassRegister", standin.model(model) + ", " + standin.text(name),
                      [&](std::string&) -> ProError {
                        proMdlS* found = standin.live(model);
                        // A name that is already registered is a bad input, and the caller's
                        // record stays untouched.
                        if (!found || !p_class || !proe::fitsName(name) || proe::classOf(*found, name))
                          return PRO_TK_BAD_INPUTS;
                        found->data.classes.push_back({name, {}});
                        *p_class = {};
                        // The record holds the model's handle and the class name, not a pointer to
                        // the stored class. Later calls look the class up by name, so the record
                        // still works after the list of classes has grown.
                        p_class->p_model = model;
                        (void)proe::copyOut(name, p_class->class_name, std::size(ProName{}));
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProExtdataSlotCreate(ProExtdataClass* p_class, const char16_t* slot_name, ProExtdataSlot* p_slot) {
  standinC& standin = standinC::get();
  const std::u16string name = proe::wideArgument(slot_name);
  const std::string arguments = (p_class ? standin.model(p_class->p_model) + ", " +
                                               standin.text(proe::wideArgument(p_class->class_name))
                                         : std::string("NULL")) +
                                ", " + standin.text(name);
  return standin.call("ProExtdataSlotCreate", arguments, [&](std::string& outputs) -> ProError {
    // A null p_class gives no model, so the reads of p_class further down are reached only with a
    // record.
    proMdlS* found = proe::modelOf(standin, p_class);
    if (!found || !p_slot || !proe::fitsName(name)) return PRO_TK_BAD_INPUTS;
    proe::extClassS* owner = proe::classOf(*found, proe::wideArgument(p_class->class_name));
    if (!owner) return PRO_TK_E_NOT_FOUND;
    // Checked before adding, since slotOf would find only the first of two slots with one name.
    if (proe::slotOf(*owner, name)) return PRO_TK_BAD_INPUTS;
    owner->slots.push_back({name, PRO_STREAM_TYPE, {}});
    // Copied before *p_slot is cleared: p_class may point to the class record inside that same
    // slot, and clearing it first would wipe the model and the class name.
    const ProExtdataClass record = *p_class;
    *p_slot = {};
    p_slot->p_class = record;
    (void)proe::copyOut(name, p_slot->slot_name, std::size(ProName{}));
    // The number of slots after adding, so the third slot of a class gets 3. findSlot does not use
    // it; it goes by the names.
    p_slot->slot_id = static_cast<int>(owner->slots.size());
    outputs = "-> " + std::to_string(p_slot->slot_id);
    return PRO_TK_NO_ERROR;
  });
}

namespace {

// The slot a slot record addresses by name, or the status that says why there is none.
ProError findSlot(const standinC& standin, const ProExtdataSlot* slot, int key_by_flag,
                  proe::extSlotS*& out) {
  // Resolves model, class and slot in turn. A null record, a model that is not live or another key
  // flag is a bad input; an unknown class or slot is not found. out is set only once the first
  // check has passed.
  proMdlS* found = slot ? proe::modelOf(standin, &slot->p_class) : nullptr;
  if (!found || key_by_flag != KEY_BY_NAME) return PRO_TK_BAD_INPUTS;
  proe::extClassS* owner = proe::classOf(*found, proe::wideArgument(slot->p_class.class_name));
  out = owner ? proe::slotOf(*owner, proe::wideArgument(slot->slot_name)) : nullptr;
  return out ? PRO_TK_NO_ERROR : PRO_TK_E_NOT_FOUND;
}

}  // namespace

ProError ProExtdataSlotWrite(ProExtdataSlot* slot, int key_by_flag, ProExtdataType data_type, int data_size,
                             const void* data) {
  standinC& standin = standinC::get();
  return standin.call("ProExtdataSlotWrite",
                      proe::slotText(standin, slot) + ", " + std::to_string(key_by_flag) + ", " +
                          std::to_string(data_type) + ", " + std::to_string(data_size),
                      [&](std::string&) -> ProError {
                        proe::extSlotS* found = nullptr;
                        // Null data is accepted only with size 0, which empties the slot. A
                        // negative size is refused here, before it is used to form the end of the
                        // range below.
                        if (data_type != PRO_STREAM_TYPE || data_size < 0 || (data_size > 0 && !data))
                          return PRO_TK_BAD_INPUTS;
                        // A status other than zero is a failure and is returned as it is;
                        // otherwise found points to the slot.
                        if (const ProError status = findSlot(standin, slot, key_by_flag, found))
                          return status;
                        const auto* bytes = static_cast<const unsigned char*>(data);
                        found->type = data_type;
                        // Replaces the former content with a copy, so the caller may free or
                        // change its buffer afterwards.
                        found->data.assign(bytes, bytes + data_size);
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProExtdataSlotRead(ProExtdataSlot* slot, int key_by_flag, ProExtdataType* p_data_type,
                            int* p_data_size, void** p_data) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProExtdataSlotRead", proe::slotText(standin, slot) + ", " + std::to_string(key_by_flag),
      [&](std::string& outputs) -> ProError {
        proe::extSlotS* found = nullptr;
        // The three results are checked first and written only after the block has been allocated
        // and filled, so a failed call leaves them as they were.
        if (!p_data_type || !p_data_size || !p_data) return PRO_TK_BAD_INPUTS;
        if (const ProError status = findSlot(standin, slot, key_by_flag, found)) return status;
        // Never a null block, also for no bytes.
        void* copy = std::malloc(found->data.size() + 1);
        if (!copy) return PRO_TK_GENERAL_ERROR;
        // Skipped for an empty slot, because data() may then be null and memcpy needs valid
        // pointers even for zero bytes. The block now belongs to the caller, who gives it back
        // through ProExtdataFree; later writes to the slot do not change it.
        if (!found->data.empty()) std::memcpy(copy, found->data.data(), found->data.size());
        *p_data_type = found->type;
        *p_data_size = static_cast<int>(found->data.size());
        *p_data = copy;
        outputs = "-> " + std::to_string(found->type) + " " + std::to_string(found->data.size());
        return PRO_TK_NO_ERROR;
      });
}

ProError ProExtdataFree(void** p_data) {
  return standinC::get().call("ProExtdataFree", p_data && *p_data ? "DATA" : "NULL",
                              [&](std::string&) -> ProError {
                                // Because the caller's pointer is set to null after freeing, a
                                // second call with the same variable ends here and does not free
                                // the block twice.
                                if (!p_data || !*p_data) return PRO_TK_BAD_INPUTS;
                                // The block must come from malloc, as the one from
                                // ProExtdataSlotRead does.
                                std::free(*p_data);
                                *p_data = nullptr;
                                return PRO_TK_NO_ERROR;
                              });
}
