// The template objects every report page gets: the loops over a report's result lines, their
// sources and matches, the report variables and the bitmap conditions, and the tags of a part
// line (description, catalog, preview, state, similarity, colour, variable values). They answer
// the static HTML engine (PStaticHtmlBase) and are owned by the engine they are registered with;
// counters, caches and the current loop element last as long as that engine. The page engine
// escapes every result; only "part_description" gives markup, with its text escaped (plain text to
// a text engine). GUI thread.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "QuilCore/loader/mzComObjPtr.h"
#include "geomcore/MTableOptions.h"
#include "geomcore/PStaticHtmlBase.h"
#include "manager/ReportVariableC.h"

class ErpDataProviderC;
class IndexTreeDisplayItemParserC;
class ReportDataC;
class VariableResolverSetC;
class prxLinkDbIfaceC;

// Copies the regular file into the engine's pictures folder (GetBaseDest(), made first) under
// the name, unless a file of that name is already there; whether the name is now a file of the
// folder. Nothing is copied for an engine without pictures folder or a name that is not plain.
bool copyOnce(PStaticHtmlBase* engine, const QString& source, const QString& name);

// The catalog node of a line: its own visible node, else visibleCatalogNode of its classification
// and class id.
PRefPtr<IndexTreeNodeC> catalogNode(const PStaticItemT& line);

// "do subdirs" … "loop subdirs": one pass per folder child of the line item; "loop_counter"
// counts the folders of the block, "global_loop_counter" all folder passes of the rendering.
class SubdirsLoopC : public PStaticUserObjLoopBase {
 public:
  explicit SubdirsLoopC(PStaticHtmlBase* engine) : PStaticUserObjLoopBase(engine) {}
  PString BgnLoopTag() override { return PString("do subdirs"); }
  PString EndLoopTag() override { return PString("loop subdirs"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData) override;
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

 private:
  int counter_ = 0;
  int globalCounter_ = 0;
};

// "do sources" … "loop sources": one pass per source of a result line (the node item), the source
// as line item; "child_dump" lists the node's part children. Events are processed before a source
// only when 10 ms have passed since they were last processed, so long renderings keep the window
// responsive without waiting.
class SourcesLoopC : public PStaticUserObjLoopBase {
 public:
  using clockF = std::function<int64_t()>;  // milliseconds, monotonic
  using hookF = std::function<void()>;

  explicit SourcesLoopC(PStaticHtmlBase* engine);
  PString BgnLoopTag() override { return PString("do sources"); }
  PString EndLoopTag() override { return PString("loop sources"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData) override;
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

  // The clock the pause between two event processings is measured on (default: a monotonic one).
  void setClock(clockF clock) { clock_ = std::move(clock); }
  // What processing the events is (default: QCoreApplication::processEvents).
  void setEventHook(hookF hook) { processEvents_ = std::move(hook); }
  // Events are processed at most once per this many milliseconds.
  static constexpr int64_t eventInterval = 10;

 private:
  clockF clock_;
  hookF processEvents_;
  bool processed_ = false;
  int64_t lastProcessed_ = 0;
};

// "do lines" … "loop lines": one pass per valid line or project child of the node item;
// "line_counter" counts them. A line whose pass fails is reported (message 11) and skipped.
class LinesLoopC : public PStaticUserObjLoopBase {
 public:
  explicit LinesLoopC(PStaticHtmlBase* engine) : PStaticUserObjLoopBase(engine) {}
  PString BgnLoopTag() override { return PString("do lines"); }
  PString EndLoopTag() override { return PString("loop lines"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData) override;
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

 private:
  int counter_ = 0;
};

// "match_percent": 100 - 100 × the line's best distance, without decimals.
class DistanceFieldC : public PStaticUserObjBase {
 public:
  explicit DistanceFieldC(PStaticHtmlBase* engine) : PStaticUserObjBase(engine) { objType_ = 4; }
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;
};

// The tags of a part line: "classification", "classid", "lineid", "linesubid",
// "part_description", "child_count", "cat_preview", "cat_id", "cat_name", "state_bitmap" and
// "state_text" (the first bitmap condition the line meets; none without an ERP link).
class CommonReportTagsC : public PStaticUserObjBase {
 public:
  explicit CommonReportTagsC(PStaticHtmlBase* engine);
  ~CommonReportTagsC() override;
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

  // The description with "<wbr>" after every 27th non-blank character in a row, the text escaped.
  static QString breakWords(const QString& text);

 private:
  const BitmapCondition* matchingCondition(const PStaticItemT& line);

  mzComObjPtrT<prxLinkDbIfaceC> link_;                   // outlives the parser and the provider
  std::unique_ptr<IndexTreeDisplayItemParserC> parser_;  // null without an ERP link
  std::unique_ptr<ErpDataProviderC> provider_;
  std::unique_ptr<QHash<QString, int>> parseCache_;  // expression -> handle (0: malformed)
};

// "do states" … "loop states": one pass per bitmap condition of the catalog's
// table options (none without an ERP link); "state_bitmap" and "state_text" of the current one.
class BitmapConditionLoopC : public PStaticUserObjLoopBase {
 public:
  explicit BitmapConditionLoopC(PStaticHtmlBase* engine);
  PString BgnLoopTag() override { return PString("do states"); }
  PString EndLoopTag() override { return PString("loop states"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData) override;
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

 private:
  BitmapCondition current_;
};

// "rgb R G B": the colour "#rrggbb" of three integers, each limited to 0 to 255.
class RgbFieldC : public PStaticUserObjBase {
 public:
  explicit RgbFieldC(PStaticHtmlBase* engine) : PStaticUserObjBase(engine) { objType_ = 4; }
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;
};

// "do variables" … "loop variables": one pass per report variable; "current_variable name",
// "caption" or "unit" of the current one, inside the block only.
class VariableLoopC : public PStaticUserObjLoopBase {
 public:
  VariableLoopC(PStaticHtmlBase* engine, ReportDataC* reportData);
  PString BgnLoopTag() override { return PString("do variables"); }
  PString EndLoopTag() override { return PString("loop variables"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* loopData) override;
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

 private:
  QList<ReportVariableC> variables_;
  int current_ = -1;
};

// "variable NAME [UNIT]": the value of a report variable (source.name) for the line item.
class VariableFieldC : public PStaticUserObjBase {
 public:
  // The resolver set (not owned) lives as long as the rendering.
  VariableFieldC(VariableResolverSetC* resolvers, PStaticHtmlBase* engine)
      : PStaticUserObjBase(engine), resolvers_(resolvers) {
    objType_ = 4;
  }
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

 private:
  VariableResolverSetC* resolvers_;
};
