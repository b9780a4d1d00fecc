/*
 * Expands HTML templates into pages for tree items. Both MakeHtmlPage forms go through run, which
 * turns a failure of the outermost call into a return of 0. The template is parsed into nodes;
 * expandNodes copies text, resolves tags, chooses condition branches and hands loops to the
 * template object that owns them, which calls back for each pass. Tags go to the registered
 * objects first, then to defaults and built-in keys. The counters and the stacks of loops and
 * passes are shared by all nested calls of one expansion.
 */
#include "geomcore/PStaticHtmlBase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <stdexcept>

#include "quilcore/PMessage.h"
#include "quilcore/PPathName.h"
#include "templateParser.h"

using geomcoreTemplate::nodeS;
using geomcoreTemplate::templateS;

namespace {

Q_LOGGING_CATEGORY(htmlLog, "geomcore.html", QtInfoMsg)

// Bounds of one expansion (one outermost MakeHtmlPage): nodes expanded and passes made, the text
// produced, blocks and template calls nested, tags resolved inside tags.
constexpr int64_t maxSteps = 1024 * 1024;
constexpr int maxOutput = 32 * 1024 * 1024;
constexpr int maxDepth = 200;
constexpr int maxResolveDepth = 16;

// Picture sizes the preview tag accepts.
constexpr int maxPreviewSize = 2048;

class failureC : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& why) { throw failureC(why.toStdString()); }

QString text(const PString& s) { return s.toQString(); }

// One level more of nesting for the time of a scope.
class nestC {
 public:
  explicit nestC(int& depth, int limit) : depth_(depth) {
    // The step is taken back before the throw, because no destructor runs for an object whose
    // constructor failed. With a limit of 200 the 201st level fails.
    if (++depth_ > limit) {
      --depth_;
      fail(QString("templates and blocks are nested deeper than %1").arg(limit));
    }
  }
  ~nestC() { --depth_; }
  nestC(const nestC&) = delete;
  nestC& operator=(const nestC&) = delete;

 private:
  int& depth_;
};

// Only an empty text and "0" are false; "00" and "false" count as true.
bool truthy(const QString& value) { return !value.isEmpty() && value != "0"; }

// A file name for the preview of an item: readable part, then a hash of everything that tells
// items apart, so two items never share a picture.
QString previewName(const PStaticItemT& item, const QString& source, int width, int height) {
  // The line breaks keep neighbouring parts from running together. Width and height stay out of
  // the hash because they stand in the file name itself.
  const QString key = text(item->getClassificationName()) + '\n' + text(item->getClassId()) + '\n' +
                      QString::number(item->getLineId()) + '\n' + QString::number(item->getLineIdLow()) +
                      '\n' + text(item->getResolvedPath()) + '\n' + source;
  QString readable = text(item->getClassId());
  if (readable.isEmpty()) readable = text(item->getName());
  readable = readable.left(60);
  for (QChar& c : readable)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '-' && c != '_') c = '_';
  const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex().left(12);
  // The class id "Nut M6" at 64 by 64 gives Nut_M6-, twelve hex digits and _64x64.png.
  return QString("%1-%2_%3x%4.png").arg(readable, QString::fromLatin1(hash)).arg(width).arg(height);
}

}  // namespace

// ---- template objects ----

PStaticUserObjBase::~PStaticUserObjBase() = default;
// These defaults describe an object without loops or tags: empty loop tags match no block,
// Condition() ends a loop before its first pass, and a 0 from ResolveTag passes the tag on to the
// next object.
PString PStaticUserObjBase::BgnLoopTag() { return PString(); }
PString PStaticUserObjBase::EndLoopTag() { return PString(); }
void PStaticUserObjBase::LoopStart() {}
void PStaticUserObjBase::LoopEnd() {}
int PStaticUserObjBase::Condition() { return 0; }
int PStaticUserObjBase::NextAvail() { return 0; }
void PStaticUserObjBase::Increment() {}
int PStaticUserObjBase::ResolveTag(const PStaticItemT&, const PStaticItemT&, const PString&, PString&) {
  return 0;
}
void PStaticUserObjBase::setParamList(const PStringList& params) { params_ = params; }

void PStaticUserObjBase::ExpandLoop(const PStaticItemT& node, const PStaticItemT& line,
                                    PStaticLoopDataC* loopData) {
  if (!engine_ || !loopData) return;
  LoopStart();
  // NextAvail() is asked before the pass and before Increment(), so a 0 marks the pass about to
  // run as the last one, which is what the "loop_last" tag reports.
  for (; Condition(); Increment()) engine_->expandPass(loopData, node, line, NextAvail() == 0);
  LoopEnd();
}

// For objects that drive their loop themselves; here the caller has to know whether the pass is
// the last.
void PStaticUserObjLoopBase::MakeHtmlForLoop(const PStaticItemT& node, const PStaticItemT& line,
                                             PStaticLoopDataC* loopData, bool last) {
  if (engine_ && loopData) engine_->expandPass(loopData, node, line, last);
}

// Cut from the template on the first call and then kept, so the list has a fixed address by which
// MakeHtmlPage recognises the block.
const PStringList& PStaticLoopDataC::lines() const {
  if (!lines_) {
    lines_ = std::make_unique<PStringList>();
    const QString block = source_->source.mid(block_->begin, block_->end - block_->begin);
    for (const QString& piece : block.split('\n')) lines_->push_back(PString(piece));
  }
  return *lines_;
}

// ---- the engine ----

struct PStaticHtmlBase::resolvedS {
  QString value;
  // Set when the value is HTML already and must go into the page unescaped.
  bool markup = false;
};

// The engine owns the registered objects, so nobody else may delete them.
PStaticHtmlBase::~PStaticHtmlBase() {
  for (PStaticUserObjBase* object : objects_) delete object;
}

// A second registration of the same object is ignored; it would otherwise be asked twice and
// deleted twice.
void PStaticHtmlBase::AddUserObject(PStaticUserObjBase* object) {
  if (!object || std::find(objects_.begin(), objects_.end(), object) != objects_.end()) return;
  objects_.push_back(object);
  // A remembered "no owner" for a block may no longer hold once an object is added.
  loopOwners_.clear();
}

void PStaticHtmlBase::AddDefaultKeyValue(const PString& key, const PString& value) {
  defaults_.insert(text(key), text(value));
  // The key may have been registered as markup before; without this the new plain value would go
  // out unescaped.
  markupDefaults_.remove(text(key));
}

void PStaticHtmlBase::AddDefaultMarkupValue(const PString& key, const PString& value) {
  defaults_.insert(text(key), text(value));
  markupDefaults_.insert(text(key), true);
}

// Runs an expansion and appends its text to result only when it succeeds, so a failure leaves
// result as it was. The outermost call catches everything, while a nested one lets the exception
// pass.
int PStaticHtmlBase::run(const PString& where, bool showErrors, const std::function<void(QString&)>& expand,
                         PString& result) {
  QString out;
  if (depth_ > 0) {
    // Inside an expansion: a failure goes to the template object that asked.
    expand(out);
    result += PString(out);
    return 1;
  }
  // Reset for the outermost call only, so the step limit covers the nested pages too.
  steps_ = 0;
  QString why;
  try {
    expand(out);
    result += PString(out);
    lastError_ = PString();
    return 1;
  } catch (const std::exception& e) {
    why = QString::fromStdString(e.what());
  } catch (...) {
    why = "a template object failed";
  }
  // The next call has to start as an outermost one with empty stacks, whatever point the failure
  // came from.
  depth_ = 0;
  resolveDepth_ = 0;
  passes_.clear();
  loops_.clear();
  lastError_ = PString(text(where).isEmpty() ? why : text(where) + ": " + why);
  qCWarning(htmlLog).noquote() << text(lastError_);
  if (showErrors) ShowMessage(1, lastError_);
  return 0;
}

int PStaticHtmlBase::MakeHtmlPage(const PString& templatePath, PString& result, const PStaticItemT& item,
                                  const PStaticItemT& parent, bool showErrors) {
  return run(
      templatePath, showErrors,
      [&](QString& out) {
        QFile file(text(templatePath));
        if (!file.open(QIODevice::ReadOnly)) fail("the template cannot be opened: " + file.errorString());
        if (file.size() > geomcoreTemplate::maxTemplateBytes)
          fail(QString("the template is longer than %1 bytes").arg(geomcoreTemplate::maxTemplateBytes));
        // The read is capped one byte above the limit, so a file that grows after the size check
        // can't be read without bound.
        const QByteArray bytes = file.read(geomcoreTemplate::maxTemplateBytes + 1);
        QString source;
        QString why;
        if (!geomcoreTemplate::decode(bytes, source, why)) fail(why);
        // The parent goes in as the node and the item as the line. Built-in tags prefer the line,
        // so they describe the item.
        expandText(source, parent, item, out);
      },
      result);
}

// Expands the lines from first up to but not including second, counted from 0: 1 and 3 take the
// second and third line. Limits outside the list are cut to it.
int PStaticHtmlBase::MakeHtmlPage(const PStaticItemT& node, const PStaticItemT& line,
                                  const PStringList& lines, int first, int second, PString& result) {
  return run(
      PString(), false,
      [&](QString& out) {
        // A loop's own block handed back: expanded from its parsed form.
        for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
          PStaticLoopDataC* data = *it;
          // Recognised by the address of the list and only for the whole range; a copy or a part
          // of the lines is parsed again as text below. The search runs from the innermost loop
          // outwards.
          if (data->lines_ && &lines == data->lines_.get() && first <= 0 && second >= int(lines.size())) {
            const nestC nest(depth_, maxDepth);
            expandNodes(*data->source_, data->block_->body, node, line, out);
            return;
          }
        }
        const int from = std::max(first, 0);
        const int to = std::min(second, int(lines.size()));
        QStringList pieces;
        for (int i = from; i < to; ++i) pieces.push_back(text(lines[i]));
        expandText(pieces.join('\n'), node, line, out);
      },
      result);
}

void PStaticHtmlBase::expandText(const QString& source, const PStaticItemT& node, const PStaticItemT& line,
                                 QString& out) {
  QString why;
  // The parsed form must live until its expansion ends, because the nodes and the loop data refer
  // to it.
  const std::unique_ptr<templateS> parsed = geomcoreTemplate::parse(source, why);
  if (!parsed) fail(why);
  const nestC nest(depth_, maxDepth);
  expandNodes(*parsed, parsed->nodes, node, line, out);
}

void PStaticHtmlBase::step() {
  if (++steps_ > maxSteps) fail(QString("the expansion takes more than %1 steps").arg(maxSteps));
}

void PStaticHtmlBase::expandNodes(const templateS& source, const std::vector<nodeS>& nodes,
                                  const PStaticItemT& node, const PStaticItemT& line, QString& out) {
  for (const nodeS& n : nodes) {
    step();
    switch (n.kind) {
      case nodeS::textNode:
        out += n.text;
        break;
      case nodeS::tagNode: {
        resolvedS answer;
        if (resolve(node, line, n.text, answer)) {
          // Values are escaped unless they are marked as markup or escaping is switched off for
          // the whole engine.
          out += answer.markup || !escapeHtml_ ? answer.value : text(EscapeHtml(PString(answer.value)));
        } else {
          // An unresolved tag leaves nothing in the page, only this debug entry.
          qCDebug(htmlLog).noquote()
              << QString("line %1: the tag \"%2\" is not resolved").arg(n.line).arg(n.text);
        }
        break;
      }
      case nodeS::conditionNode: {
        resolvedS answer;
        // An unresolved tag counts as false, so a negated condition on it expands its body.
        const bool holds = resolve(node, line, n.text, answer) && truthy(answer.value);
        const nestC nest(depth_, maxDepth);
        expandNodes(source, holds != n.negate ? n.body : n.otherwise, node, line, out);
        break;
      }
      case nodeS::loopNode:
        expandLoop(source, n, node, line, out);
        break;
    }
    if (out.size() > maxOutput) fail(QString("the page grows beyond %1 characters").arg(maxOutput));
  }
}

void PStaticHtmlBase::expandLoop(const templateS& source, const nodeS& loop, const PStaticItemT& node,
                                 const PStaticItemT& line, QString& out) {
  // The object of a block's name, looked up once per name and registration.
  auto known = loopOwners_.constFind(loop.text);
  if (known == loopOwners_.constEnd()) {
    const QString begin = "do " + loop.text;
    const QString end = "loop " + loop.text;
    PStaticUserObjBase* found = nullptr;
    for (PStaticUserObjBase* object : objects_) {
      if (object->getObjType() == 4) continue;
      // Blanks are simplified first, so a tag with extra spaces still matches, but the begin and
      // the end tag must both fit the block's name.
      if (text(object->BgnLoopTag()).simplified() == begin &&
          text(object->EndLoopTag()).simplified() == end) {
        found = object;
        break;
      }
    }
    // A missing owner is remembered as null, which saves the search when the block comes up again.
    known = loopOwners_.insert(loop.text, found);
  }
  // Taken out of the cache now, because loops nested in the body insert into it and may invalidate
  // the iterator.
  PStaticUserObjBase* owner = *known;
  if (!owner) {
    qCDebug(htmlLog).noquote()
        << QString("line %1: no template object repeats \"do %2\"").arg(loop.line).arg(loop.text);
    return;
  }
  PString result;
  PStaticLoopDataC data(&source, &loop, &result);
  const nestC nest(depth_, maxDepth);
  loops_.push_back(&data);
  // Removes the entry on an exception too; data is a local, so its pointer must not stay in loops_
  // after this call.
  struct popC {
    std::vector<PStaticLoopDataC*>& loops;
    ~popC() { loops.pop_back(); }
  } pop{loops_};
  // Clears the parameters left over from the last tag the object was offered.
  owner->setParamList(PStringList());
  owner->ExpandLoop(node, line, &data);
  out += text(result);
}

void PStaticHtmlBase::expandPass(PStaticLoopDataC* loopData, const PStaticItemT& node,
                                 const PStaticItemT& line, bool last) {
  // Counted even for an empty body, so a loop whose Condition() stays true ends at the step limit.
  step();
  QString pass;
  {
    const nestC nest(depth_, maxDepth);
    // A stack, so that "loop_last" speaks of the innermost pass and the outer loop's answer
    // returns after a nested loop.
    passes_.push_back(last);
    struct popC {
      std::vector<bool>& passes;
      ~popC() { passes.pop_back(); }
    } pop{passes_};
    expandNodes(*loopData->source_, loopData->block_->body, node, line, pass);
  }
  PString& result = loopData->result();
  result += PString(pass);
  if (text(result).size() > maxOutput) fail(QString("the page grows beyond %1 characters").arg(maxOutput));
}

bool PStaticHtmlBase::resolve(const PStaticItemT& node, const PStaticItemT& line, const QString& tag,
                              resolvedS& answer) {
  // An object may resolve further tags while it answers one. Beyond 16 levels the tag counts as
  // unresolved and the page goes on.
  if (resolveDepth_ >= maxResolveDepth) return false;
  QStringList words;
  if (!geomcoreTemplate::splitTag(tag, words)) return false;
  ++resolveDepth_;
  struct leaveC {
    int& depth;
    ~leaveC() { --depth; }
  } leave{resolveDepth_};
  PStringList params;
  for (int i = 1; i < words.size(); ++i) params.push_back(PString(words[i]));
  const PString tagText(tag);
  for (PStaticUserObjBase* object : objects_) {
    object->setParamList(params);
    // The object sets this mark during ResolveTag to declare its answer HTML. It is cleared before
    // and after, so no answer inherits the mark of another.
    object->markup_ = false;
    PString result;
    // The objects are asked in the order of registration, and the first to return 1 wins.
    if (object->ResolveTag(node, line, tagText, result) == 1) {
      answer.value = text(result);
      answer.markup = object->markup_;
      object->markup_ = false;
      return true;
    }
    object->markup_ = false;
  }
  // A default key answers before the built-ins; its value may be markup.
  answer.markup = markupDefaults_.contains(words.front());
  return resolveBuiltIn(node, line, words, answer.value);
}

bool PStaticHtmlBase::resolveBuiltIn(const PStaticItemT& node, const PStaticItemT& line,
                                     const QStringList& words, QString& value) {
  const QString& key = words.front();
  if (const auto found = defaults_.constFind(key); found != defaults_.constEnd()) {
    value = *found;
    return true;
  }
  const PStaticItemT item = line.isNull() ? node : line;
  if (key == "loop_last") {
    // Outside a loop pass the tag is unresolved, so a condition on it is false.
    if (passes_.empty()) return false;
    value = passes_.back() ? "1" : "";
    return true;
  }
  if (item.isNull()) return false;
  if (key == "item_name") {
    value = text(item->getName());
    return true;
  }
  if (key == "item_path") {
    value = text(GetProjectNamePath(item->getResolvedPath()));
    if (value.isEmpty()) value = text(GetNodeRelPath(item));
    return true;
  }
  if (key == "value") {
    // Takes one to three keys. "value 18 1" reads the index (18, 1); a key that isn't a number is
    // accepted only when it stands alone.
    if (words.size() < 2 || words.size() > 4) return false;
    QVariantList keys;
    bool numbers = true;
    for (int i = 1; i < words.size(); ++i) {
      bool ok = false;
      const int number = words[i].toInt(&ok);
      numbers = numbers && ok;
      keys.push_back(number);
    }
    PRefPtr<DisplayIndexC> index;
    if (numbers && keys.size() == 1)
      index = new DisplayIndexC(keys[0]);
    else if (numbers && keys.size() == 2)
      index = new DisplayIndexC(keys[0], keys[1]);
    else if (numbers)
      index = new DisplayIndexC(keys[0], keys[1], keys[2]);
    else if (words.size() == 2)
      index = new DisplayIndexC(words[1]);
    else
      return false;
    const QVariant found = item->getValue(index);
    // An empty text still counts as resolved; a missing value or one with no text form does not.
    if (!found.isValid() || !found.canConvert<QString>()) return false;
    value = found.toString();
    return true;
  }
  if (key == "preview") return resolvePreview(item, words, value);
  return false;
}

// Without sizes the picture is 64 by 64; with them both must be whole numbers from 1 to 2048. Any
// other number of words leaves the tag unresolved.
bool PStaticHtmlBase::resolvePreview(const PStaticItemT& item, const QStringList& words, QString& value) {
  int width = 64;
  int height = 64;
  if (words.size() == 3) {
    bool okWidth = false;
    bool okHeight = false;
    width = words[1].toInt(&okWidth);
    height = words[2].toInt(&okHeight);
    if (!okWidth || !okHeight || width < 1 || height < 1 || width > maxPreviewSize || height > maxPreviewSize)
      return false;
  } else if (words.size() != 1) {
    return false;
  }
  const QString source = item->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(18, 1))).toString();
  const QString folder = text(GetBaseDest());
  if (source.isEmpty() || folder.isEmpty()) return false;
  const QString name = previewName(item, source, width, height);
  auto found = previews_.constFind(name);
  if (found == previews_.constEnd()) {
    PStaticHtmlRGB background;
    const PString target = PPathName::MergeDirAndFile(PString(folder), PString(name));
    // The outcome is remembered by file name, failures included, so repeated tags for one picture
    // don't write it again.
    found = previews_.insert(name, WriteBitmap(PString(source), target, width, height, 1, background) == 1);
  }
  if (!*found) return false;
  // The page gets the bare file name, relative to the folder the picture was written to.
  value = name;
  return true;
}

int PStaticHtmlBase::CompareKey(const PString& tag, const PString& key) const {
  const QString found = geomcoreTemplate::tagKey(text(tag));
  return !found.isEmpty() && found == text(key) ? 1 : 0;
}

// "value 18 1" gives 2 and the parameters 18 and 1. A tag that can't be split gives 0, as does one
// without parameters.
int PStaticHtmlBase::GetKeyParams(const PString& tag, PStringList& params) const {
  params.clear();
  QStringList words;
  if (!geomcoreTemplate::splitTag(text(tag), words)) return 0;
  for (int i = 1; i < words.size(); ++i) params.push_back(PString(words[i]));
  return int(params.size());
}

// The value comes back unescaped and without its markup mark, so escaping is up to the caller. An
// unresolved tag leaves result untouched.
int PStaticHtmlBase::ResolveLineInHtml(const PStaticItemT& node, const PStaticItemT& line,
                                       const PString& tagText, PString& result) {
  resolvedS answer;
  if (!resolve(node, line, text(tagText), answer)) return 0;
  result = PString(answer.value);
  return 1;
}

bool PStaticHtmlBase::isInvalid(const PStaticItemT& item) const {
  return item.isNull() || !item->isVisible();
}

// An empty folder keeps the preview tag unresolved.
PString PStaticHtmlBase::GetBaseDest() const { return PString(); }

void PStaticHtmlBase::ShowMessage(int code, const PString& message) {
  QString shown;
  switch (code) {
    case 1:
      shown = QString::fromUtf8("Die HTML-Vorlage kann nicht verwendet werden: %1").arg(text(message));
      break;
    case 11:
      shown =
          QString::fromUtf8("Der Eintrag %1 konnte nicht in die Seite übernommen werden.").arg(text(message));
      break;
    default:
      shown = QString::fromUtf8("Meldung %1: %2").arg(code).arg(text(message));
      break;
  }
  PMessage::Show(PString(shown), 0x30);
}

// Writes no picture; resolvePreview takes only a 1 as success.
int PStaticHtmlBase::WriteBitmap(const PString&, const PString&, int, int, int, PStaticHtmlRGB&) { return 0; }

// Keeps ASCII letters, digits, - and _ and replaces the rest, so "Parts/M6" becomes Parts_M6.html.
PString PStaticHtmlBase::CalcDestHtmlFilenameForDir(const PString& folder) {
  QString name = text(folder);
  for (QChar& c : name)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '-' && c != '_') c = '_';
  return PString(name + ".html");
}

PString PStaticHtmlBase::GetProjectNamePath(const PString& path) { return path; }

PString PStaticHtmlBase::GetNodeRelPath(const PStaticItemT& item) {
  return item.isNull() ? PString() : item->getRelPath();
}

// Escapes the five special HTML characters but lets the line break tags <br /> and <wbr> through
// in exactly this spelling; <br> is escaped. Text that is already escaped gets escaped again, so
// &amp; becomes &amp;amp;.
PString PStaticHtmlBase::EscapeHtml(const PString& input) {
  const QString s = text(input);
  QString out;
  out.reserve(s.size() + s.size() / 8);
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == '<') {
      if (s.mid(i, 6) == QLatin1String("<br />")) {
        out += QLatin1String("<br />");
        // Five and not six, because the loop's own ++i steps over the last character of the tag.
        i += 5;
        continue;
      }
      if (s.mid(i, 5) == QLatin1String("<wbr>")) {
        out += QLatin1String("<wbr>");
        i += 4;
        continue;
      }
      out += QLatin1String("&lt;");
    } else if (c == '>') {
      out += QLatin1String("&gt;");
    } else if (c == '&') {
      out += QLatin1String("&amp;");
    } else if (c == '"') {
      out += QLatin1String("&quot;");
    } else if (c == '\'') {
      out += QLatin1String("&#39;");
    } else {
      out += c;
    }
  }
  return PString(out);
}
