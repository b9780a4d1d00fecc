// Drawings (TOOLKIT.md, "Drawings and detail symbols"): sheets and their transformation, detail
// symbol definitions with their entities, symbol instances, the data records the calls fill, and
// the drawing's fields in model files.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitDetail.h"

// Holds a whole definition by value. The setters change only this record; ProDtlsymdefCreate
// copies it into a drawing and ProDtlsymdefDataGet copies one back out, so later edits of the
// record do not reach the drawing.
struct proDtlsymdefdataS {
  proe::symdefS definition;
};
// Filled with three coordinates by ProDtlsymdefattachAlloc. It is a vector because the definition
// keeps its attachments as a list of such vectors.
struct proDtlsymdefattachS {
  std::vector<double> location;
};
// A draft of one entity. Curve type 0 means that no curve has been set, and ProDtlentityCreate
// refuses such a record.
struct proDtlentitydataS {
  proe::dtlEntityS entity;
};
// The flag hasDefinition tells a definition that was set from the instance's initial value;
// ProDtlsyminstCreate insists on it.
struct proDtlsyminstdataS {
  proe::syminstS instance;
  bool hasDefinition = false;
  bool hasAttachment = false;
};
struct proDtlattachS {
  double position[3]{};
};

namespace proe {

namespace {

// The records handed out and not yet freed, so that a foreign or freed one answers -2.
template <class T>
std::set<T*>& live() {
  // Each record type has its own set, so a pointer is looked up only among records of its own
  // type.
  static std::set<T*> records;
  return records;
}
template <class T>
T* made() {
  // The parentheses value-initialize the record, so plain members without an initializer start at
  // zero. The record then belongs to the caller until it is passed to freed.
  T* record = new T();
  live<T>().insert(record);
  return record;
}
template <class T>
bool known(T* record) {
  // Only the pointer's value is looked up and nothing is read through it, so the test also works
  // on a pointer whose record is already gone.
  return record && live<T>().count(record) != 0;
}
template <class T>
ProError freed(T* record) {
  // A null pointer or a second free of the same record ends here, before delete is reached.
  if (!known(record)) return PRO_TK_BAD_INPUTS;
  live<T>().erase(record);
  delete record;
  return PRO_TK_NO_ERROR;
}

proMdlS* drawingOf(ProDrawing drawing) {
  // Null both for a handle that is not live and for a live model of another type, so callers need
  // just one test.
  proMdlS* model = standinC::get().live(drawing);
  return model && model->type == PRO_MDL_DRAWING ? model : nullptr;
}

// The pointer leads into the drawing's vector, so adding a definition can invalidate it. Use it
// before the next push_back and do not keep it.
symdefS* definitionIn(proMdlS& drawing, int id) {
  for (symdefS& definition : drawing.drawing.definitions)
    if (definition.id == id) return &definition;
  return nullptr;
}
// The live definition an item names; null for another item.
symdefS* definitionOf(const ProDtlsymdef* item, proMdlS** owner = nullptr) {
  // On this early return the owner is left unwritten, so callers must initialize it themselves.
  if (!item || item->type != PRO_SYMBOL_DEFINITION) return nullptr;
  proMdlS* drawing = drawingOf(item->owner);
  // The owner is set even when the id is not found, and is null when the item's drawing is not a
  // live drawing.
  if (owner) *owner = drawing;
  return drawing ? definitionIn(*drawing, item->id) : nullptr;
}

// Builds the argument text before the call checks its inputs, so a null item has to be handled
// here.
std::string itemText(const ProDtlitem* item) {
  if (!item) return "NULL";
  return "DTL(" + std::to_string(item->type) + " " + std::to_string(item->id) + " " +
         standinC::get().model(item->owner) + ")";
}
std::string numbers(const double* values, size_t count) {
  std::string out;
  for (size_t k = 0; k < count; ++k) out += (k ? " " : "") + numberText(values[k]);
  return out;
}
// False as soon as one value is NaN or infinite. The calls use it to keep such coordinates out of
// their records.
bool finite(const double* values, size_t count) {
  for (size_t k = 0; k < count; ++k)
    if (!std::isfinite(values[k])) return false;
  return true;
}

// The argument text is built by the caller before the body runs its checks. That is why the calls
// below guard null pointers while building the text and test them again in the body.
ProError call(const char* function, const std::string& arguments,
              const std::function<ProError(std::string& outputs)>& body) {
  return standinC::get().call(function, arguments, body);
}

}  // namespace

// The elements are read in one fixed order with a single cursor: SHEETS and SHEETTRF, each
// optional, then the runs of SYMDEF, SYMINST and DWGTABLE. An element out of order stops the
// cursor and is reported at the end. The model is filled along the way, so after a failure it
// keeps what was read before.
bool readDrawingFields(IMetaTreeApi& store, metaTreePtrT first, proMdlS& model, std::string& error) {
  // The comma expression stores the message and yields false, so a check can fail in one return
  // statement.
  const auto fail = [&](const std::string& what) { return (error = "drawing: " + what), false; };
  // A null element matches no key, so running off the end of a list reads as "not this key" and
  // needs no separate test.
  const auto isKey = [&](metaTreePtrT at, const char* key) { return at && keyOf(store, at) == key; };
  // The bound of 1e9 keeps the later casts to int, and id + 1, within range. NaN fails the
  // comparison with its floor, and infinity fails the bound.
  const auto whole = [](double value) { return value == std::floor(value) && std::fabs(value) < 1e9; };
  const auto text = [&](metaTreePtrT field, std::u16string& out) {
    const metaTreePtrT value = firstOf(store, field);
    int32_t yes = 0;
    std::string read;
    // The field must hold exactly one child and that child must be a string; a second child or a
    // number fails. An empty string is not refused.
    if (!value || nextOf(store, value) || store.isString(value, &yes) != 0 || !yes ||
        store.getStringText(value, &read) != 0)
      return false;
    out = wide(read);
    return true;
  };
  drawingS& drawing = model.drawing;
  // One buffer serves all the number reads, so values have to be copied out before the next call
  // of numbersOf or readId.
  std::vector<double> n;
  metaTreePtrT field = first;
  if (isKey(field, "SHEETS")) {
    if (!numbersOf(store, field, 1, n) || !whole(n[0]) || n[0] < 0) return fail("SHEETS holds one count");
    drawing.sheets = static_cast<int>(n[0]);
    field = nextOf(store, field);
  }
  if (isKey(field, "SHEETTRF")) {
    if (!numbersOf(store, field, 16, n)) return fail("SHEETTRF holds 16 numbers");
    std::copy(n.begin(), n.end(), drawing.sheetMatrix);
    field = nextOf(store, field);
  }
  // Reads the ID element and moves the cursor past it; on failure the cursor stays. Ids start at
  // 1.
  const auto readId = [&](metaTreePtrT& at, const char* key, int& id) {
    if (!isKey(at, key) || !numbersOf(store, at, 1, n) || !whole(n[0]) || n[0] < 1) return false;
    id = static_cast<int>(n[0]);
    // Keeps the counter above every id read: after an ID of 7 it is at least 8, so objects created
    // later do not collide with loaded ones.
    drawing.nextId = std::max(drawing.nextId, id + 1);
    at = nextOf(store, at);
    return true;
  };
  for (; isKey(field, "SYMDEF"); field = nextOf(store, field)) {
    symdefS definition;
    metaTreePtrT part = firstOf(store, field);
    if (!readId(part, "ID", definition.id)) return fail("SYMDEF: ID holds one id");
    if (!isKey(part, "PATH") || !text(part, definition.path)) return fail("SYMDEF: PATH holds one text");
    part = nextOf(store, part);
    if (!isKey(part, "HEIGHT") || !numbersOf(store, part, 1, n) || !whole(n[0]))
      return fail("SYMDEF: HEIGHT holds one type");
    definition.heightType = static_cast<int>(n[0]);
    // Starts by stepping over HEIGHT, then takes zero or more ATTACH points. The ENTITY loop goes
    // on from where this one stops.
    for (part = nextOf(store, part); isKey(part, "ATTACH"); part = nextOf(store, part)) {
      if (!numbersOf(store, part, 3, n)) return fail("SYMDEF: ATTACH holds a point");
      definition.attachments.push_back(n);
    }
    for (; isKey(part, "ENTITY"); part = nextOf(store, part)) {
      dtlEntityS entity;
      metaTreePtrT at = firstOf(store, part);
      if (!readId(at, "ID", entity.id)) return fail("ENTITY: ID holds one id");
      // The first number is the curve type. A line has 7 numbers, so "2 0 0 0 10 0 0" runs from
      // the origin to (10, 0, 0). An arc has 13: type 3, two vectors, the origin, both angles and
      // the radius.
      const bool line = isKey(at, "CURVE") && numbersOf(store, at, 7, n) && n[0] == 2;
      if (!line && !(isKey(at, "CURVE") && numbersOf(store, at, 13, n) && n[0] == 3))
        return fail("ENTITY: CURVE holds a line (2 and 6 numbers) or an arc (3 and 12 numbers)");
      entity.curve = static_cast<int>(n[0]);
      // The type is kept apart in entity.curve, so the values hold only the 6 or 12 coordinates,
      // as ProDtlentitydataCurveSet stores them.
      entity.values.assign(n.begin() + 1, n.end());
      at = nextOf(store, at);
      if (!isKey(at, "FONT") || !text(at, entity.font)) return fail("ENTITY: FONT holds one text");
      at = nextOf(store, at);
      if (!isKey(at, "COLOR") || !numbersOf(store, at, 2, n) || !whole(n[0]) || !whole(n[1]))
        return fail("ENTITY: COLOR holds a method and a value");
      entity.colorMethod = static_cast<int>(n[0]);
      entity.color = static_cast<int>(n[1]);
      // COLOR must be the last child; whatever follows it fails the whole read instead of being
      // dropped silently.
      if (nextOf(store, at)) return fail("ENTITY: unknown element");
      definition.entities.push_back(entity);
    }
    // The cursor is null only if all children were consumed, so a misplaced or unknown one is
    // caught here.
    if (part) return fail("SYMDEF: unknown element");
    drawing.definitions.push_back(definition);
  }
  for (; isKey(field, "SYMINST"); field = nextOf(store, field)) {
    syminstS instance;
    metaTreePtrT part = firstOf(store, field);
    if (!readId(part, "ID", instance.id)) return fail("SYMINST: ID holds one id");
    if (!isKey(part, "DEF") || !numbersOf(store, part, 1, n) || !whole(n[0]))
      return fail("SYMINST: DEF holds one id");
    instance.definition = static_cast<int>(n[0]);
    part = nextOf(store, part);
    if (!isKey(part, "TYPE") || !numbersOf(store, part, 1, n) || !whole(n[0]))
      return fail("SYMINST: TYPE holds one type");
    instance.attachType = static_cast<int>(n[0]);
    part = nextOf(store, part);
    if (!isKey(part, "AT") || !numbersOf(store, part, 3, n)) return fail("SYMINST: AT holds a point");
    std::copy(n.begin(), n.end(), instance.at);
    part = nextOf(store, part);
    // SHOWN is a bare marker: its presence alone means shown, and its content is not read.
    if (isKey(part, "SHOWN")) {
      instance.shown = true;
      part = nextOf(store, part);
    }
    if (part) return fail("SYMINST: unknown element");
    drawing.instances.push_back(instance);
  }
  for (; isKey(field, "DWGTABLE"); field = nextOf(store, field)) {
    dwgtableS table;
    metaTreePtrT part = firstOf(store, field);
    if (!readId(part, "ID", table.id)) return fail("DWGTABLE: ID holds one id");
    if (!isKey(part, "NAME") || !text(part, table.name)) return fail("DWGTABLE: NAME holds one text");
    part = nextOf(store, part);
    if (!isKey(part, "FOLDER") || !text(part, table.folder)) return fail("DWGTABLE: FOLDER holds one text");
    part = nextOf(store, part);
    // Unlike an id, a version may be 0, which ProDwgtableRetrieve records when no particular
    // version was asked for.
    if (!isKey(part, "VERSION") || !numbersOf(store, part, 1, n) || !whole(n[0]) || n[0] < 0)
      return fail("DWGTABLE: VERSION holds one version");
    table.version = static_cast<int>(n[0]);
    part = nextOf(store, part);
    if (!isKey(part, "AT") || !numbersOf(store, part, 3, n)) return fail("DWGTABLE: AT holds a point");
    std::copy(n.begin(), n.end(), table.at);
    if (nextOf(store, part)) return fail("DWGTABLE: unknown element");
    drawing.tables.push_back(table);
  }
  // A field left over is either an unknown key or a known one out of order, such as a SYMDEF after
  // a SYMINST.
  if (field) return fail("unknown element " + keyOf(store, field));
  return true;
}

// Writes the elements in the order readDrawingFields demands. A new or moved element must be
// changed in both functions, or the reader will refuse the file.
bool writeDrawingFields(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model) {
  const drawingS& drawing = model.drawing;
  // The variable field is the element created last, and the put helpers append to it. Each new
  // child overwrites it, so a nested element's handle has to be saved before its children are
  // added.
  metaTreePtrT field = nullptr, value = nullptr;
  bool good = true;
  const auto add = [&](metaTreePtrT parent, const char* key) {
    return good && store.createChild(parent, key, -1, &field) == 0;
  };
  const auto put = [&](const double* p, size_t count) {
    // Once a value fails, good turns false and the remaining values are skipped, as are all later
    // helpers, which test good first.
    for (size_t i = 0; good && i < count; ++i)
      good = store.newDoubleNode(p[i], &value) == 0 && store.appendChild(value, field) == 0;
  };
  const auto putInt = [&](int number) {
    good = good && store.newIntNode(number, &value) == 0 && store.appendChild(value, field) == 0;
  };
  const auto putText = [&](const std::u16string& text) {
    good = good && store.newStringNode(utf8(text), &value) == 0 && store.appendChild(value, field) == 0;
  };
  if (add(element, "SHEETS")) putInt(drawing.sheets);
  if (add(element, "SHEETTRF")) put(drawing.sheetMatrix, 16);
  for (const symdefS& definition : drawing.definitions) {
    if (!add(element, "SYMDEF")) break;
    // Saved because the next add moves field on to the ID child, while PATH, HEIGHT and the rest
    // still belong under this element.
    const metaTreePtrT made = field;
    if (add(made, "ID")) putInt(definition.id);
    if (add(made, "PATH")) putText(definition.path);
    if (add(made, "HEIGHT")) putInt(definition.heightType);
    for (const std::vector<double>& attach : definition.attachments)
      if (add(made, "ATTACH")) put(attach.data(), attach.size());
    for (const dtlEntityS& entity : definition.entities) {
      if (!add(made, "ENTITY")) break;
      const metaTreePtrT at = field;
      if (add(at, "ID")) putInt(entity.id);
      if (add(at, "CURVE")) {
        // The type goes first and the coordinates follow in the same element, which gives the 7 or
        // 13 numbers the reader counts.
        putInt(entity.curve);
        put(entity.values.data(), entity.values.size());
      }
      if (add(at, "FONT")) putText(entity.font);
      if (add(at, "COLOR")) {
        putInt(entity.colorMethod);
        putInt(entity.color);
      }
    }
  }
  for (const syminstS& instance : drawing.instances) {
    if (!add(element, "SYMINST")) break;
    const metaTreePtrT made = field;
    if (add(made, "ID")) putInt(instance.id);
    if (add(made, "DEF")) putInt(instance.definition);
    if (add(made, "TYPE")) putInt(instance.attachType);
    if (add(made, "AT")) put(instance.at, 3);
    // Written only for shown instances and without a value, since the reader looks only at its
    // presence.
    if (instance.shown) good = add(made, "SHOWN");
  }
  for (const dwgtableS& table : drawing.tables) {
    if (!add(element, "DWGTABLE")) break;
    const metaTreePtrT made = field;
    if (add(made, "ID")) putInt(table.id);
    if (add(made, "NAME")) putText(table.name);
    if (add(made, "FOLDER")) putText(table.folder);
    if (add(made, "VERSION")) putInt(table.version);
    if (add(made, "AT")) put(table.at, 3);
  }
  return good;
}

}  // namespace proe

using proe::call;

ProError ProDrawingSheetsCount(ProDrawing drawing, int* p_count) {
  return call("ProDrawingSheetsCount", proe::standinC::get().model(drawing), [&](std::string& outputs) {
    proMdlS* model = proe::drawingOf(drawing);
    if (!model || !p_count) return PRO_TK_BAD_INPUTS;
    *p_count = model->drawing.sheets;
    outputs = "-> " + std::to_string(*p_count);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDrawingSheetTrfGet(ProDrawing drawing, int sheet, ProName size, ProMatrix matrix) {
  return call("ProDrawingSheetTrfGet", proe::standinC::get().model(drawing) + ", " + std::to_string(sheet),
              [&](std::string& outputs) {
                proMdlS* model = proe::drawingOf(drawing);
                // Sheets count from 0: with two sheets, 0 and 1 are accepted and 2 is refused. The
                // number is only checked, as every sheet answers the same size and matrix.
                if (!model || !size || !matrix || sheet < 0 || sheet >= model->drawing.sheets)
                  return PRO_TK_BAD_INPUTS;
                (void)proe::copyOut(u"A4", size, std::size(ProName{}));
                // The 16 stored numbers fill the matrix row by row: number 7 goes to row 1, column
                // 3.
                for (int k = 0; k < 16; ++k) matrix[k / 4][k % 4] = model->drawing.sheetMatrix[k];
                outputs = "-> (" + proe::numbers(model->drawing.sheetMatrix, 16) + ")";
                return PRO_TK_NO_ERROR;
              });
}

ProError ProDrawingDtlsymdefsCollect(ProDrawing drawing, ProDtlsymdef** p_symdefs) {
  return call("ProDrawingDtlsymdefsCollect", proe::standinC::get().model(drawing),
              [&](std::string& outputs) -> ProError {
                proMdlS* model = proe::drawingOf(drawing);
                if (!model || !p_symdefs) return PRO_TK_BAD_INPUTS;
                std::vector<ProDtlsymdef> items;
                // The items carry only type, id and owner, in the order the definitions were
                // added. They are looked up again on each use and hold no pointer into the
                // drawing.
                for (const proe::symdefS& definition : model->drawing.definitions)
                  items.push_back({PRO_SYMBOL_DEFINITION, definition.id, drawing});
                outputs = "-> " + std::to_string(items.size());
                return proe::arrayOf(items, p_symdefs);
              });
}

ProError ProDtlsymdefdataAlloc(ProDrawing drawing, ProDtlsymdefdata* p_data) {
  return call("ProDtlsymdefdataAlloc", proe::standinC::get().model(drawing), [&](std::string&) {
    // The drawing is only checked and not remembered in the record; ProDtlsymdefCreate names the
    // drawing that receives the definition.
    if (!proe::drawingOf(drawing) || !p_data) return PRO_TK_BAD_INPUTS;
    *p_data = proe::made<proDtlsymdefdataS>();
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsymdefdataFree(ProDtlsymdefdata data) {
  return call("ProDtlsymdefdataFree", "", [&](std::string&) { return proe::freed(data); });
}

ProError ProDtlsymdefdataHeighttypeSet(ProDtlsymdefdata data, ProDtlsymdefdataHeighttype type) {
  return call("ProDtlsymdefdataHeighttypeSet", std::to_string(type), [&](std::string&) {
    // Refusing a record that is not known comes first, since data is dereferenced below. Of the
    // height types only fixed and variable are taken.
    if (!proe::known(data) || (type != PRODTLSYMDEFHGHTTYPE_FIXED && type != PRODTLSYMDEFHGHTTYPE_VARIABLE))
      return PRO_TK_BAD_INPUTS;
    data->definition.heightType = type;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsymdefdataPathSet(ProDtlsymdefdata data, const char16_t* path) {
  const std::u16string text = proe::wideArgument(path);
  return call("ProDtlsymdefdataPathSet", proe::standinC::get().text(text), [&](std::string&) {
    // A path has 1 to 31 UTF-16 units; one with 32 is refused and the record keeps its former
    // path.
    if (!proe::known(data) || text.empty() || text.size() > 31) return PRO_TK_BAD_INPUTS;
    data->definition.path = text;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsymdefdataPathGet(ProDtlsymdefdata data, ProPath path) {
  return call("ProDtlsymdefdataPathGet", "", [&](std::string& outputs) -> ProError {
    if (!proe::known(data) || !path) return PRO_TK_BAD_INPUTS;
    outputs = "-> " + proe::standinC::get().text(data->definition.path);
    // The answer is copyOut's own result, given the size of the caller's buffer.
    return proe::copyOut(data->definition.path, path, std::size(ProPath{}));
  });
}

// Only free attachments are supported. The entity and parameter arguments appear in the argument
// text but are neither checked nor stored.
ProError ProDtlsymdefattachAlloc(ProDtlsymdefattachType type, int entity, double parameter,
                                 const ProPoint3d location, ProDtlsymdefattach* p_attach) {
  const std::string arguments = std::to_string(type) + ", " + std::to_string(entity) + ", " +
                                proe::numberText(parameter) + ", " +
                                (location ? "(" + proe::numbers(location, 3) + ")" : std::string("NULL"));
  return call("ProDtlsymdefattachAlloc", arguments, [&](std::string&) {
    if (type != PROSYMDEFATTACHTYPE_FREE || !location || !p_attach || !proe::finite(location, 3))
      return PRO_TK_BAD_INPUTS;
    proDtlsymdefattachS* attach = proe::made<proDtlsymdefattachS>();
    attach->location.assign(location, location + 3);
    *p_attach = attach;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsymdefattachFree(ProDtlsymdefattach attach) {
  return call("ProDtlsymdefattachFree", "", [&](std::string&) { return proe::freed(attach); });
}

ProError ProDtlsymdefdataAttachAdd(ProDtlsymdefdata data, ProDtlsymdefattach attach) {
  return call("ProDtlsymdefdataAttachAdd", "", [&](std::string&) {
    if (!proe::known(data) || !proe::known(attach)) return PRO_TK_BAD_INPUTS;
    // The location is copied, so the attachment may be freed right after this call or added to
    // several definitions.
    data->definition.attachments.push_back(attach->location);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsymdefCreate(ProDrawing drawing, ProDtlsymdefdata data, ProDtlsymdef* p_symdef) {
  proe::standinC& standin = proe::standinC::get();
  return call("ProDtlsymdefCreate", standin.model(drawing), [&](std::string& outputs) {
    proMdlS* model = proe::drawingOf(drawing);
    // An empty path means ProDtlsymdefdataPathSet has not succeeded on this record, so the path
    // must be set before creating.
    if (!model || !proe::known(data) || !p_symdef || data->definition.path.empty()) return PRO_TK_BAD_INPUTS;
    // Paths are unique within a drawing. A clash, as judged by sameText, answers a general error
    // rather than bad inputs, and happens before an id is taken.
    for (const proe::symdefS& other : model->drawing.definitions)
      if (proe::sameText(other.path, data->definition.path)) return PRO_TK_GENERAL_ERROR;
    // A copy goes into the drawing, so the record stays with the caller, who still has to free it
    // and may reuse it with another path.
    proe::symdefS definition = data->definition;
    // A new definition starts without entities; ProDtlentityCreate adds them one at a time, each
    // with an id of its own.
    definition.entities.clear();
    definition.id = model->drawing.nextId++;
    model->drawing.definitions.push_back(definition);
    *p_symdef = {PRO_SYMBOL_DEFINITION, definition.id, drawing};
    outputs = "-> " + std::to_string(definition.id) + " " + standin.text(definition.path);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsymdefDataGet(const ProDtlsymdef* symdef, ProDtlsymdefdata* p_data) {
  return call("ProDtlsymdefDataGet", proe::itemText(symdef), [&](std::string&) {
    proe::symdefS* definition = proe::definitionOf(symdef);
    if (!definition || !p_data) return PRO_TK_BAD_INPUTS;
    // The caller gets a fresh record, a snapshot of the definition, and must release it with
    // ProDtlsymdefdataFree.
    proDtlsymdefdataS* data = proe::made<proDtlsymdefdataS>();
    data->definition = *definition;
    // Entities are left out of the record, so it describes only the definition's own path, height
    // type and attachments.
    data->definition.entities.clear();
    *p_data = data;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProCurvedataAlloc(ProCurvedata** p_curve) {
  return call("ProCurvedataAlloc", "", [&](std::string&) {
    if (!p_curve) return PRO_TK_BAD_INPUTS;
    *p_curve = proe::made<ProCurvedata>();
    return PRO_TK_NO_ERROR;
  });
}

ProError ProCurvedataFree(ProCurvedata* curve) {
  return call("ProCurvedataFree", "", [&](std::string&) { return proe::freed(curve); });
}

ProError ProLinedataInit(const ProPoint3d end1, const ProPoint3d end2, ProCurvedata* curve) {
  const std::string arguments = end1 && end2
                                    ? "(" + proe::numbers(end1, 3) + ") (" + proe::numbers(end2, 3) + ")"
                                    : std::string("NULL");
  return call("ProLinedataInit", arguments, [&](std::string&) {
    // The curve must be a live record from ProCurvedataAlloc. Everything is checked before the
    // first write, so a refused call leaves it as it was.
    if (!end1 || !end2 || !proe::known(curve) || !proe::finite(end1, 3) || !proe::finite(end2, 3))
      return PRO_TK_BAD_INPUTS;
    *curve = ProCurvedata{};
    // The type is set after the whole record was reset, and tells ProDtlentitydataCurveSet which
    // member to read.
    curve->line.type = PRO_ENT_LINE;
    std::copy(end1, end1 + 3, curve->line.end1);
    std::copy(end2, end2 + 3, curve->line.end2);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProArcdataInit(const ProVector vector1, const ProVector vector2, const ProPoint3d origin,
                        double start, double end, double radius, ProCurvedata* curve) {
  // Grouping the angles with the radius lets numbers and finite handle all three in one go.
  const double angles[] = {start, end, radius};
  const std::string arguments = vector1 && vector2 && origin
                                    ? "(" + proe::numbers(vector1, 3) + ") (" + proe::numbers(vector2, 3) +
                                          ") (" + proe::numbers(origin, 3) + ") " + proe::numbers(angles, 3)
                                    : std::string("NULL");
  return call("ProArcdataInit", arguments, [&](std::string&) {
    // The radius must be above 0. The angles need only be finite: neither their order nor their
    // range is checked, and the vectors' lengths are not either.
    if (!vector1 || !vector2 || !origin || !proe::known(curve) || !proe::finite(vector1, 3) ||
        !proe::finite(vector2, 3) || !proe::finite(origin, 3) || !proe::finite(angles, 3) || radius <= 0)
      return PRO_TK_BAD_INPUTS;
    curve->arc = ProArcdata{};
    curve->arc.type = PRO_ENT_ARC;
    std::copy(vector1, vector1 + 3, curve->arc.vector1);
    std::copy(vector2, vector2 + 3, curve->arc.vector2);
    std::copy(origin, origin + 3, curve->arc.origin);
    curve->arc.start_angle = start;
    curve->arc.end_angle = end;
    curve->arc.radius = radius;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlentitydataAlloc(ProDrawing drawing, ProDtlentitydata* p_data) {
  return call("ProDtlentitydataAlloc", proe::standinC::get().model(drawing), [&](std::string&) {
    if (!proe::drawingOf(drawing) || !p_data) return PRO_TK_BAD_INPUTS;
    *p_data = proe::made<proDtlentitydataS>();
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlentitydataFree(ProDtlentitydata data) {
  return call("ProDtlentitydataFree", "", [&](std::string&) { return proe::freed(data); });
}

ProError ProDtlentitydataCurveSet(ProDtlentitydata data, const ProCurvedata* curve) {
  return call("ProDtlentitydataCurveSet", "", [&](std::string&) {
    // The type is read through the line member for arcs too, so line and arc must keep their type
    // field in the same place.
    if (!proe::known(data) || !curve || (curve->line.type != PRO_ENT_LINE && curve->line.type != PRO_ENT_ARC))
      return PRO_TK_BAD_INPUTS;
    proe::dtlEntityS& entity = data->entity;
    entity.curve = curve->line.type;
    if (curve->line.type == PRO_ENT_LINE) {
      // Using assign drops the values of a curve set earlier, so a record can go from an arc's 12
      // numbers back to a line's 6.
      entity.values.assign(curve->line.end1, curve->line.end1 + 3);
      entity.values.insert(entity.values.end(), curve->line.end2, curve->line.end2 + 3);
    } else {
      const ProArcdata& arc = curve->arc;
      // The order is fixed by the model file: vector1 at 0 to 2, vector2 at 3 to 5, origin at 6 to
      // 8, then start angle, end angle and radius at 9, 10 and 11.
      entity.values.assign(arc.vector1, arc.vector1 + 3);
      entity.values.insert(entity.values.end(), arc.vector2, arc.vector2 + 3);
      entity.values.insert(entity.values.end(), arc.origin, arc.origin + 3);
      entity.values.insert(entity.values.end(), {arc.start_angle, arc.end_angle, arc.radius});
    }
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlentitydataFontSet(ProDtlentitydata data, const char16_t* font) {
  const std::u16string text = proe::wideArgument(font);
  return call("ProDtlentitydataFontSet", proe::standinC::get().text(text), [&](std::string&) {
    if (!proe::known(data) || text.empty()) return PRO_TK_BAD_INPUTS;
    data->entity.font = text;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlentitydataColorSet(ProDtlentitydata data, const ProColor* color) {
  const std::string arguments =
      color ? std::to_string(color->method) + " " + std::to_string(color->value) : std::string("NULL");
  return call("ProDtlentitydataColorSet", arguments, [&](std::string&) {
    if (!proe::known(data) || !color) return PRO_TK_BAD_INPUTS;
    // Method and value are stored as given, without a range check.
    data->entity.colorMethod = color->method;
    data->entity.color = color->value;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlentityCreate(ProDrawing drawing, const ProDtlsymdef* symdef, ProDtlentitydata data,
                            ProDtlentity* p_entity) {
  return call("ProDtlentityCreate", proe::standinC::get().model(drawing) + ", " + proe::itemText(symdef),
              [&](std::string& outputs) {
                proMdlS* model = proe::drawingOf(drawing);
                proMdlS* owner = nullptr;
                proe::symdefS* definition = proe::definitionOf(symdef, &owner);
                // The definition must belong to the very drawing passed in, because the new id
                // comes from that drawing's counter. A curve has to be set first; font and color
                // are not demanded.
                if (!model || !definition || owner != model || !proe::known(data) || !p_entity ||
                    data->entity.curve == 0)
                  return PRO_TK_BAD_INPUTS;
                // Working on a copy leaves the record without an id, so the same data can create
                // several entities.
                proe::dtlEntityS entity = data->entity;
                entity.id = model->drawing.nextId++;
                // The definition pointer is still valid here because nothing was added to the
                // drawing's definitions since it was looked up.
                definition->entities.push_back(entity);
                *p_entity = {PRO_DRAFT_ENTITY, entity.id, drawing};
                outputs = "-> " + std::to_string(entity.id);
                return PRO_TK_NO_ERROR;
              });
}

ProError ProDtlsyminstdataAlloc(ProDrawing drawing, ProDtlsyminstdata* p_data) {
  return call("ProDtlsyminstdataAlloc", proe::standinC::get().model(drawing), [&](std::string&) {
    if (!proe::drawingOf(drawing) || !p_data) return PRO_TK_BAD_INPUTS;
    *p_data = proe::made<proDtlsyminstdataS>();
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsyminstdataFree(ProDtlsyminstdata data) {
  return call("ProDtlsyminstdataFree", "", [&](std::string&) { return proe::freed(data); });
}

ProError ProDtlsyminstdataDefSet(ProDtlsyminstdata data, const ProDtlsymdef* symdef) {
  return call("ProDtlsyminstdataDefSet", proe::itemText(symdef), [&](std::string&) {
    if (!proe::known(data) || !proe::definitionOf(symdef)) return PRO_TK_BAD_INPUTS;
    // Only the id is kept, not a pointer, and ProDtlsyminstCreate looks it up again in the drawing
    // that gets the instance.
    data->instance.definition = symdef->id;
    data->hasDefinition = true;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsyminstdataAttachtypeSet(ProDtlsyminstdata data, ProDtlattachType type) {
  return call("ProDtlsyminstdataAttachtypeSet", std::to_string(type), [&](std::string&) {
    // Free attachment is the only type accepted; another one leaves the record's type unchanged.
    if (!proe::known(data) || type != PRO_DTLATTACHTYPE_FREE) return PRO_TK_BAD_INPUTS;
    data->instance.attachType = type;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlattachAlloc(ProDtlattachType type, ProView view, const ProPoint3d position,
                           ProSelection selection, ProDtlattach* p_attach) {
  (void)view;
  (void)selection;
  const std::string arguments =
      std::to_string(type) + ", " + (position ? "(" + proe::numbers(position, 3) + ")" : std::string("NULL"));
  return call("ProDtlattachAlloc", arguments, [&](std::string&) {
    // The view and the selection play no part: a free attachment is just a finite point.
    if (type != PRO_DTLATTACHTYPE_FREE || !position || !p_attach || !proe::finite(position, 3))
      return PRO_TK_BAD_INPUTS;
    proDtlattachS* attach = proe::made<proDtlattachS>();
    std::copy(position, position + 3, attach->position);
    *p_attach = attach;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlattachFree(ProDtlattach attach) {
  return call("ProDtlattachFree", "", [&](std::string&) { return proe::freed(attach); });
}

ProError ProDtlsyminstdataAttachmentSet(ProDtlsyminstdata data, ProDtlattach attach) {
  return call("ProDtlsyminstdataAttachmentSet", "", [&](std::string&) {
    if (!proe::known(data) || !proe::known(attach)) return PRO_TK_BAD_INPUTS;
    // The point is copied into the record, so the attachment can be freed afterwards; a second
    // call replaces the first point.
    std::copy(attach->position, attach->position + 3, data->instance.at);
    data->hasAttachment = true;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsyminstCreate(ProDrawing drawing, ProDtlsyminstdata data, ProDtlsyminst* p_inst) {
  return call("ProDtlsyminstCreate", proe::standinC::get().model(drawing), [&](std::string& outputs) {
    proMdlS* model = proe::drawingOf(drawing);
    // The definition is checked again here, against this drawing, since the record may have been
    // filled for another one.
    if (!model || !proe::known(data) || !p_inst || !data->hasDefinition ||
        !proe::definitionIn(*model, data->instance.definition))
      return PRO_TK_BAD_INPUTS;
    proe::syminstS instance = data->instance;
    instance.id = model->drawing.nextId++;
    // A new instance is always hidden; it takes a call of ProDtlsyminstShow to set the flag that
    // the model file records as SHOWN.
    instance.shown = false;
    model->drawing.instances.push_back(instance);
    *p_inst = {PRO_SYMBOL_INSTANCE, instance.id, drawing};
    outputs = "-> " + std::to_string(instance.id);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProDtlsyminstShow(const ProDtlsyminst* inst) {
  return call("ProDtlsyminstShow", proe::itemText(inst), [&](std::string&) {
    // The type test matters because definitions and entities are named by the same kind of item,
    // told apart only by type.
    if (!inst || inst->type != PRO_SYMBOL_INSTANCE) return PRO_TK_BAD_INPUTS;
    proMdlS* model = proe::drawingOf(inst->owner);
    if (!model) return PRO_TK_BAD_INPUTS;
    for (proe::syminstS& instance : model->drawing.instances)
      if (instance.id == inst->id) {
        // Showing an instance that is already shown changes nothing and still succeeds.
        instance.shown = true;
        return PRO_TK_NO_ERROR;
      }
    // Reached when the drawing is live but holds no instance with this id.
    return PRO_TK_BAD_INPUTS;
  });
}
