/*
 * Supplies the loops and tags that report templates use. ExpandLoop renders the loop body once per
 * directory, source, line, condition or variable; ResolveTag fills a single tag and answers 1 when
 * it handled it, 0 when not. Loops that count or step through a list keep the counter or current
 * element in a member, set before the body is rendered, because their own ResolveTag reads it
 * while the body is being written. Pictures named by tags go through copyOnce() into the engine's
 * pictures folder, so pages refer to them by bare file name.
 */
#include "pages/reportTemplateObjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <exception>

#include "geomcore/DisplayIndexC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/MerkmalParser.h"
#include "geomcore/QuilTab.h"
#include "geomcore/prxLinkDbIfaceC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/catalogNodes.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "manager/reportFolders.h"
#include "variables/VariableResolverSetC.h"

namespace {

// Null for a null item, and the item itself may answer null, so callers test the list before they
// count it.
PRefPtr<IndexTreeDisplayItemListC> childrenOf(const PStaticItemT& item) {
  return item ? item->getChildList(IndexTreeDisplayItemI::childsAll) : PRefPtr<IndexTreeDisplayItemListC>();
}

// The tag's parameters, each replaced by its value when it resolves as a tag text.
QStringList resolvedParams(PStaticHtmlBase* engine, const PStaticItemT& node, const PStaticItemT& line,
                           const PString& tag) {
  PStringList params;
  engine->GetKeyParams(tag, params);
  QStringList values;
  for (const PString& param : params) {
    PString value;
    values << (engine->ResolveLineInHtml(node, line, param, value) == 1 ? value : param).toQString();
  }
  return values;
}

// The bitmap copied into the pictures folder; its file name.
QString copyBitmap(PStaticHtmlBase* engine, const QString& bitmap) {
  // The page gets the bare name, since the picture lies in the pictures folder and no longer at
  // the bitmap's own path.
  const QString name = QFileInfo(bitmap).fileName();
  copyOnce(engine, bitmap, name);
  return name;
}

// The catalog's preview copied once into the pictures folder under the classification made a
// file name; "default.jpg" when there is none.
QString catalogPreview(PStaticHtmlBase* engine, const PStaticItemT& line) {
  // Only a name: this function does not put a "default.jpg" into the pictures folder.
  const QString fallback = QStringLiteral("default.jpg");
  const PRefPtr<IndexTreeNodeC> node = catalogNode(line);
  if (!node) return fallback;
  IndexTreeNodeC* found =
      IndexTreeC::instance()->findNode(node->getClassification(), IndexTreeC::searchByClassTreeName);
  if (!found) return fallback;
  const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemC(found));
  const QString preview = item->getValue(displayIndex(18, 1)).toString();
  if (preview.isEmpty() || !QFileInfo::exists(preview)) return fallback;
  // Letters, digits, spaces and _ - ( ) stay, everything else becomes an underscore:
  // "parts/din-912" with a preview ending in .png gives "parts_din-912.png". Path separators must
  // go, because copyOnce() takes plain file names only.
  QString name = node->getClassification();
  for (QChar& c : name)
    if (!c.isLetterOrNumber() && !QStringLiteral(" _-()").contains(c)) c = QLatin1Char('_');
  name += QLatin1Char('.') + QFileInfo(preview).suffix();
  copyOnce(engine, preview, name);
  return name;
}

// The part table's description of the line, else its value 4.
QString partDescription(const PStaticItemT& line) {
  QString text;
  const PRefPtr<IndexTreeNodeC> node = line->getNode();
  QuilTab* table = node ? node->getQuilTab() : nullptr;
  if (table && table->IsValid()) {
    // The exact pair of line id and low id is tried first, then the line id with -1 as low id. A
    // row of -1 means not found, and the text then falls back to the line's value 4.
    int row = table->VarList().FindDALineByLineId(line->getLineId(), line->getLineIdLow());
    if (row == -1) row = table->VarList().FindDALineByLineId(line->getLineId(), -1);
    if (row != -1) text = table->GetLINA(true, true, row, PString()).toQString();
  }
  if (text.isEmpty()) text = line->getValue(displayIndex(4)).toString();
  return text;
}

}  // namespace

// True means that the target is there, copied now or earlier. An existing target is neither
// compared nor overwritten, so the first source copied under a name stays. False comes from an
// empty pictures folder, a name that is not a plain file name, a source that is no file, or a
// failed copy.
bool copyOnce(PStaticHtmlBase* engine, const QString& source, const QString& name) {
  const QString folder = engine->GetBaseDest().toQString();
  // Without a pictures folder the name would be one of the working folder.
  if (folder.isEmpty() || !isPlainFileName(name) || !QFileInfo(source).isFile()) return false;
  const QString target = QDir(folder).filePath(name);
  if (QFileInfo::exists(target)) return true;
  // The folder is made on demand, as QFile::copy does not create missing directories.
  QDir().mkpath(folder);
  return QFile::copy(source, target);
}

// The line's own node is used only when it is visible. A hidden or missing one is replaced by a
// lookup with the line's classification and class id, whose answer may be null, so callers have to
// test it.
PRefPtr<IndexTreeNodeC> catalogNode(const PStaticItemT& line) {
  if (!line) return PRefPtr<IndexTreeNodeC>();
  PRefPtr<IndexTreeNodeC> own = line->getNode();
  if (own && own->isVisible()) return own;
  return visibleCatalogNode(line->getClassificationName().toQString(), line->getClassId().toQString());
}

// Loops.

void SubdirsLoopC::ExpandLoop(const PStaticItemT&, const PStaticItemT& line, PStaticLoopDataC* loopData) {
  // Restarts with every expansion, while globalCounter_ runs on. Two expansions with 3 and 2
  // directories give loop_counter 1 to 3 and 1 to 2, but global_loop_counter 1 to 5.
  counter_ = 0;
  const PRefPtr<IndexTreeDisplayItemListC> children = childrenOf(line);
  const int count = children ? children->count() : 0;
  for (int i = 0; i < count; ++i) {
    // The directory is passed on as node and as line, so a loop over the node's children inside
    // the body, such as LinesLoopC, lists this directory's lines.
    const PStaticItemT child = children->getItem(i);
    if (!child || !child->isDir()) continue;
    ++counter_;
    ++globalCounter_;
    MakeHtmlForLoop(child, child, loopData, i == count - 1);
  }
}

int SubdirsLoopC::ResolveTag(const PStaticItemT&, const PStaticItemT&, const PString& tag, PString& result) {
  if (engine_->CompareKey(tag, "loop_counter")) {
    result = QString::number(counter_);
    return 1;
  }
  if (engine_->CompareKey(tag, "global_loop_counter")) {
    result = QString::number(globalCounter_);
    return 1;
  }
  return 0;
}

SourcesLoopC::SourcesLoopC(PStaticHtmlBase* engine)
    : PStaticUserObjLoopBase(engine), processEvents_([] { QCoreApplication::processEvents(); }) {
  // The clock shares ownership of the timer, which therefore lives as long as the clock does. It
  // gives milliseconds since this object was made.
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  clock_ = [timer] { return static_cast<int64_t>(timer->elapsed()); };
}

void SourcesLoopC::ExpandLoop(const PStaticItemT& node, const PStaticItemT&, PStaticLoopDataC* loopData) {
  // Only a line with custom sources has something to loop over; for another node the loop writes
  // nothing.
  auto* line = dynamic_cast<IndexTreeDisplayItemCustomSourcesC*>(node.operator->());
  if (!line) return;
  const PRefPtr<IndexTreeDisplayItemListC> sources = line->getSources();
  const int count = sources->count();
  for (int i = 0; i < count; ++i) {
    const int64_t now = clock_();
    // The first source lets events through at once, later ones only when eventInterval has passed.
    // Both members outlive the call, so the interval also spans many short loops. Events run here
    // in the middle of a rendering: a slot they reach must not change the lines being written.
    if (!processed_ || now - lastProcessed_ >= eventInterval) {
      processed_ = true;
      lastProcessed_ = now;
      processEvents_();
    }
    MakeHtmlForLoop(node, sources->getItem(i), loopData, i != count - 1);
  }
}

int SourcesLoopC::ResolveTag(const PStaticItemT& node, const PStaticItemT&, const PString& tag,
                             PString& result) {
  // Four fields per child in a flat list: classification, class id, line id and low id, so two
  // children give eight fields. The filter is the one of LinesLoopC::ExpandLoop, which makes group
  // n belong to line_counter n; change both together. Without a fitting child the tag still counts
  // as handled, with an empty text.
  if (!engine_->CompareKey(tag, "child_dump")) return 0;
  QStringList fields;
  const PRefPtr<IndexTreeDisplayItemListC> children = childrenOf(node);
  for (int i = 0; children && i < children->count(); ++i) {
    const PStaticItemT child = children->getItem(i);
    if (!child || !(child->isLine() || child->isPrj()) || engine_->isInvalid(child)) continue;
    fields << child->getClassificationName().toQString() << child->getClassId().toQString()
           << QString::number(child->getLineId()) << QString::number(child->getLineIdLow());
  }
  result = fields.join(QLatin1Char(','));
  return 1;
}

void LinesLoopC::ExpandLoop(const PStaticItemT& node, const PStaticItemT&, PStaticLoopDataC* loopData) {
  counter_ = 0;
  const PRefPtr<IndexTreeDisplayItemListC> children = childrenOf(node);
  for (int i = 0; children && i < children->count(); ++i) {
    const PStaticItemT child = children->getItem(i);
    if (!child || !(child->isLine() || child->isPrj()) || engine_->isInvalid(child)) continue;
    // Counted before the page is made, so the first line reads 1. A line whose page throws keeps
    // its number: if the second of three fails, the others show 1 and 3.
    ++counter_;
    // Caught per line, so that one failing line is reported with its path and the rest are still
    // written.
    try {
      engine_->MakeHtmlPage(node, child, loopData->lines(), loopData->first(), loopData->second(),
                            loopData->result());
    } catch (const std::exception&) {
      engine_->ShowMessage(11, child->getResolvedPath());
    }
  }
}

int LinesLoopC::ResolveTag(const PStaticItemT&, const PStaticItemT&, const PString& tag, PString& result) {
  if (!engine_->CompareKey(tag, "line_counter")) return 0;
  result = QString::number(counter_);
  return 1;
}

BitmapConditionLoopC::BitmapConditionLoopC(PStaticHtmlBase* engine)
    : PStaticUserObjLoopBase(engine), current_(PString(), PString(), PString()) {}

void BitmapConditionLoopC::ExpandLoop(const PStaticItemT& node, const PStaticItemT& line,
                                      PStaticLoopDataC* loopData) {
  // The conditions are read through the ERP link's feature parser: without a link none holds.
  if (!IndexTreeC::instance()->getLinkDbIface()) return;
  const MTableOptions* options = IndexTreeC::instance()->getTableOptions();
  if (!options) return;
  // Runs through all conditions whether they hold for the line or not. CommonReportTagsC answers
  // the same two tag names with the one condition that holds for a line.
  const QList<BitmapCondition> conditions = options->getBitmpapConditions();
  for (int i = 0; i < conditions.size(); ++i) {
    // Must be set before the body is rendered, since ResolveTag reads the bitmap and the text from
    // it.
    current_ = conditions[i];
    MakeHtmlForLoop(node, line, loopData, i == conditions.size() - 1);
  }
}

int BitmapConditionLoopC::ResolveTag(const PStaticItemT&, const PStaticItemT&, const PString& tag,
                                     PString& result) {
  if (engine_->CompareKey(tag, "state_bitmap")) {
    result = copyBitmap(engine_, current_.getBitmap().toQString());
    return 1;
  }
  if (engine_->CompareKey(tag, "state_text")) {
    result = current_.getText();
    return 1;
  }
  return 0;
}

VariableLoopC::VariableLoopC(PStaticHtmlBase* engine, ReportDataC* reportData)
    : PStaticUserObjLoopBase(engine) {
  // Without report data the list stays empty and the loop writes nothing.
  if (reportData) variables_ = reportData->getVariables();
}

void VariableLoopC::ExpandLoop(const PStaticItemT& node, const PStaticItemT& line,
                               PStaticLoopDataC* loopData) {
  // The member itself is the loop index, so that ResolveTag knows the variable. After the loop it
  // equals the size, for example 3 for three variables, and the range test in ResolveTag then
  // leaves the tag unresolved outside the loop.
  for (current_ = 0; current_ < variables_.size(); ++current_) {
    try {
      engine_->MakeHtmlPage(node, line, loopData->lines(), loopData->first(), loopData->second(),
                            loopData->result());
    } catch (const std::exception&) {
      engine_->ShowMessage(11, line ? line->getResolvedPath() : PString());
    }
  }
}

int VariableLoopC::ResolveTag(const PStaticItemT&, const PStaticItemT&, const PString& tag, PString& result) {
  if (!engine_->CompareKey(tag, "current_variable") || current_ < 0 || current_ >= variables_.size())
    return 0;
  PStringList params;
  if (engine_->GetKeyParams(tag, params) < 1) return 0;
  const ReportVariableC& variable = variables_[current_];
  // The parameter is taken literally, unlike those of "rgb" and "variable". For "name", the source
  // "part" and the name "d1" give "part.d1"; an unknown word leaves the tag unresolved.
  const QString which = params.first().toQString();
  if (which == QLatin1String("name"))
    result = variable.getSource().toQString() + QLatin1Char('.') + variable.getName().toQString();
  else if (which == QLatin1String("caption"))
    result = variable.getCaption();
  else if (which == QLatin1String("unit"))
    result = variable.getUnit();
  else
    return 0;
  return 1;
}

// Tags.

int DistanceFieldC::ResolveTag(const PStaticItemT&, const PStaticItemT& line, const PString& tag,
                               PString& result) {
  if (!engine_->CompareKey(tag, "match_percent") || !line) return 0;
  const QVariant distance = line->getValue(displayIndex(displayKeys::distance, displayKeys::distanceBest));
  // Only a value stored as a double counts as a distance; an empty or otherwise typed value leaves
  // the tag unresolved instead of showing 100 percent.
  if (distance.userType() != QMetaType::Double) return 0;
  // Distance 0 is a full match, 100. A distance of 0.034 gives 96.6, shown without decimals as
  // "97".
  result = QString("%1").arg(100.0 - 100.0 * distance.toDouble(), 0, 'f', 0);
  return 1;
}

int RgbFieldC::ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                          PString& result) {
  if (!engine_->CompareKey(tag, "rgb")) return 0;
  const QStringList params = resolvedParams(engine_, node, line, tag);
  // Exactly three components, each a number or a tag that resolves to one. The result is set only
  // after all three have parsed, so a bad component leaves it untouched.
  if (params.size() != 3) return 0;
  QString colour = QStringLiteral("#");
  for (const QString& param : params) {
    bool ok = false;
    const int value = param.toInt(&ok, 10);
    if (!ok) return 0;
    // Clamped to 0..255 and written as two hex digits: 300, -5, 16 becomes "#ff0010". The zero
    // padding keeps the colour at six digits.
    colour += QString("%1").arg(qBound(0, value, 255), 2, 16, QLatin1Char('0'));
  }
  result = colour;
  return 1;
}

int VariableFieldC::ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                               PString& result) {
  if (!engine_->CompareKey(tag, "variable") || !resolvers_) return 0;
  const QStringList params = resolvedParams(engine_, node, line, tag);
  if (params.isEmpty()) return 0;
  // The second parameter is optional and passed as an empty string when absent; further ones are
  // ignored. The tag counts as handled whatever text the resolvers answer.
  result = resolvers_->resolve(line, params[0], params.size() > 1 ? params[1] : QString());
  return 1;
}

CommonReportTagsC::CommonReportTagsC(PStaticHtmlBase* engine)
    : PStaticUserObjBase(engine),
      link_(IndexTreeC::instance()->getLinkDbIface()),
      parseCache_(std::make_unique<QHash<QString, int>>()) {
  objType_ = 4;
  // Parser and provider are made together or not at all: matchingCondition() tests only the parser
  // before it uses both.
  if (link_) {
    parser_ = std::make_unique<IndexTreeDisplayItemParserC>(link_->getMainModule());
    provider_ = std::make_unique<ErpDataProviderC>(link_->getMainModule(), link_->getTableModule());
  }
}

CommonReportTagsC::~CommonReportTagsC() {
  // The parser and the provider work on the link's modules: they go before the link.
  provider_.reset();
  // The explicit resets keep this order independent of the order in which the class declares its
  // members.
  parser_.reset();
}

// Answers markup: the text escaped, with a break opportunity after every 27 characters without
// white space. A word of 60 characters gets one after the 27th and one after the 54th.
QString CommonReportTagsC::breakWords(const QString& text) {
  QString out;
  int run = 0;
  for (const QChar c : text) {
    if (c.isSpace()) {
      out += c;
      run = 0;
      continue;
    }
    // Escaped one character at a time, so that "&" counts as one character and a break never lands
    // inside an entity.
    out += PStaticHtmlBase::EscapeHtml(QString(c)).toQString();
    if (++run == 27) {
      out += QLatin1String("<wbr>");
      run = 0;
    }
  }
  return out;
}

// The first condition in the options' order that holds for the line wins, so their order is their
// priority. Null without a link, line, options or conditions, or when none holds.
const BitmapCondition* CommonReportTagsC::matchingCondition(const PStaticItemT& line) {
  const MTableOptions* options = IndexTreeC::instance()->getTableOptions();
  if (!parser_ || !line || !options || options->countBitmapConditions() == 0) return nullptr;
  // The provider takes a list, so the line goes in as a list of one. This happens once, ahead of
  // the loop, as the conditions are evaluated on the line afterwards.
  const PRefPtr<IndexTreeDisplayItemListC> items(new IndexTreeDisplayItemListC);
  items->addItem(line);
  provider_->provideErpData(items, true);
  for (const BitmapCondition& condition : options->getBitmpapConditions()) {
    const QString expression = condition.getCondition().toQString();
    auto cached = parseCache_->find(expression);
    // Each expression is parsed once per tag object and its result reused for later lines. A
    // result of 0 is cached as well, so an expression skipped below is not parsed again for every
    // line.
    if (cached == parseCache_->end())
      cached = parseCache_->insert(expression, parser_->Parse(expression, PString(), -1, PString()));
    if (cached.value() == 0) continue;
    // The cached parse result is not tied to a line; the item set here is the one the expression
    // is calculated for.
    parser_->setDisplayItem(line);
    const MerkmalParser::ResultS value = parser_->Calculate(cached.value(), -1, 1, PString(), PString());
    // Only a boolean true counts: an expression that yields the number 1 is no match.
    if (value.kind == MerkmalParser::kindBool && value.value == 1) return &condition;
  }
  return nullptr;
}

// Without a line the tags differ: the line's texts, its ids and "part_description" answer 1 and
// leave the result alone, "cat_preview" gives "default.jpg", and the child count, catalog and
// state tags answer 0.
int CommonReportTagsC::ResolveTag(const PStaticItemT&, const PStaticItemT& line, const PString& tag,
                                  PString& result) {
  // The tags of the line's own texts: with no line the result stays as it is.
  using textF = PString (IndexTreeDisplayItemI::*)() const;
  static const std::pair<const char*, textF> texts[] = {
      {"classification", &IndexTreeDisplayItemI::getClassificationName},
      {"classid", &IndexTreeDisplayItemI::getClassId}};
  for (const auto& [key, text] : texts) {
    if (!engine_->CompareKey(tag, key)) continue;
    if (line) result = ((*line).*text)();
    return 1;
  }
  if (engine_->CompareKey(tag, "lineid") || engine_->CompareKey(tag, "linesubid")) {
    if (line)
      result = QString::number(engine_->CompareKey(tag, "lineid") ? line->getLineId() : line->getLineIdLow());
    return 1;
  }
  if (engine_->CompareKey(tag, "part_description")) {
    // A text engine (the price request mail) gets the description as it is.
    if (!engine_->escapesHtml()) {
      if (line) result = partDescription(line);
      return 1;
    }
    if (line) result = breakWords(partDescription(line));
    // breakWords() has already escaped the text; without this mark the engine would treat its
    // <wbr> tags as plain text.
    markResultAsMarkup();
    return 1;
  }
  if (engine_->CompareKey(tag, "child_count")) {
    const PRefPtr<IndexTreeDisplayItemListC> children = childrenOf(line);
    if (!children) return 0;
    // Counts all children, including those LinesLoopC skips, so it can be higher than the last
    // line_counter.
    result = QString::number(children->count());
    return 1;
  }
  if (engine_->CompareKey(tag, "cat_preview")) {
    result = catalogPreview(engine_, line);
    return 1;
  }
  if (engine_->CompareKey(tag, "cat_id") || engine_->CompareKey(tag, "cat_name")) {
    const PRefPtr<IndexTreeNodeC> node = catalogNode(line);
    if (!node) return 0;
    if (engine_->CompareKey(tag, "cat_id")) {
      result = node->getClassification();
      return 1;
    }
    // The id is known from the line's node, but the name is read from the tree's entry for that
    // classification; if the tree has none, the tag stays unresolved.
    IndexTreeNodeC* found =
        IndexTreeC::instance()->findNode(node->getClassification(), IndexTreeC::searchByClassTreeName);
    if (!found) return 0;
    result = found->getName();
    return 1;
  }
  if (engine_->CompareKey(tag, "state_bitmap") || engine_->CompareKey(tag, "state_text")) {
    const BitmapCondition* condition = matchingCondition(line);
    if (!condition) return 0;
    if (engine_->CompareKey(tag, "state_text")) {
      result = condition->getText();
      return 1;
    }
    // The text tag was answered above, so a missing bitmap file leaves only the picture tag
    // unresolved and the state text still shows.
    if (!QFileInfo::exists(condition->getBitmap().toQString())) return 0;
    result = copyBitmap(engine_, condition->getBitmap().toQString());
    return 1;
  }
  return 0;
}
