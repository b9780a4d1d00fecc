/*
 * Turns objects into document elements and back, led by the schema of each object's class. Writer
 * and reader walk the schema's fields in the same order, so that order is part of the file's form
 * and changing it makes existing files unreadable. Saving runs from saveDocument through
 * documentTree to the writer, opening from openDocument through readDocumentTree to the reader.
 * Both descend into collections by calling themselves for each item. The entry points hold the
 * control's lock throughout and call one another, which works because it is recursive.
 */
#include "cad/automation/autoDocumentFile.h"

#include <filesystem>
#include <mutex>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"

namespace cadauto {

namespace {

namespace fs = std::filesystem;

// A path as the file holds it: relative to the root when it lies below it.
std::string writtenPath(const std::string& path, const std::string& root) {
  if (root.empty() || path.empty()) return path;
  const fs::path normal = fs::path(path).lexically_normal();
  // Compares whole path components as text, without looking at the disk. With root /d/p, the path
  // /d/p/a/b becomes a/b, while /d/p2/c gives ../p2/c, begins with ".." and is therefore written
  // unchanged.
  const fs::path relative = normal.lexically_relative(fs::path(root).lexically_normal());
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative.generic_string();
}

// The inverse of writtenPath: with root /d/p, a/b becomes /d/p/a/b. Absolute paths, and all paths
// when no root is set, stay as they are.
std::string readPath(const std::string& path, const std::string& root) {
  if (root.empty() || path.empty() || fs::path(path).is_absolute()) return path;
  return (fs::path(root) / path).lexically_normal().string();
}

IMetaTreeApi* storeOf(autoControlC& control, std::string& error) {
  IMetaTreeApi* store = control.store();
  if (!store) error = "the tree store cannot be loaded";
  return store;
}

// Whether the field has something to write: a value that is not empty, a collection with items.
bool holdsSomething(const autoObjectC& object, const autoFieldS& field) {
  // Only VT_EMPTY counts as nothing; a property holding 0 or an empty text is still written.
  if (field.kind != autoFieldS::collection) return object.property(field.name).vt != VT_EMPTY;
  // A collection field without a name means that the object is itself the collection.
  const autoObjectC* items = field.name.empty() ? &object : object.child(field.name);
  return items && items->count() > 0;
}

struct writerS {
  IMetaTreeApi& store;
  std::string root;
  std::string& error;

  metaTreePtrT element(const std::string& key) const {
    metaTreePtrT node = nullptr;
    (void)store.newElementNode(key, &node);
    return node;
  }
  // Answers a node the caller must release, or null with the message in error.
  metaTreePtrT write(const autoObjectC& object) const {
    const autoSchemaS& schema = object.cls().schema;
    if (schema.key.empty()) {
      error = "the class " + object.cls().name + " has no document form";
      return nullptr;
    }
    metaTreePtrT node = element(schema.key);
    for (const autoFieldS& field : schema.fields) {
      // Only optional fields may be left out. A required collection without items still gets its
      // empty element, because the reader insists on finding it.
      if (field.optional && !holdsSomething(object, field)) continue;
      // The part is hung on node before it is filled, so that it already belongs to the tree when
      // a failing item makes the whole node be released.
      metaTreePtrT part = element(field.key);
      (void)store.appendChild(part, node);
      if (field.kind == autoFieldS::property) {
        (void)store.appendChild(valueNode(store, object.property(field.name), nullptr), part);
      } else if (field.kind == autoFieldS::path) {
        metaTreePtrT text = nullptr;
        (void)store.newStringNode(writtenPath(valueText(object.property(field.name)), root), &text);
        (void)store.appendChild(text, part);
      } else if (const autoObjectC* items = field.name.empty() ? &object : object.child(field.name)) {
        // Collections count from 1 up to and including count(), as is usual in COM automation.
        for (size_t k = 1; k <= items->count(); ++k) {
          metaTreePtrT item = write(*items->item(k));
          if (!item) {
            (void)store.releaseNode(node);
            return nullptr;
          }
          (void)store.appendChild(item, part);
        }
      }
    }
    return node;
  }
};

struct readerS : autoTreeReaderS {
  std::string root;

  // Fills the object while reading, so a refusal can leave it partly filled, with items already
  // added.
  bool read(autoObjectC& object, metaTreePtrT node) const {
    const autoSchemaS& schema = object.cls().schema;
    if (schema.key.empty()) return fail(object.cls().name, "the class has no document form");
    if (key(node) != schema.key) return fail(nodeText(store, node), schema.key + " is expected");
    metaTreePtrT part = first(node);
    for (const autoFieldS& field : schema.fields) {
      const std::string where = schema.key + " " + field.key;
      // part moves on only when a field has used it. For fields A, optional B and C and a file
      // with A and C, B finds C, is passed over, and C then matches.
      if (field.optional && (!part || key(part) != field.key)) continue;
      if (!part || key(part) != field.key)
        return fail(schema.key, field.key + " is expected" + (part ? ", not " + nodeText(store, part) : ""));
      const metaTreePtrT content = first(part);
      if (field.kind == autoFieldS::collection) {
        autoObjectC* items = field.name.empty() ? &object : object.child(field.name);
        if (!items || !field.itemClass) return fail(where, "the object has no collection " + field.name);
        for (metaTreePtrT entry = content; entry; entry = next(entry)) {
          autoObjectC* item = items->addItem(*field.itemClass);
          if (!item) return fail(where, "no item can be made");
          // The nested read has already put its message into the shared error, so nothing is added
          // here.
          if (!read(*item, entry)) return false;
        }
      } else {
        if (!content || next(content)) return fail(where, "one value is expected");
        _variant_t value;
        if (!nodeValue(store, content, value, error)) return fail(where, error);
        if (field.kind == autoFieldS::path) {
          if (value.vt != VT_BSTR) return fail(where, "a path is a text");
          // The flag true makes _bstr_t copy the text; without the copy, both it and the variant
          // would free the same BSTR.
          value = _variant_t(readPath(_bstr_t(value.bstrVal, true).toUtf8(), root).c_str());
        }
        object.setProperty(field.name, value);
      }
      part = next(part);
    }
    // Whatever is left after the last field is unknown, repeated or out of order, and refuses the
    // element.
    if (part) return fail(schema.key, "unexpected " + nodeText(store, part));
    return true;
  }
};

}  // namespace

metaTreePtrT documentTree(const autoObjectC& document, std::string& error) {
  autoControlC& control = document.control();
  std::lock_guard<std::recursive_mutex> guard(control.lock());
  IMetaTreeApi* store = storeOf(control, error);
  if (!store) return nullptr;
  return writerS{*store, control.root(), error}.write(document);
}

bool saveDocument(const autoObjectC& document, const std::string& path, std::string& error) {
  autoControlC& control = document.control();
  std::lock_guard<std::recursive_mutex> guard(control.lock());
  metaTreePtrT tree = documentTree(document, error);
  if (!tree) return false;
  int32_t written = 0;
  // A tree was made, so the store is present here. The tree is released before the outcome is
  // judged, which covers the failing case as well.
  const unsigned status = control.store()->writeFile(tree, path.c_str(), 1, 1, &written);
  (void)control.store()->releaseNode(tree);
  if (status != 0 || written != 1) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool readDocumentTree(autoObjectC& document, metaTreePtrT element, std::string& error) {
  autoControlC& control = document.control();
  std::lock_guard<std::recursive_mutex> guard(control.lock());
  IMetaTreeApi* store = storeOf(control, error);
  if (!store) return false;
  return readerS{{*store, error}, control.root()}.read(document, element);
}

bool openDocument(autoObjectC& document, const std::string& path, std::string& error) {
  autoControlC& control = document.control();
  std::lock_guard<std::recursive_mutex> guard(control.lock());
  IMetaTreeApi* store = storeOf(control, error);
  if (!store) return false;
  metaTreePtrT first = nullptr;
  // A read that succeeds but yields no node is refused too; with no message from the store, the
  // file is reported as holding nothing.
  if (store->readFile(path.c_str(), &first) != 0 || !first) {
    (void)store->getReadError(&error);
    error = path + ": " + (error.empty() ? std::string("the file holds nothing") : error);
    return false;
  }
  metaTreePtrT second = nullptr;
  (void)store->getNextSibling(first, &second);
  bool read = false;
  // A document is exactly one top-level element; with a second one present, nothing is read into
  // the object.
  if (second) {
    error = path + ": the file holds more than one element";
  } else {
    read = readDocumentTree(document, first, error);
    if (!read) error = path + ": " + error;
  }
  // Releases the whole chain, including any further siblings, whether or not the document was
  // accepted.
  releaseChain(*store, first);
  return read;
}

}  // namespace cadauto
