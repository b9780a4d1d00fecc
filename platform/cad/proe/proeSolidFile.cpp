// The fields of parts and assemblies in model files and the session state: the item counter,
// features with their element trees as rows, groups and patterns (TOOLKIT.md, "Model files").
#include <cmath>

#include "cad/automation/autoValue.h"
#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

// Writing.

struct writerS {
  // Nothing here releases the store, so it must outlive the writer.
  IMetaTreeApi& store;
  // Failure sticks: once a store call fails, the helpers below skip their own calls, and
  // writeSolidFields returns this flag at the end. Set it back to true and a half-written tree
  // would pass as complete.
  bool good = true;

  // Returns null both when this child cannot be made and when an earlier write failed, so a null
  // check on the result is enough for callers to stop.
  metaTreePtrT element(metaTreePtrT parent, const char* key) {
    metaTreePtrT made = nullptr;
    good = good && store.createChild(parent, key, -1, &made) == 0;
    return good ? made : nullptr;
  }
  // A value node is made on its own first and then hung under the parent. The && chain keeps a
  // failed creation from being appended.
  void integer(metaTreePtrT parent, int value) {
    metaTreePtrT made = nullptr;
    good = good && store.newIntNode(value, &made) == 0 && store.appendChild(made, parent) == 0;
  }
  void number(metaTreePtrT parent, double value) {
    metaTreePtrT made = nullptr;
    good = good && store.newDoubleNode(value, &made) == 0 && store.appendChild(made, parent) == 0;
  }
  void text(metaTreePtrT parent, std::u16string_view value) {
    metaTreePtrT made = nullptr;
    good = good && store.newStringNode(utf8(value), &made) == 0 && store.appendChild(made, parent) == 0;
  }
  // Writes KEY(value), the one-integer form that readerS::field expects back.
  void field(metaTreePtrT parent, const char* key, int value) {
    if (metaTreePtrT made = element(parent, key)) integer(made, value);
  }
  // The element is made even for an empty list, because readerS::ids refuses a missing key but
  // accepts one without values.
  void ids(metaTreePtrT parent, const char* key, const std::vector<int>& values) {
    metaTreePtrT made = element(parent, key);
    for (const int value : values)
      if (made) integer(made, value);
  }
  // The order is fixed, since the reader goes by position: item type, id, owner's name, owner's
  // type, then PATH when there is one.
  void selection(metaTreePtrT parent, const selectionS& value) {
    metaTreePtrT made = element(parent, "SELECTION");
    if (!made) return;
    integer(made, value.item.type);
    integer(made, value.item.id);
    // A live owner gives its current name and type. The stored ones are used only when no owner is
    // found, so a reference to a model outside the session still keeps its target.
    const proMdlS* owner = ownerOf(value);
    text(made, owner ? owner->name : value.ownerName);
    integer(made, owner ? owner->type : value.ownerType);
    if (!value.hasPath) return;
    const proMdlS* top = pathOwnerOf(value);
    metaTreePtrT path = element(made, "PATH");
    if (!path) return;
    text(path, top ? top->name : value.pathOwnerName);
    // The ids follow the top assembly's name directly and carry no count; the reader counts them
    // as it goes.
    for (int i = 0; i < value.path.table_num; ++i) integer(path, value.path.comp_id_table[i]);
  }
  // The tree is written flat, in the order of the rows. Nesting lives only in each row's level, so
  // reordering the rows would change parents.
  void rows(metaTreePtrT parent, const std::vector<rowS>& tree) {
    metaTreePtrT made = element(parent, "TREE");
    for (const rowS& row : tree) {
      metaTreePtrT line = made ? element(made, "ROW") : nullptr;
      if (!line) return;
      integer(line, row.level);
      integer(line, row.id);
      // The type comes before the value because the reader uses it to decide what must follow. A
      // type without a case below is written as these three integers alone.
      integer(line, row.value.type);
      switch (row.value.type) {
        case PRO_VALUE_TYPE_INT:
          integer(line, row.value.i);
          break;
        case PRO_VALUE_TYPE_DOUBLE:
          number(line, row.value.d);
          break;
        case PRO_VALUE_TYPE_WSTRING:
          text(line, row.value.w);
          break;
        case PRO_VALUE_TYPE_SELECTION:
          selection(line, row.value.r);
          break;
        case PRO_VALUE_TYPE_MATRIX:
          // The numbers go out row by row, the order in which the reader puts them back by index.
          if (metaTreePtrT matrix = element(line, "MATRIX"))
            for (const auto& matrixRow : row.value.m)
              for (double d : matrixRow) number(matrix, d);
          break;
        case PRO_VALUE_TYPE_POINTER:
          // A model a pointer names is kept by name; another pointer is kept in session only.
          if (const proMdlS* model = standinC::get().live(static_cast<ProMdl>(pointerOf(row.value)))) {
            metaTreePtrT named = element(line, "MODEL");
            if (named) {
              text(named, model->name);
              integer(named, model->type);
            }
          } else if (!row.value.model.empty()) {
            // The model is not in session, but its name is known from an earlier read. Writing it
            // again keeps the reference through a read and a save.
            metaTreePtrT named = element(line, "MODEL");
            if (named) {
              text(named, row.value.model);
              integer(named, row.value.modelType);
            }
          }
          break;
        default:
          break;
      }
    }
  }
};

// Reading: every element in its place, else a message naming it.

struct readerS {
  IMetaTreeApi& store;
  std::string& error;

  // Only the first message is kept, so the innermost reader, which knows the cause best, names it,
  // and callers can fail again without covering it. It returns false so that a reader can fail in
  // one return statement.
  bool fail(const std::string& what) {
    if (error.empty()) error = what;
    return false;
  }
  // A null node simply has no key, so readers can test past the end of a chain without a check of
  // their own.
  bool isKey(metaTreePtrT node, const char* key) { return node && keyOf(store, node) == key; }
  // Takes only nodes of the integer class, so a double such as 3.0 is refused where an id or a
  // type is due. It sets no message and leaves out unchanged on failure; the caller knows which
  // element it was reading.
  bool integer(metaTreePtrT node, int& out) {
    int32_t nodeClass = -1;
    double value = 0;
    if (!node || store.getNodeClass(node, &nodeClass) != 0 || nodeClass != metaNodeInteger ||
        store.getNumber(node, &value) != 0)
      return false;
    out = static_cast<int>(value);
    return true;
  }
  // Wider than integer(): whatever node the store counts as a number will do.
  bool number(metaTreePtrT node, double& out) {
    int32_t yes = 0;
    return node && store.isNumber(node, &yes) == 0 && yes && store.getNumber(node, &out) == 0;
  }
  bool text(metaTreePtrT node, std::u16string& out) {
    int32_t yes = 0;
    std::string value;
    if (!node || store.isString(node, &yes) != 0 || !yes || store.getStringText(node, &value) != 0)
      return false;
    out = wide(value);
    return true;
  }
  // KEY(integer) as the field at node; moves node on.
  bool field(metaTreePtrT& node, const char* key, const std::string& where, int& out) {
    // A wrong key gives a null value, so a missing element, an empty one and one of the wrong kind
    // end in the same message.
    const metaTreePtrT value = isKey(node, key) ? firstOf(store, node) : nullptr;
    if (!value || nextOf(store, value) || !integer(value, out))
      return fail(where + ": " + key + " holds one integer");
    // The node moves on only after success. The calling readers rely on this to walk their
    // elements in a fixed order.
    node = nextOf(store, node);
    return true;
  }
  // A flag is optional, so this returns true either way. An element with content is not taken as a
  // flag and stays at node: HIDDEN(1) in a feature leaves hidden false and then fails where TREE
  // is expected.
  bool flag(metaTreePtrT& node, const char* key, bool& out) {
    out = isKey(node, key) && !firstOf(store, node);
    if (out) node = nextOf(store, node);
    return true;
  }
  // Appends to out, so the caller passes an empty list. An element without values is accepted
  // here; group() adds its own check for that.
  bool ids(metaTreePtrT& node, const char* key, const std::string& where, std::vector<int>& out) {
    if (!isKey(node, key)) return fail(where + ": " + key + " is missing");
    for (metaTreePtrT value = firstOf(store, node); value; value = nextOf(store, value)) {
      int id = 0;
      if (!integer(value, id)) return fail(where + ": " + key + " holds integers");
      out.push_back(id);
    }
    node = nextOf(store, node);
    return true;
  }
  // Takes the SELECTION element itself and, unlike field() or rows(), leaves moving on to the
  // caller. The owner's name and type are kept beside the pointer, which may stay null.
  bool selection(metaTreePtrT node, selectionS& out) {
    const std::string what = "SELECTION holds an item type, an id, the owner's name and type";
    metaTreePtrT value = firstOf(store, node);
    if (!integer(value, out.item.type)) return fail(what);
    value = nextOf(store, value);
    if (!integer(value, out.item.id)) return fail(what);
    value = nextOf(store, value);
    if (!text(value, out.ownerName)) return fail(what);
    value = nextOf(store, value);
    // extensionOf() knows parts, assemblies, drawings and 2D sections, and its empty result marks
    // another number as no model type.
    if (!integer(value, out.ownerType) || extensionOf(out.ownerType).empty()) return fail(what);
    value = nextOf(store, value);
    if (isKey(value, "PATH")) {
      metaTreePtrT part = firstOf(store, value);
      std::u16string top;
      if (!text(part, top)) return fail("PATH holds the top assembly's name and component ids");
      out.hasPath = true;
      out.pathOwnerName = top;
      // This is null when the assembly is not in session; the name stored above still says which
      // one is meant.
      out.path.owner = standinC::get().find(top, PRO_MDL_ASSEMBLY);
      for (part = nextOf(store, part); part; part = nextOf(store, part)) {
        // The bound is tested before integer() writes into the slot, so an id too many fails
        // instead of landing past the table. The count rises only once the id was read.
        if (out.path.table_num >= PRO_MAX_ASSEM_LEVEL ||
            !integer(part, out.path.comp_id_table[out.path.table_num]))
          return fail("PATH holds at most 25 component ids");
        ++out.path.table_num;
      }
      value = nextOf(store, value);
    }
    if (value) return fail("SELECTION: unknown element " + cadauto::nodeText(store, value));
    // A selection of the model being read finds no owner here, because that model is not in
    // session yet. readSolidFields fills it in afterwards.
    out.item.owner = standinC::get().find(out.ownerName, out.ownerType);
    return true;
  }
  // Reads the flat rows back and checks that their levels form one tree. After a row at level 2
  // the next may be at 1, 2 or 3; level 4 would skip a parent, and a second level 0 would be a
  // second root.
  bool rows(metaTreePtrT& node, const std::string& where, std::vector<rowS>& out) {
    if (!isKey(node, "TREE")) return fail(where + ": TREE is missing");
    const std::string what = "ROW holds a level, an element id, a value type and the value";
    std::vector<int> open;
    for (metaTreePtrT line = firstOf(store, node); line; line = nextOf(store, line)) {
      rowS row;
      metaTreePtrT value = firstOf(store, line);
      if (!isKey(line, "ROW") || !integer(value, row.level)) return fail(where + ": " + what);
      value = nextOf(store, value);
      if (!integer(value, row.id)) return fail(where + ": " + what);
      value = nextOf(store, value);
      if (!integer(value, row.value.type)) return fail(where + ": " + what);
      value = nextOf(store, value);
      // The first row is the root, each other row one level below an open row.
      if (out.empty() ? row.level != 0 : row.level < 1 || row.level > out.back().level + 1)
        return fail(where + ": ROW " + std::to_string(out.size()) + " is at no level below an open row");
      // Stays true while the value fits its type. The mismatches meet in the one check after the
      // switch, which also refuses a second value.
      bool held = true;
      switch (row.value.type) {
        case PRO_VALUE_UNUSED:
        case PRO_VALUE_TYPE_COLLECTION:
          // These types carry no value, so the row must end after its type.
          held = !value;
          break;
        case PRO_VALUE_TYPE_INT:
          held = integer(value, row.value.i);
          break;
        case PRO_VALUE_TYPE_DOUBLE:
          held = number(value, row.value.d);
          break;
        case PRO_VALUE_TYPE_WSTRING:
          held = text(value, row.value.w);
          break;
        case PRO_VALUE_TYPE_SELECTION:
          if (!isKey(value, "SELECTION")) return fail(where + ": " + what);
          // selection() has already set its own, more exact message, so this returns without
          // adding one.
          if (!selection(value, row.value.r)) return false;
          break;
        case PRO_VALUE_TYPE_MATRIX: {
          std::vector<double> n;
          held = isKey(value, "MATRIX") && numbersOf(store, value, 16, n);
          // Index k runs along the rows: k = 6 goes to m[1][2], since 6 / 4 is 1 and 6 % 4 is 2.
          // Testing held first keeps the loop off n when the numbers were not read.
          for (size_t k = 0; held && k < 16; ++k) row.value.m[k / 4][k % 4] = n[k];
          break;
        }
        case PRO_VALUE_TYPE_POINTER:
          if (isKey(value, "MODEL")) {
            metaTreePtrT part = firstOf(store, value);
            std::u16string name;
            int type = 0;
            if (!text(part, name) || !integer(nextOf(store, part), type) ||
                nextOf(store, nextOf(store, part)))
              return fail("MODEL holds a model's name and type");
            if (extensionOf(type).empty()) return fail("MODEL holds a model's name and type");
            row.value.model = name;
            row.value.modelType = type;
            // May be null for a model that is not in session. The name and type set above let the
            // writer name it again, and let readSolidFields recognise the model being read.
            row.value.p = standinC::get().find(name, type);
          } else {
            // A pointer that names no model was written without a value, so the row has to end
            // here.
            held = !value;
          }
          break;
        default:
          // An unknown type is refused, since there is no telling what should follow it.
          held = false;
      }
      if (!held || (value && nextOf(store, value))) return fail(where + ": " + what);
      out.push_back(std::move(row));
    }
    // feature() takes the front row without a check and depends on this refusal of an empty tree.
    if (out.empty()) return fail(where + ": TREE holds no row");
    node = nextOf(store, node);
    return true;
  }
  bool name(metaTreePtrT& node, const std::string& where, std::u16string& out) {
    const metaTreePtrT value = isKey(node, "NAME") ? firstOf(store, node) : nullptr;
    // The name must be shorter than a ProName, which leaves room for the closing zero. A missing
    // NAME gives a null value, and text() refuses that before the next node is asked for.
    if (!text(value, out) || nextOf(store, value) || out.empty() || out.size() >= std::size(ProName{}))
      return fail(where + ": NAME holds one name");
    node = nextOf(store, node);
    return true;
  }

  // The elements must come in the order writeSolidFields gives them, because each step looks only
  // at the current one and moves past it when it fits. The local variable field hides the method
  // of that name, hence this->field.
  bool feature(metaTreePtrT node, featureS& out) {
    metaTreePtrT field = firstOf(store, node);
    // A feature without NAME has no name of its own (its default name stands for it).
    if (!this->field(field, "ID", "FEATURE", out.id) ||
        (isKey(field, "NAME") && !name(field, "FEATURE", out.name)) ||
        !this->field(field, "STATUS", "FEATURE", out.status) ||
        !this->field(field, "FLAGS", "FEATURE", out.flags))
      return false;
    // The three flags are optional but keep this order. One that comes late is not picked up and
    // fails at TREE.
    flag(field, "INCOMPLETE", out.incomplete);
    flag(field, "HIDDEN", out.hidden);
    flag(field, "READONLY", out.readonly);
    while (isKey(field, "GEOMITEM")) {
      geomitemS item;
      metaTreePtrT value = firstOf(store, field);
      if (!integer(value, item.type) || !integer(nextOf(store, value), item.id))
        return fail("GEOMITEM holds an item type, an id and a name (optional)");
      value = nextOf(store, nextOf(store, value));
      // The name is optional and is told from what follows by its lack of a key: a node without
      // one is the name, a keyed one is already VALUE or geometry.
      if (value && keyOf(store, value).empty()) {
        if (!text(value, item.name)) return fail("GEOMITEM holds an item type, an id and a name (optional)");
        value = nextOf(store, value);
      }
      // A dimension's value.
      if ((item.type == PRO_DIMENSION || item.type == PRO_REF_DIMENSION) && isKey(value, "VALUE")) {
        // VALUE is looked for only on the two dimension types. hasValue records that it was there,
        // so a dimension of 0 differs from one without a value.
        std::vector<double> n;
        if (!numbersOf(store, value, 1, n)) return fail("GEOMITEM: VALUE holds one number");
        item.hasValue = true;
        item.value = n[0];
        value = nextOf(store, value);
      }
      // Then its geometry, when the file gives it.
      if (!readShape(store, value, item.shape, error)) return false;
      out.geometry.push_back(std::move(item));
      field = nextOf(store, field);
    }
    while (isKey(field, "SECTION")) {
      selectionS section;
      const metaTreePtrT value = firstOf(store, field);
      if (!isKey(value, "SELECTION") || nextOf(store, value)) return fail("SECTION holds one SELECTION");
      if (!selection(value, section)) return false;
      // The order of the sections is kept, and the file may hold none at all.
      out.sections.push_back(std::move(section));
      field = nextOf(store, field);
    }
    if (!rows(field, "FEATURE", out.tree)) return false;
    // The file has no element for the feature's type. It is taken from the first integer row with
    // the feature type id directly below the root, so out.type and the tree agree after a read.
    const rowS* type = nullptr;
    for (const rowS& row : out.tree)
      if (row.level == 1 && row.id == PRO_E_FEATURE_TYPE && row.value.type == PRO_VALUE_TYPE_INT) {
        type = &row;
        break;
      }
    if (out.tree.front().id != PRO_E_FEATURE_TREE || !type)
      return fail("FEATURE: TREE is no feature tree with a feature type");
    out.type = type->value.i;
    if (isKey(field, "COMPONENT")) {
      // readComponent and readUdfRecord get the selection reader as a callback, so selections
      // inside their records follow the same rules and report through the same error.
      const auto reference = [&](metaTreePtrT node, selectionS& made) { return selection(node, made); };
      if (!readComponent(store, field, out, reference, error)) return false;
      field = nextOf(store, field);
    }
    if (isKey(field, "UDF")) {
      const auto reference = [&](metaTreePtrT node, selectionS& made) { return selection(node, made); };
      if (!readUdfRecord(store, field, out, reference, error)) return false;
      field = nextOf(store, field);
    }
    // Whatever is left here is either unknown or a known element out of its order; both are
    // reported by key.
    if (field) return fail("FEATURE: unknown element " + keyOf(store, field));
    return true;
  }
  bool group(metaTreePtrT node, groupS& out) {
    metaTreePtrT field = firstOf(store, node);
    if (!this->field(field, "ID", "GROUP", out.id) || !name(field, "GROUP", out.name) ||
        !ids(field, "MEMBERS", "GROUP", out.members))
      return false;
    // An empty MEMBERS element passes ids(), so the rule that a group has at least one feature is
    // kept here.
    if (out.members.empty()) return fail("GROUP: MEMBERS holds no feature");
    return field ? fail("GROUP: unknown element " + keyOf(store, field)) : true;
  }
  bool pattern(metaTreePtrT node, patternS& out) {
    metaTreePtrT field = firstOf(store, node);
    if (!this->field(field, "ID", "PATTERN", out.id) ||
        !this->field(field, "CLASS", "PATTERN", out.patternClass) ||
        !this->field(field, "LEADER", "PATTERN", out.leader) ||
        !ids(field, "ORIGINALS", "PATTERN", out.originals) ||
        !ids(field, "MEMBERS", "PATTERN", out.members) || !rows(field, "PATTERN", out.tree))
      return false;
    // ORIGINALS and MEMBERS may be empty, unlike a group's members. Only the class is limited to
    // the feature and group kinds.
    if (out.patternClass != PRO_FEAT_PATTERN && out.patternClass != PRO_GROUP_PATTERN)
      return fail("PATTERN: CLASS is 0 or 1");
    return field ? fail("PATTERN: unknown element " + keyOf(store, field)) : true;
  }
};

// Whether every id the groups and patterns name is a feature, and no id is used twice.
bool consistent(const solidS& solid, std::string& error) {
  // Features, their geometry, groups, patterns and notes share one numbering, so their ids are
  // pooled in all to find clashes across kinds. The list features stays apart because only
  // features may be members or leaders.
  std::vector<int> features, all;
  for (const featureS& feature : solid.features) {
    features.push_back(feature.id);
    all.push_back(feature.id);
    for (const geomitemS& item : feature.geometry) all.push_back(item.id);
  }
  for (const groupS& group : solid.groups) all.push_back(group.id);
  for (const patternS& pattern : solid.patterns) all.push_back(pattern.id);
  for (const noteS& note : solid.notes) all.push_back(note.id);
  // Sorting brings equal ids side by side and puts the smallest and largest at the ends, which the
  // next two checks rely on.
  std::sort(all.begin(), all.end());
  if (std::adjacent_find(all.begin(), all.end()) != all.end())
    return (error = "an item id is used twice"), false;
  // Ids start at 1 and must lie below the counter, or the next new item would get one already
  // taken. With ids 1, 2 and 5, a counter of 5 fails and 6 passes.
  if (!all.empty() && (all.front() < 1 || all.back() >= solid.nextId))
    return (error = "ITEMS: an item id is not below the next id"), false;
  // Looks among features only, so a group whose member is the id of a geometry item or of another
  // group is refused.
  const auto known = [&](int id) { return std::count(features.begin(), features.end(), id) > 0; };
  for (const groupS& group : solid.groups)
    for (const int id : group.members)
      if (!known(id)) return (error = "GROUP: MEMBERS names no feature " + std::to_string(id)), false;
  for (const patternS& pattern : solid.patterns) {
    if (!known(pattern.leader)) return (error = "PATTERN: LEADER names no feature"), false;
    for (const std::vector<int>* list : {&pattern.originals, &pattern.members})
      for (const int id : *list)
        if (!known(id)) return (error = "PATTERN: names no feature " + std::to_string(id)), false;
  }
  return true;
}

}  // namespace

// Writes the fields in the order readSolidFields demands: accuracy, counter, features, groups,
// patterns, notes. On a false result the element may already hold part of them, so the caller must
// not keep it.
bool writeSolidFields(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model) {
  const solidS& solid = model.solid;
  writerS out{store};
  // ACCURACY(type value), once it was set.
  if (solid.accuracy.set)
    if (metaTreePtrT accuracy = out.element(element, "ACCURACY")) {
      out.integer(accuracy, solid.accuracy.type);
      out.number(accuracy, solid.accuracy.value);
    }
  // Ids run from 1 to just below the counter, so at 1 there can be no items and the counter is
  // left out too. The reader accepts a solid that is empty or has only ACCURACY.
  if (solid.nextId <= 1) return out.good;
  out.field(element, "ITEMS", solid.nextId);
  for (const featureS& feature : solid.features) {
    metaTreePtrT made = out.element(element, "FEATURE");
    // element() has already cleared good, so leaving the loop still ends in a false result.
    if (!made) break;
    out.field(made, "ID", feature.id);
    // An empty name is left out, not written as empty text, because the reader refuses an empty
    // NAME.
    if (!feature.name.empty())
      if (metaTreePtrT name = out.element(made, "NAME")) out.text(name, feature.name);
    out.field(made, "STATUS", feature.status);
    out.field(made, "FLAGS", feature.flags);
    // These flags are written by presence alone, with no value inside.
    if (feature.incomplete) out.element(made, "INCOMPLETE");
    if (feature.hidden) out.element(made, "HIDDEN");
    if (feature.readonly) out.element(made, "READONLY");
    for (const geomitemS& item : feature.geometry) {
      metaTreePtrT geometry = out.element(made, "GEOMITEM");
      if (!geometry) break;
      out.integer(geometry, item.type);
      out.integer(geometry, item.id);
      if (!item.name.empty()) out.text(geometry, item.name);
      if (item.hasValue)
        if (metaTreePtrT kept = out.element(geometry, "VALUE")) out.number(kept, item.value);
      // Testing good first skips the shape after an earlier failure, and the assignment carries
      // the shape's own result into the flag.
      out.good = out.good && writeShape(store, geometry, item.shape);
    }
    for (const selectionS& section : feature.sections)
      if (metaTreePtrT kept = out.element(made, "SECTION")) out.selection(kept, section);
    out.rows(made, feature.tree);
    out.good =
        out.good && writeComponent(store, made, feature, [&](metaTreePtrT parent, const selectionS& value) {
          out.selection(parent, value);
        });
    out.good =
        out.good && writeUdfRecord(store, made, feature, [&](metaTreePtrT parent, const selectionS& value) {
          out.selection(parent, value);
        });
  }
  for (const groupS& group : solid.groups) {
    metaTreePtrT made = out.element(element, "GROUP");
    if (!made) break;
    out.field(made, "ID", group.id);
    // Unlike a feature's, a group's name is written in every case, because the reader requires it.
    if (metaTreePtrT name = out.element(made, "NAME")) out.text(name, group.name);
    out.ids(made, "MEMBERS", group.members);
  }
  for (const patternS& pattern : solid.patterns) {
    metaTreePtrT made = out.element(element, "PATTERN");
    if (!made) break;
    out.field(made, "ID", pattern.id);
    out.field(made, "CLASS", pattern.patternClass);
    out.field(made, "LEADER", pattern.leader);
    out.ids(made, "ORIGINALS", pattern.originals);
    out.ids(made, "MEMBERS", pattern.members);
    out.rows(made, pattern.tree);
  }
  for (const noteS& note : solid.notes)
    out.good = out.good && writeNote(store, element, note, [&](metaTreePtrT parent, const selectionS& value) {
                 out.selection(parent, value);
               });
  return out.good;
}

// Everything is read into a local solid that replaces the model's only after the last check, so a
// failed read leaves model.solid as it was. A null first means the file gives no solid fields, and
// the model's are emptied.
bool readSolidFields(IMetaTreeApi& store, metaTreePtrT first, proMdlS& model, std::string& error) {
  solidS solid;
  readerS in{store, error};
  metaTreePtrT field = first;
  if (!field) {
    model.solid = {};
    return true;
  }
  // The fields of a solid start with its item counter; anything else here is not one of its fields
  // (a model field out of its order, say).
  if (in.isKey(field, "ACCURACY")) {
    const metaTreePtrT type = firstOf(store, field);
    const metaTreePtrT value = type ? nextOf(store, type) : nullptr;
    accuracyS& accuracy = solid.accuracy;
    accuracy.set = true;
    // Written as not above 0, the test also refuses a NaN. A missing type or value fails in
    // integer() or number() before the chain is followed further.
    if (!in.integer(type, accuracy.type) || !in.number(value, accuracy.value) || nextOf(store, value) ||
        (accuracy.type != PRO_ACCURACY_RELATIVE && accuracy.type != PRO_ACCURACY_ABSOLUTE) ||
        !(accuracy.value > 0))
      return in.fail("ACCURACY holds a type (1 or 2) and a value above 0");
    field = nextOf(store, field);
    // The writer produces ACCURACY alone for a model without items, so this is a complete solid.
    if (!field) {
      model.solid = std::move(solid);
      return true;
    }
  }
  // A feature, group or pattern that comes without the counter passes this test on purpose and
  // fails on the next line, where the message names the missing ITEMS.
  if (!in.isKey(field, "ITEMS") && !in.isKey(field, "FEATURE") && !in.isKey(field, "GROUP") &&
      !in.isKey(field, "PATTERN"))
    return in.fail("PROEMODEL: unknown element " + keyOf(store, field));
  if (!in.field(field, "ITEMS", "PROEMODEL", solid.nextId)) return false;
  // Each loop takes one kind and stops at the first element of another. A FEATURE after a GROUP is
  // therefore met by no loop and ends as an unknown element below.
  for (; in.isKey(field, "FEATURE"); field = nextOf(store, field)) {
    featureS feature;
    if (!in.feature(field, feature)) return false;
    solid.features.push_back(std::move(feature));
  }
  for (; in.isKey(field, "GROUP"); field = nextOf(store, field)) {
    groupS group;
    if (!in.group(field, group)) return false;
    solid.groups.push_back(std::move(group));
  }
  for (; in.isKey(field, "PATTERN"); field = nextOf(store, field)) {
    patternS pattern;
    if (!in.pattern(field, pattern)) return false;
    solid.patterns.push_back(std::move(pattern));
  }
  for (; in.isKey(field, "NOTE"); field = nextOf(store, field)) {
    noteS note;
    if (!readNote(
            store, field, note, [&](metaTreePtrT node, selectionS& out) { return in.selection(node, out); },
            error))
      return false;
    solid.notes.push_back(std::move(note));
  }
  if (field) return in.fail("PROEMODEL: unknown element " + keyOf(store, field));
  // This has to wait until everything is read, since groups and patterns name features and the ids
  // are compared across all kinds.
  if (!consistent(solid, error)) return false;
  // Selections of the model's own items name the model, which is not in session yet.
  const auto own = [&](selectionS& selection) {
    if (!selection.item.owner && selection.ownerType == model.type && selection.ownerName == model.name)
      selection.item.owner = &model;
  };
  for (featureS& feature : solid.features) {
    for (rowS& row : feature.tree) {
      if (row.value.type == PRO_VALUE_TYPE_SELECTION) own(row.value.r);
      // Only a pointer still null is filled, so one already resolved to a model in session stays.
      // It stores the address of model, which must therefore stay in place after this returns.
      if (row.value.type == PRO_VALUE_TYPE_POINTER && !row.value.p && row.value.modelType == model.type &&
          row.value.model == model.name)
        row.value.p = &model;
    }
    for (selectionS& section : feature.sections) own(section);
  }
  for (noteS& note : solid.notes)
    for (auto& attachment : note.attachments) own(attachment.first);
  // The pointers set above lead to the model and not into the local solid, so moving the solid
  // leaves them valid.
  model.solid = std::move(solid);
  return true;
}

}  // namespace proe
