/*
 * Parses the text layout back into records and refuses whatever departs from it, with the line,
 * the column and a reason. readFile cuts the text into lines, parseNode reads one line through a
 * lineC cursor, and readFile then checks that the node fits the tree built so far. The parsing
 * helpers report a problem by throwing failure, which readFile catches and turns into the message.
 * The first problem ends the reading, and no partial record is returned.
 */
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "jt/jtControl.h"
#include "src/jtBindings.h"

namespace jtControl {

namespace {

// Knows the column, counted from 1, but not the line, which readFile adds when it catches it.
struct failure {
  size_t column;
  std::string text;
};

// The tokens of one line: words separated by one space each; a string token is kept quoted.
class lineC {
 public:
  explicit lineC(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }
  size_t column() const { return pos_ + 1; }

  // Takes the text up to the next space. The first token of a line has no space before it, hence
  // the test of pos_. The view returned points into the caller's text and lives no longer than
  // that.
  std::string_view token(const char* what) {
    if (atEnd()) throw failure{column(), std::string("the line ends before ") + what};
    if (pos_ > 0) {
      // token stops at a space or at the end of the line, so another character can stand here only
      // after a quoted string, as in "a"x.
      if (text_[pos_] != ' ') throw failure{column(), std::string("a space is expected before ") + what};
      ++pos_;
    }
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ' ') ++pos_;
    if (start == pos_) throw failure{column(), std::string("two spaces before ") + what};
    return text_.substr(start, pos_ - start);
  }

  void expect(std::string_view word) {
    // Taken before token moves pos_. Past the start of the line, 1 is added so that the column
    // names the word and not the space before it.
    const size_t at = column() + (pos_ > 0 ? 1 : 0);
    // token wants a C string, so word has to end in a null character, as the literals passed here
    // do.
    if (token(word.data()) != word) throw failure{at, "\"" + std::string(word) + "\" is expected"};
  }

  long integer(const char* what, long low, long high) {
    const size_t at = column() + (pos_ > 0 ? 1 : 0);
    const std::string_view t = token(what);
    long value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole token has to be consumed, so "3x" is refused, as is a number too large for long.
    if (error != std::errc() || end != t.data() + t.size() || value < low || value > high)
      throw failure{at, std::string(what) + " is no integer from " + std::to_string(low) + " to " +
                            std::to_string(high) + ": \"" + std::string(t) + "\""};
    return value;
  }

  void floats(std::vector<float>& into, size_t count, const char* what) {
    for (size_t i = 0; i < count; ++i) {
      const size_t at = column() + (pos_ > 0 ? 1 : 0);
      const std::string_view t = token(what);
      float value = 0;
      // Reads the "nan" of the writer too; a number beyond the range of float, such as 1e60, is an
      // error.
      const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
      if (error != std::errc() || end != t.data() + t.size())
        throw failure{at, std::string(what) + " holds \"" + std::string(t) + "\", which is no float"};
      into.push_back(value);
    }
  }

  // Reads a quoted string and undoes the escapes of lineWriterC::prop. It walks by character
  // because a string may hold spaces, at which token would stop.
  std::string string(const char* what) {
    if (atEnd() || text_[pos_] != ' ')
      throw failure{column(), std::string("a space is expected before ") + what};
    ++pos_;
    if (atEnd() || text_[pos_] != '"') throw failure{column(), std::string(what) + " is no string in quotes"};
    ++pos_;
    std::string value;
    while (true) {
      if (atEnd()) throw failure{column(), std::string(what) + " is not closed"};
      const char c = text_[pos_++];
      if (c == '"') break;
      // pos_ has already moved past c, so as it stands it is the column of c counted from 1. In
      // the escapes below, pos_ - 1 is likewise the column of the backslash.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        throw failure{pos_, "a control character inside " + std::string(what) + " is not escaped"};
      if (c != '\\') {
        value += c;
        continue;
      }
      if (atEnd()) throw failure{column(), std::string(what) + " is not closed"};
      const char e = text_[pos_++];
      if (e == '"' || e == '\\') {
        value += e;
      } else if (e == 'u' && pos_ + 4 <= text_.size()) {
        unsigned code = 0;
        const auto [end, error] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
        if (error != std::errc() || end != text_.data() + pos_ + 4 || !(code < 0x20 || code == 0x7f))
          throw failure{pos_ - 1, "\\u in " + std::string(what) + " names no control character"};
        value += static_cast<char>(code);
        pos_ += 4;
      } else {
        throw failure{pos_ - 1, "\\" + std::string(1, e) + " is no escape of " + std::string(what)};
      }
    }
    return value;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Gives {} for "/" and {0, 2} for "/0/2". column is where the path begins in the line, so that a
// failure can point inside it.
std::vector<int> parsePath(std::string_view t, size_t column) {
  if (t == "/") return {};
  std::vector<int> path;
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] != '/') throw failure{column + i, "a path is \"/\" or positions each after \"/\""};
    ++i;
    int value = 0;
    const auto [end, error] = std::from_chars(t.data() + i, t.data() + t.size(), value);
    // A leading zero is refused, so "/01" cannot be a second spelling of "/1"; "/0/" fails because
    // no digit follows the last slash.
    if (error != std::errc() || value < 0 || end == t.data() + i ||
        (*(t.data() + i) == '0' && end - (t.data() + i) > 1))
      throw failure{column + i, "a position of the path is no number from 0"};
    i = static_cast<size_t>(end - t.data());
    path.push_back(value);
  }
  return path;
}

nodeRecordS parseNode(lineC& line) {
  nodeRecordS node;
  const size_t pathColumn = line.column();
  node.path = parsePath(line.token("the path"), pathColumn);
  const size_t kindColumn = line.column() + 1;
  node.kind = std::string(line.token("the kind"));
  if (node.kind != "partition" && node.kind != "group" && node.kind != "tristripset")
    throw failure{kindColumn, "\"" + node.kind + "\" is no kind of node (partition, group, tristripset)"};
  const bool shape = node.kind == "tristripset";
  // Properties and transforms may come in any order and repeat, and their order is kept. Bindings
  // are taken once and for a tristripset only; otherwise the word falls through to the last branch
  // and is refused.
  while (!line.atEnd()) {
    const size_t at = line.column() + 1;
    const std::string_view field = line.token("a field");
    if (field == "prop") {
      // Two statements, because as arguments of one call the key and the value could be read in
      // either order.
      std::string key = line.string("the property's key");
      std::string value = line.string("the property's value");
      node.props.emplace_back(std::move(key), std::move(value));
    } else if (field == "xform") {
      attributeRecordS a{"xform", {}};
      line.floats(a.values, 16, "the transform");
      node.attributes.push_back(std::move(a));
    } else if (field == "bindings" && shape && !node.bindings) {
      std::array<int, 3> b{};
      for (int& v : b) v = static_cast<int>(line.integer("a binding", 0, 3));
      node.bindings = b;
      line.expect("primitives");
      const long count = line.integer("the number of primitives", 0, 1L << 40);
      // The count is not used to reserve memory, so a huge count on a short line simply fails at
      // the first missing "|".
      for (long k = 0; k < count; ++k) {
        line.expect("|");
        primitiveRecordS p;
        p.vertexCount = static_cast<int>(line.integer("the number of vertices", 1, 1 << 30));
        line.expect("v");
        line.floats(p.vertices, 3 * static_cast<size_t>(p.vertexCount), "the vertices");
        const struct {
          const char* marker;
          int binding;
          size_t stride;
          std::vector<float>* into;
        } channels[] = {{"n", b[0], 3, &p.normals}, {"t", b[1], 2, &p.texCoords}, {"c", b[2], 3, &p.colors}};
        for (const auto& c : channels) {
          // The number of elements is not in the file; it follows from the binding by the rule
          // addPrimitive also uses. With 5 vertices, PerFacet means 3 elements, so 9 floats after
          // "n". Where the rule gives 0, not even the marker may appear.
          const size_t n = static_cast<size_t>(jtBindings::elementCount(c.binding, p.vertexCount));
          if (n == 0) continue;
          line.expect(c.marker);
          line.floats(*c.into, c.stride * n, c.marker);
        }
        node.primitives.push_back(std::move(p));
      }
    } else {
      throw failure{at, "\"" + std::string(field) + "\" is no field of a " + node.kind + " here"};
    }
  }
  if (shape && !node.bindings) throw failure{line.column(), "the tristripset has no bindings"};
  return node;
}

}  // namespace

std::optional<fileRecordS> readFile(std::string_view text, std::string& message) {
  fileRecordS file;
  // The open nodes of the depth-first walk: each node's path and its number of children so far.
  struct openS {
    std::vector<int> path;
    bool group;
    int children;
  };
  // Holds the last node read and its ancestors, the partition at the bottom; a new node can only
  // hang below one of these.
  std::vector<openS> open;
  size_t lineNumber = 0;
  size_t start = 0;
  try {
    while (start < text.size()) {
      ++lineNumber;
      const size_t end = text.find('\n', start);
      // The column is one past the last character: "/ partition" has 11, so the message says 12.
      if (end == std::string_view::npos)
        throw failure{text.size() - start + 1, "the line does not end in a line feed"};
      lineC line(text.substr(start, end - start));
      const std::string_view content = text.substr(start, end - start);
      start = end + 1;
      if (lineNumber == 1) {
        if (content != fileHeader)
          throw failure{1, "the first line is not \"" + std::string(fileHeader) + "\""};
        continue;
      }
      nodeRecordS node = parseNode(line);
      if (file.nodes.empty()) {
        if (!node.path.empty() || node.kind != "partition")
          throw failure{1, "the first node is not the partition \"/\""};
      } else {
        // Also makes sure that the path is not empty, which the end() - 1 below relies on.
        if (node.path.empty() || node.kind == "partition") throw failure{1, "a second partition"};
        // Nodes are popped until the parent is on top. After /0/0, the line /1 pops /0/0 and /0
        // and leaves the partition. If the parent is not among the open nodes, the stack runs
        // empty.
        const std::vector<int> parent(node.path.begin(), node.path.end() - 1);
        while (!open.empty() && open.back().path != parent) open.pop_back();
        if (open.empty()) throw failure{1, "the node's parent is no node of the lines before it"};
        if (!open.back().group) throw failure{1, "the node's parent is a shape, which has no children"};
        // Children have to be numbered 0, 1, 2 without a gap or repeat; the number already seen is
        // the position due next.
        if (node.path.back() != open.back().children)
          throw failure{1, "the node is not the next child of its parent (" +
                               std::to_string(open.back().children) + ")"};
        ++open.back().children;
      }
      // Copies the path and tests the kind before the next line moves the node away.
      open.push_back({node.path, node.kind != "tristripset", 0});
      file.nodes.push_back(std::move(node));
    }
    if (lineNumber == 0) throw failure{1, "the file is empty"};
    if (file.nodes.empty()) throw failure{1, "the file holds no partition"};
  } catch (const failure& f) {
    message = "line " + std::to_string(std::max<size_t>(lineNumber, 1)) + ", column " +
              std::to_string(f.column) + ": " + f.text;
    return std::nullopt;
  }
  message.clear();
  return file;
}

std::optional<fileRecordS> readFilePath(const std::string& path, std::string& message) {
  // Binary mode keeps the bytes as they are, so columns and line ends mean the same on each
  // platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message = path + ": the file cannot be opened";
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<fileRecordS> file = readFile(text, message);
  if (!file) message = path + ": " + message;
  return file;
}

}  // namespace jtControl
