/*
 * Turns a model of materials, faces and nested groups into line-based text and back. Writing walks
 * the model recursively and appends to one string. Reading moves a cursor over the text that
 * remembers its first failure, so the fields of a record can be read in a row and checked once,
 * while a stack of open groups decides where the next face or group goes. Materials come before
 * entities on both sides, because a face refers to its material by name and the reader looks that
 * name up at once.
 */
#include "skp/text/skpText.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <type_traits>

#include "skp/SkpWriter.h"
#include "textcodec/utf8.h"

namespace skptext {

// Catches the index up with the materials appended since the last call, then looks the name up.
// emplace leaves an existing entry alone, so the first of two equal names wins. The stored
// pointers survive growth of the vector because each material has its own allocation. The call
// changes mutable members, so threads that share a model need a lock even for this const method.
const materialS* modelS::findMaterial(const std::string& name) const {
  for (; indexed_ < materials.size(); ++indexed_) {
    const materialS* material = materials[indexed_].get();
    (void)byName_.emplace(material->name, material);
  }
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

std::string modelS::freeMaterialName(const std::string& base) const {
  if (!findMaterial(base)) return base;
  // The reference stays valid through the loop, since findMaterial changes byName_ and not this
  // map. With Wood and Wood#1 present, number starts at 1, Wood#1 is taken, and the loop stops at
  // Wood#2. The number is not moved past the result, so asking again before that material is
  // appended gives Wood#2 again.
  int32_t& number = nextNumber_.try_emplace(base, 1).first->second;
  std::string name = base + "#" + std::to_string(number);
  while (findMaterial(name)) name = base + "#" + std::to_string(++number);
  return name;
}

namespace {

constexpr const char* kMagic = "SKETCHUP-TEXT";

void putQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    // A plain char may be signed, and a UTF-8 byte taken as a negative number would count as below
    // 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", u);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

void putDouble(std::string& out, double value) {
  char text[32];
  // Without a format or precision, to_chars gives the shortest digits that read back as the same
  // double, whatever the locale.
  const auto end = std::to_chars(text, text + sizeof text, value);
  out.append(text, end.ptr);
}

void putInt(std::string& out, int64_t value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value);
  out.append(text, end.ptr);
}

void putEntities(std::string& out, const entitiesS& entities, int32_t depth);

template <class Value>
void putNumber(std::string& out, Value value) {
  if constexpr (std::is_floating_point_v<Value>)
    putDouble(out, value);
  else
    putInt(out, value);
}

// " (a b c ...)": the values as numbers between parentheses.
template <class... Values>
void putTuple(std::string& out, Values... values) {
  out += " (";
  // Empty before the first value only; the fold runs left to right, so 1, 0, 2.5 give (1 0 2.5).
  const char* separator = "";
  ((out += separator, putNumber(out, values), separator = " "), ...);
  out += ')';
}

void putFace(std::string& out, const faceS& face, int32_t depth) {
  out.append(static_cast<size_t>(2 * depth), ' ');
  out += "FACE";
  for (const vertexS& v : face.vertices) putTuple(out, v.x, v.y, v.z);
  out += " EDGES";
  for (const edgeS& e : face.edges)
    putTuple(out, int64_t{e.soft}, int64_t{e.smooth}, int64_t{e.hidden}, int64_t{e.tag});
  // No FRONT means no material; readFace takes the end of the line for that.
  if (!face.front.empty()) {
    out += " FRONT ";
    putQuoted(out, face.front);
  }
  out += '\n';
}

// Faces of a level come before its groups, whatever order they were read in. The indent is for
// people only: the reader skips blanks and finds the nesting from GROUP and END. The pointers in
// groups must not be null.
void putEntities(std::string& out, const entitiesS& entities, int32_t depth) {
  for (const faceS& face : entities.faces) putFace(out, face, depth);
  for (const auto& group : entities.groups) {
    out.append(static_cast<size_t>(2 * depth), ' ');
    out += "GROUP ";
    putQuoted(out, group->name);
    out += '\n';
    putEntities(out, group->entities, depth + 1);
    out.append(static_cast<size_t>(2 * depth), ' ');
    out += "END\n";
  }
}

// ---- reading

class lineReaderC {
 public:
  // Only a reference is kept, so the text must outlive the reader.
  lineReaderC(const std::string& text) : text_(text) {}

  bool failed() const { return !message_.empty(); }
  const std::string& message() const { return message_; }

  // False at the end of the text; otherwise the next line that holds a token is current.
  bool nextRecord() {
    while (true) {
      skipBlanks();
      if (pos_ >= text_.size()) return false;
      if (text_[pos_] != '\n') return true;
      newLine();
    }
  }
  // The current record is finished: only blanks until the end of the line.
  void endRecord() {
    // A last line without a line break counts as finished too.
    skipBlanks();
    if (pos_ < text_.size() && text_[pos_] != '\n') return fail("the record goes on past its end");
    if (pos_ < text_.size()) newLine();
  }

  std::string word() {
    skipBlanks();
    const size_t start = pos_;
    while (pos_ < text_.size() && ((text_[pos_] >= 'A' && text_[pos_] <= 'Z') || text_[pos_] == '-')) ++pos_;
    if (start == pos_) fail("a record name is expected");
    return text_.substr(start, pos_ - start);
  }
  // Reads the word; a different one fails at its start.
  void expectWord(const char* expected, const std::string& what) {
    skipBlanks();
    const size_t start = pos_;
    if (word() != expected) failAt(start, what);
  }
  // The position of the next token, for failAt.
  size_t mark() {
    skipBlanks();
    return pos_;
  }
  // The position must lie on the current line, because line_ and lineStart_ are not moved back
  // with pos_.
  void failAt(size_t position, const std::string& what) {
    pos_ = position;
    fail(what);
  }
  bool atEndOfLine() {
    skipBlanks();
    return pos_ >= text_.size() || text_[pos_] == '\n';
  }

  void expect(char c) {
    skipBlanks();
    if (failed()) return;
    if (pos_ >= text_.size() || text_[pos_] != c) return fail(std::string("'") + c + "' is expected");
    ++pos_;
  }

  double number() {
    double value = 0;
    if (!token(value, [](double) { return true; })) fail("a number is expected");
    return value;
  }

  // Both bounds are allowed values. Callers pass bounds that fit the type they cast to, so the
  // cast keeps the value. A failure gives 0, even where lowest is 1.
  int64_t integer(int64_t lowest, int64_t highest) {
    int64_t value = 0;
    if (!token(value, [&](int64_t v) { return v >= lowest && v <= highest; }))
      fail("an integer from " + std::to_string(lowest) + " to " + std::to_string(highest) + " is expected");
    return value;
  }

  std::string quoted() {
    skipBlanks();
    std::string out;
    if (failed()) return out;
    if (pos_ >= text_.size() || text_[pos_] != '"') {
      fail("a quoted text is expected");
      return out;
    }
    ++pos_;
    while (true) {
      // A raw line break fails even between quotes, so a missing quote cannot swallow the records
      // below.
      if (pos_ >= text_.size() || text_[pos_] == '\n') {
        fail("the quoted text is not closed");
        return out;
      }
      const char c = text_[pos_];
      if (c == '"') break;
      if (c != '\\') {
        out += c;
        ++pos_;
        continue;
      }
      // A backslash at the very end of the text gives '\0' here and is refused as an unknown
      // escape, without a read past the end.
      const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
      if (next == '"' || next == '\\') {
        out += next;
        pos_ += 2;
      } else if (next == 'u' && pos_ + 6 <= text_.size()) {
        uint32_t cp = 0;
        // All four characters must be used up, so 00G4 fails at the G. 00E4 gives 0xE4, which is
        // stored as the two bytes C3 A4; a surrogate such as D800 is stored as U+FFFD.
        const auto r = std::from_chars(text_.data() + pos_ + 2, text_.data() + pos_ + 6, cp, 16);
        if (r.ec != std::errc() || r.ptr != text_.data() + pos_ + 6) {
          fail("\\u takes four hexadecimal digits");
          return out;
        }
        char bytes[4];
        out.append(bytes, textcodec::utf8::encodeTo(bytes, cp));
        pos_ += 6;
      } else {
        fail("unknown escape in a quoted text");
        return out;
      }
    }
    ++pos_;
    return out;
  }

  // The first failure stands, since later ones may just follow from it. Columns count bytes from
  // 1: pos_ 20 on a line that starts at 15 is column 6.
  void fail(const std::string& what) {
    if (failed()) return;
    message_ =
        "line " + std::to_string(line_) + ", column " + std::to_string(pos_ - lineStart_ + 1) + ": " + what;
  }

 private:
  // Reads the next token as a T that passes accept; false, at the token's start and value 0,
  // otherwise (true without reading after a failure).
  template <class T, class Accept>
  bool token(T& value, Accept&& accept) {
    skipBlanks();
    value = 0;
    if (failed()) return true;
    const size_t start = pos_;
    while (pos_ < text_.size() && !isSeparator(text_[pos_])) ++pos_;
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    const auto r = std::from_chars(first, last, value);
    // The number must fill the whole token: 12x is refused, and so is 1.5 for an integer type or a
    // value too large for T.
    if (start != pos_ && r.ec == std::errc() && r.ptr == last && accept(value)) return true;
    // Going back lets the caller's message point at the token. The value is cleared because a
    // refused one, such as 300 for a colour, has already been stored.
    pos_ = start;
    value = 0;
    return false;
  }
  static bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ')' || c == '(';
  }
  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) ++pos_;
  }
  void newLine() {
    ++pos_;
    ++line_;
    lineStart_ = pos_;
  }

  const std::string& text_;
  size_t pos_ = 0;
  size_t line_ = 1;
  size_t lineStart_ = 0;
  std::string message_;
};

// Reads what follows the word FACE, leaving the line's end to endRecord. After a failure the reads
// give 0 and use up no token, so one check after the three corners is enough.
bool readFace(lineReaderC& in, const modelS& model, faceS& face) {
  for (vertexS& v : face.vertices) {
    in.expect('(');
    v.x = in.number();
    v.y = in.number();
    v.z = in.number();
    in.expect(')');
  }
  if (in.failed()) return false;
  in.expectWord("EDGES", "EDGES is expected");
  for (edgeS& e : face.edges) {
    in.expect('(');
    e.soft = static_cast<uint8_t>(in.integer(0, 1));
    e.smooth = static_cast<uint8_t>(in.integer(0, 1));
    e.hidden = static_cast<uint8_t>(in.integer(0, 1));
    e.tag = static_cast<uint32_t>(in.integer(0, std::numeric_limits<uint32_t>::max()));
    in.expect(')');
  }
  if (in.failed()) return false;
  if (!in.atEndOfLine()) {
    in.expectWord("FRONT", "FRONT is expected");
    // Taken before the name is read, so an unknown name is reported at its opening quote.
    const size_t name = in.mark();
    face.front = in.quoted();
    if (!in.failed() && !model.findMaterial(face.front)) in.failAt(name, "FRONT names no MATERIAL above it");
  }
  return !in.failed();
}

}  // namespace

// Values are written unchecked: readModel takes the text back only with a version of at least 1 (a
// fresh modelS has 0) and channels from 0 to 255.
void writeModel(const modelS& model, std::string& out) {
  out += kMagic;
  out += ' ';
  putInt(out, model.version);
  out += '\n';
  for (const auto& m : model.materials) {
    out += "MATERIAL ";
    putQuoted(out, m->name);
    for (const int32_t channel : {m->red, m->green, m->blue, m->transparency}) {
      out += ' ';
      putInt(out, channel);
    }
    out += '\n';
  }
  putEntities(out, model.entities, 0);
}

std::string writeModel(const modelS& model) {
  std::string out;
  writeModel(model, out);
  return out;
}

// Builds a local model and moves it to out only at the end, so a failure never leaves a
// half-filled result.
bool readModel(const std::string& text, modelS& out, std::string& message) {
  out = modelS();
  modelS model;
  lineReaderC in(text);
  // The model's own entities come first and those of the innermost open group last. The pointers
  // hold while groups are added, because each group is allocated on its own.
  std::vector<entitiesS*> open{&model.entities};
  const std::string noMagic = std::string("the file does not start with ") + kMagic;
  if (!in.nextRecord()) {
    in.fail(noMagic);
  } else {
    in.expectWord(kMagic, noMagic);
    model.version = static_cast<int32_t>(in.integer(1, std::numeric_limits<int32_t>::max()));
    in.endRecord();
  }
  while (!in.failed() && in.nextRecord()) {
    const size_t start = in.mark();
    const std::string record = in.word();
    if (in.failed()) break;
    if (record == "MATERIAL") {
      // This order makes the materials complete before the first FACE, so readFace can check a
      // name at once.
      if (open.size() > 1 || !model.entities.faces.empty() || !model.entities.groups.empty()) {
        in.failAt(start, "MATERIAL records come before every FACE and GROUP");
        break;
      }
      auto m = std::make_unique<materialS>();
      const size_t name = in.mark();
      m->name = in.quoted();
      m->red = static_cast<int32_t>(in.integer(0, 255));
      m->green = static_cast<int32_t>(in.integer(0, 255));
      m->blue = static_cast<int32_t>(in.integer(0, 255));
      m->transparency = static_cast<int32_t>(in.integer(0, 255));
      // The look-up must come before push_back, or the material would find itself. A refused one
      // is still appended, but the whole model is dropped then.
      if (!in.failed() && model.findMaterial(m->name)) in.failAt(name, "a second MATERIAL of that name");
      model.materials.push_back(std::move(m));
    } else if (record == "FACE") {
      faceS face;
      if (readFace(in, model, face)) open.back()->faces.push_back(std::move(face));
    } else if (record == "GROUP") {
      // The stack also holds the model itself, so its size is the depth the new group would get.
      // If the limit were 2, sizes 1 and 2 would pass and size 3 would be refused. This also
      // bounds the recursion of putEntities for a model that was read.
      if (static_cast<int32_t>(open.size()) > atlast::sketchup::skpMaxGroupDepth) {
        in.failAt(start, "groups nest deeper than " + std::to_string(atlast::sketchup::skpMaxGroupDepth));
        break;
      }
      auto group = std::make_unique<groupS>();
      group->name = in.quoted();
      // Taken before the move below leaves group null.
      entitiesS* inner = &group->entities;
      open.back()->groups.push_back(std::move(group));
      open.push_back(inner);
    } else if (record == "END") {
      if (open.size() == 1) {
        in.failAt(start, "END closes no GROUP");
        break;
      }
      open.pop_back();
    } else {
      in.failAt(start, "unknown record " + record);
      break;
    }
    in.endRecord();
  }
  if (!in.failed() && open.size() > 1) in.fail("a GROUP is not closed by END");
  if (in.failed()) {
    message = in.message();
    return false;
  }
  // The name index moves along, and its pointers stay right because the materials themselves do
  // not change place.
  out = std::move(model);
  return true;
}

bool readModelFile(const std::string& path, modelS& out, std::string& message) {
  // Binary mode keeps the bytes as stored, so columns match the file; the carriage return of a
  // CRLF line end is skipped as a blank.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    out = modelS();
    message = "cannot read " + path;
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return readModel(text, out, message);
}

}  // namespace skptext
