/*
 * Turns template bytes into a tree of text, tags, loops and conditions, or into a message saying
 * where a rule is broken. decode checks and converts the bytes; parse then cuts the text into
 * tokens, lets directives that stand alone take their whole line, and builds the tree with a stack
 * of open blocks. That order matters: the trimming changes the token ranges from which the nodes
 * take their text and offsets. tokenize and parse both split tags with splitTag, so they agree on
 * what a tag's words are.
 */
#include "templateParser.h"

#include "geomcore/geomcoreTemplate.h"

namespace geomcoreTemplate {

namespace {

// Only these six characters separate words; a no-break space, for one, stays part of a word.
bool isBlank(QChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Whether [from, to) holds only blanks other than line feeds.
bool lineBlank(const QString& text, int from, int to) {
  for (int i = from; i < to; ++i)
    if (text[i] == '\n' || !isBlank(text[i])) return false;
  return true;
}

// The last and the first line feed in [from, to); -1 when there is none. Bounded to the range,
// so that many block tags on one long line cost no more than the line.
int lastFeed(const QString& text, int from, int to) {
  for (int i = to - 1; i >= from; --i)
    if (text[i] == '\n') return i;
  return -1;
}

int firstFeed(const QString& text, int from, int to) {
  for (int i = from; i < to; ++i)
    if (text[i] == '\n') return i;
  return -1;
}

// For text pieces, takeStandaloneLines narrows from and to; for tags these stay put and only the
// consumed range grows.
struct tokenS {
  bool isTag = false;
  int from = 0;  // text: its range; tag: the range from "<%" to after "%>"
  int to = 0;
  QString text;  // tag: the text between the delimiters, trimmed
  int line = 0;
  int column = 0;
  bool directive = false;
  // A directive alone on its line takes the line with it: the text it consumes.
  int consumedFrom = 0;
  int consumedTo = 0;
};

QString at(int line, int column) { return QString("line %1, column %2: ").arg(line).arg(column); }

// The key must match exactly, case included; a tag with another key becomes a plain tagNode.
bool isDirective(const QString& key) {
  return key == "do" || key == "loop" || key == "if" || key == "ifnot" || key == "else" || key == "endif";
}

// Cuts the text into text pieces and tags.
bool tokenize(const QString& s, std::vector<tokenS>& tokens, QString& message) {
  const int n = s.size();
  int pos = 0;
  int line = 1;
  int lineStart = 0;
  // Moves pos forward and keeps line and lineStart in step. Columns are counted from lineStart, so
  // every move of pos has to go through here.
  auto advance = [&](int to) {
    for (int i = pos; i < to; ++i)
      if (s[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    pos = to;
  };
  while (pos < n) {
    const int open = s.indexOf(QLatin1String("<%"), pos);
    if (open < 0) {
      tokens.push_back({false, pos, n, {}, line, int(pos - lineStart) + 1});
      break;
    }
    // Pushed before advance, so that the piece carries the line and column of its start, not of
    // the tag after it.
    if (open > pos) tokens.push_back({false, pos, open, {}, line, int(pos - lineStart) + 1});
    advance(open);
    const int tagLine = line;
    const int tagColumn = int(open - lineStart) + 1;
    bool quoted = false;
    int close = -1;
    // Looks for the closing delimiter outside quotes, so in <%a "%>"%> the first %> belongs to the
    // parameter. Inside quotes a backslash hides the next character, which keeps \" from ending
    // the parameter.
    for (int i = open + 2; i < n; ++i) {
      const QChar c = s[i];
      if (quoted) {
        if (c == '\\')
          ++i;
        else if (c == '"')
          quoted = false;
      } else if (c == '"') {
        quoted = true;
      } else if (c == '%' && i + 1 < n && s[i + 1] == '>') {
        close = i;
        break;
      }
    }
    if (close < 0) {
      message =
          at(tagLine, tagColumn) + (quoted ? "the tag's quoted parameter is not closed (no \" before %>)"
                                           : "the tag is not closed (no %>)");
      return false;
    }
    tokenS tag{true, open, close + 2, s.mid(open + 2, close - open - 2).trimmed(), tagLine, tagColumn};
    if (tag.text.isEmpty()) {
      message = at(tagLine, tagColumn) + "the tag has no key";
      return false;
    }
    QString why;
    QStringList words;
    // Every tag is split here once so that a malformed one is refused with its position; parse
    // relies on this when it splits again without looking at the result.
    if (!splitTag(tag.text, words, &why)) {
      message = at(tagLine, tagColumn) + why;
      return false;
    }
    tag.directive = isDirective(words.front());
    tag.consumedFrom = tag.from;
    tag.consumedTo = tag.to;
    tokens.push_back(tag);
    advance(close + 2);
  }
  return true;
}

// A directive alone on its line (blanks around it) removes that line from the output.
void takeStandaloneLines(const QString& s, std::vector<tokenS>& tokens) {
  const size_t count = tokens.size();
  // The original ranges of the text pieces: both neighbouring directives look at them.
  std::vector<std::pair<int, int>> original(count);
  for (size_t k = 0; k < count; ++k) original[k] = {tokens[k].from, tokens[k].to};
  for (size_t k = 0; k < count; ++k) {
    if (!tokens[k].directive) continue;
    // Stays false when the neighbour is another tag, so two tags side by side on a line never
    // count as standing alone.
    bool before = k == 0;
    int cutTo = 0;
    if (k > 0 && !tokens[k - 1].isTag) {
      const auto [from, to] = original[k - 1];
      const int feed = lastFeed(s, from, to);
      // Only the part after the last line feed shares the directive's line. The cut falls behind
      // that feed, which still ends the line before.
      if (feed >= 0) {
        before = lineBlank(s, feed + 1, to);
        cutTo = feed + 1;
      } else if (k - 1 == 0) {
        // A piece without a line feed reaches the start of a line only if it opens the template;
        // otherwise another tag stands earlier on the same line.
        before = lineBlank(s, from, to);
        cutTo = from;
      }
    }
    bool after = k + 1 == count;
    int cutFrom = 0;
    if (k + 1 < count && !tokens[k + 1].isTag) {
      const auto [from, to] = original[k + 1];
      const int feed = firstFeed(s, from, to);
      if (feed >= 0) {
        after = lineBlank(s, from, feed);
        // The line feed after the directive is cut along with it; otherwise an empty line would
        // remain in the output.
        cutFrom = feed + 1;
      } else if (k + 2 == count) {
        after = lineBlank(s, from, to);
        cutFrom = to;
      }
    }
    if (!before || !after) continue;
    if (k > 0) {
      // In "a\n  <%do x%>\nb" the tag covers [4, 12). cutTo is 2 and cutFrom is 13, so the text
      // pieces become "a\n" and "b" and the directive consumes [2, 13). The min here and the max
      // below only ever narrow a piece, which matters when directives on both sides trim it.
      tokens[k - 1].to = std::min(tokens[k - 1].to, cutTo);
      tokens[k].consumedFrom = cutTo;
    }
    if (k + 1 < count) {
      tokens[k + 1].from = std::max(tokens[k + 1].from, cutFrom);
      tokens[k].consumedTo = cutFrom;
    }
  }
}

// The position of the first byte that does not belong to a well-formed UTF-8 sequence
// (overlong forms, surrogates and values past U+10FFFF included); -1 when there is none.
int firstBadUtf8(const QByteArray& bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const int n = bytes.size();
  for (int i = 0; i < n;) {
    const unsigned c = b[i];
    int more = 0;
    // Narrowed below for four lead bytes: after E0 and F0 a low second byte would be an overlong
    // form, after ED a high one a surrogate, after F4 a high one a value past U+10FFFF. ED A0 80,
    // which would be U+D800, fails because A0 is above 9F.
    unsigned low = 0x80, high = 0xBF;  // the range of the second byte
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      // A continuation byte without a lead, or a byte that cannot start any sequence (C0, C1, F5
      // and up).
      return i;
    }
    for (int k = 1; k <= more; ++k) {
      // A sequence cut off by the end of the bytes is reported at its lead byte.
      if (i + k >= n) return i;
      const unsigned next = b[i + k];
      if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return i;
    }
    i += more + 1;
  }
  return -1;
}

// A block still being filled. open points into parse's token vector, which must not change while
// frames exist; it gives the position for the message about an unclosed block.
struct frameS {
  nodeS node;
  const tokenS* open;
  bool inElse = false;
};

}  // namespace

QString tagKey(const QString& tag) {
  int i = 0;
  const int n = tag.size();
  while (i < n && isBlank(tag[i])) ++i;
  const int from = i;
  if (i < n && tag[i] == '"') return QString();
  while (i < n && !isBlank(tag[i])) ++i;
  return tag.mid(from, i - from);
}

// Splits at blanks, keeping quoted parameters whole: name "a \"b\"" gives the words name and a
// "b". An empty pair of quotes gives an empty word that still counts as a parameter. After a
// failure words is empty.
bool splitTag(const QString& tag, QStringList& words, QString* message) {
  words.clear();
  const int n = tag.size();
  int i = 0;
  auto fail = [&](const char* why) {
    if (message) *message = QString::fromLatin1(why);
    words.clear();
    return false;
  };
  while (true) {
    while (i < n && isBlank(tag[i])) ++i;
    if (i >= n) break;
    QString word;
    if (tag[i] == '"') {
      if (words.isEmpty()) return fail("a tag starts with its key, not with a quoted text");
      ++i;
      bool closed = false;
      while (i < n) {
        const QChar c = tag[i];
        if (c == '\\' && i + 1 < n && (tag[i + 1] == '"' || tag[i + 1] == '\\')) {
          word += tag[i + 1];
          i += 2;
        } else if (c == '"') {
          closed = true;
          ++i;
          break;
        } else {
          word += c;
          ++i;
        }
      }
      if (!closed) return fail("a quoted parameter is not closed");
      // Refuses "a"b, which would otherwise split into two words without a blank between them.
      if (i < n && !isBlank(tag[i]))
        return fail("a quoted parameter runs into other text (no blank after its \")");
    } else {
      const int from = i;
      while (i < n && !isBlank(tag[i])) {
        if (tag[i] == '"') return fail("a quotation mark inside a parameter (quote the whole parameter)");
        ++i;
      }
      word = tag.mid(from, i - from);
    }
    words.push_back(word);
  }
  if (words.isEmpty()) return fail("the tag has no key");
  return true;
}

bool decode(const QByteArray& bytes, QString& text, QString& message) {
  if (bytes.size() > maxTemplateBytes) {
    message = QString("the template is longer than %1 bytes").arg(maxTemplateBytes);
    return false;
  }
  // Checked before the conversion because fromUtf8 replaces malformed bytes instead of reporting
  // them. The byte in the message counts from 0.
  const int bad = firstBadUtf8(bytes);
  if (bad >= 0) {
    message = QString("the template is no UTF-8 text (byte %1)").arg(bad);
    return false;
  }
  const bool bom = bytes.startsWith("\xEF\xBB\xBF");
  text = QString::fromUtf8(bytes.constData() + (bom ? 3 : 0), bytes.size() - (bom ? 3 : 0));
  // Done before parsing, so lines, columns and loop offsets all refer to the converted text. A
  // carriage return on its own stays and ends no line.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return true;
}

std::unique_ptr<templateS> parse(const QString& text, QString& message) {
  auto result = std::make_unique<templateS>();
  result->source = text;
  // Refers to the stored copy, because the begin and end of loop nodes are offsets into the source
  // the result carries.
  const QString& s = result->source;
  std::vector<tokenS> tokens;
  if (!tokenize(s, tokens, message)) return nullptr;
  takeStandaloneLines(s, tokens);

  std::vector<frameS> stack;
  // Where the next finished node goes: the top level, or the body or else part of the innermost
  // open block. The reference holds only until the stack changes, so it is asked for anew each
  // time.
  auto target = [&]() -> std::vector<nodeS>& {
    if (stack.empty()) return result->nodes;
    frameS& top = stack.back();
    return top.inElse ? top.node.otherwise : top.node.body;
  };
  for (const tokenS& token : tokens) {
    if (!token.isTag) {
      // Pieces that trimming has emptied leave no node.
      if (token.to > token.from) {
        nodeS node;
        node.text = s.mid(token.from, token.to - token.from);
        node.line = token.line;
        target().push_back(std::move(node));
      }
      continue;
    }
    QStringList words;
    (void)splitTag(token.text, words);
    const QString& key = words.front();
    const QString where = at(token.line, token.column);
    if (!token.directive) {
      nodeS node;
      node.kind = nodeS::tagNode;
      node.text = token.text;
      node.line = token.line;
      target().push_back(std::move(node));
      continue;
    }
    if (key == "do" || key == "if" || key == "ifnot") {
      // With 64 blocks open, the next one is refused; this bounds the depth of the tree for code
      // that walks it recursively.
      if (int(stack.size()) >= maxNesting) {
        message = where + QString("blocks are nested deeper than %1").arg(maxNesting);
        return nullptr;
      }
      frameS frame{nodeS{}, &token};
      frame.node.line = token.line;
      if (key == "do") {
        if (words.size() != 2) {
          message = where + "\"do\" takes one name: <%do name%>";
          return nullptr;
        }
        frame.node.kind = nodeS::loopNode;
        frame.node.text = words[1];
        // The block's source starts after all that "do" consumes and ends where the consumption of
        // "loop" starts. In "<%do x%>\nb\n<%loop x%>" that is [9, 11), the text "b\n".
        frame.node.begin = token.consumedTo;
      } else {
        if (words.size() < 2) {
          message = where + "\"" + key + "\" needs the tag it tests: <%" + key + " key%>";
          return nullptr;
        }
        frame.node.kind = nodeS::conditionNode;
        frame.node.negate = key == "ifnot";
        // Cut from the raw text instead of joined from the words, so that the tested tag keeps its
        // quotes and escapes.
        frame.node.text = token.text.mid(key.size()).trimmed();
      }
      stack.push_back(std::move(frame));
      continue;
    }
    if (key == "loop") {
      if (words.size() != 2) {
        message = where + "\"loop\" takes one name: <%loop name%>";
        return nullptr;
      }
      // Only the innermost block can be closed, so blocks cannot overlap; the name check that
      // follows catches a "loop" meant for an outer "do".
      if (stack.empty() || stack.back().node.kind != nodeS::loopNode) {
        message = where + "\"loop " + words[1] + "\" has no \"do " + words[1] + "\" open" +
                  (stack.empty()
                       ? QString()
                       : QString(" (the open block is the \"if\" of line %1)").arg(stack.back().node.line));
        return nullptr;
      }
      if (stack.back().node.text != words[1]) {
        message = where + "\"loop " + words[1] + "\" closes \"do " + stack.back().node.text +
                  QString("\" of line %1").arg(stack.back().node.line);
        return nullptr;
      }
      nodeS node = std::move(stack.back().node);
      node.end = token.consumedFrom;
      // Popped before target() is asked, so that the finished block lands in the block around it
      // and not in itself.
      stack.pop_back();
      target().push_back(std::move(node));
      continue;
    }
    // else, endif
    if (words.size() != 1) {
      message = where + "\"" + key + "\" takes no parameter";
      return nullptr;
    }
    if (stack.empty() || stack.back().node.kind != nodeS::conditionNode) {
      message = where + "\"" + key + "\" has no \"if\" open" +
                (stack.empty() ? QString()
                               : QString(" (the open block is the \"do %1\" of line %2)")
                                     .arg(stack.back().node.text)
                                     .arg(stack.back().node.line));
      return nullptr;
    }
    if (key == "else") {
      if (stack.back().inElse) {
        message = where + QString("a second \"else\" for the \"if\" of line %1").arg(stack.back().node.line);
        return nullptr;
      }
      // From here on target() sends nodes to the otherwise list of this condition.
      stack.back().inElse = true;
      continue;
    }
    nodeS node = std::move(stack.back().node);
    stack.pop_back();
    target().push_back(std::move(node));
  }
  // Of several blocks left open, the innermost one is reported.
  if (!stack.empty()) {
    const frameS& open = stack.back();
    message = at(open.open->line, open.open->column) +
              (open.node.kind == nodeS::loopNode
                   ? "\"do " + open.node.text + "\" has no \"loop " + open.node.text + "\""
                   : QString("the \"if\" has no \"endif\""));
    return nullptr;
  }
  return result;
}

}  // namespace geomcoreTemplate

// Runs the full decode and parse and drops the tree, so it accepts exactly what those two accept.
bool geomcoreCheckTemplate(const QByteArray& bytes, QString& message) {
  QString text;
  if (!geomcoreTemplate::decode(bytes, text, message)) return false;
  return geomcoreTemplate::parse(text, message) != nullptr;
}
