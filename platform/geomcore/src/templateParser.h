// The reader of the template engine's syntax (TEMPLATES.md): UTF-8 decoding, tags and their
// parameters, and the tree of text, tags, loop blocks and conditions.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace geomcoreTemplate {

// Blocks nested deeper are refused; a template file longer is refused.
inline constexpr int maxNesting = 64;
inline constexpr int maxTemplateBytes = 16 * 1024 * 1024;

struct nodeS {
  enum kindE { textNode, tagNode, loopNode, conditionNode };
  kindE kind = textNode;
  // text: the text; tag: the tag's text; loop: the block's name; condition: the tag it tests.
  QString text;
  bool negate = false;  // ifnot
  int line = 0;         // the line of the tag, from 1
  // loop: the block's text in the template, [begin, end).
  int begin = 0;
  int end = 0;
  std::vector<nodeS> body;       // loop, condition
  std::vector<nodeS> otherwise;  // condition: after else
};

struct templateS {
  QString source;
  std::vector<nodeS> nodes;
};

// UTF-8 bytes as text: a byte-order mark skipped, CR LF read as LF. False with a message for
// bytes that are no UTF-8 and for a text longer than maxTemplateBytes.
bool decode(const QByteArray& bytes, QString& text, QString& message);
// The tree of a template text; null with a message ("line 3, column 7: ...") when it breaks a rule.
std::unique_ptr<templateS> parse(const QString& text, QString& message);
// The words of a tag's text: its key and its parameters, quotes removed. False (a message when
// asked for) for a tag without key or with a broken quoted parameter.
bool splitTag(const QString& tag, QStringList& words, QString* message = nullptr);
// The key of a tag's text without splitting the rest; empty for a tag that starts with a quote.
QString tagKey(const QString& tag);

}  // namespace geomcoreTemplate
