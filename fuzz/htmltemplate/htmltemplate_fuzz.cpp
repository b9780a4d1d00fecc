// Any bytes: the template reader accepts them or answers a message; an accepted text expands in
// the page engine with two nested loops and tags that echo their parameters, and no tag result
// reaches the page unescaped. The text form of the same lines expands as well or fails with a
// message, never with a crash or without end.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "geomcore/PStaticHtml.h"
#include "geomcore/geomcoreTemplate.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Repeats its block three times per level.
class threeTimesC : public PStaticUserObjLoopBase {
 public:
  threeTimesC(PStaticHtmlBase* engine, const char* name) : PStaticUserObjLoopBase(engine), name_(name) {}
  PString BgnLoopTag() override { return PString(QString("do ") + name_); }
  PString EndLoopTag() override { return PString(QString("loop ") + name_); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* data) override {
    for (int i = 0; i < 3; ++i) MakeHtmlForLoop(node, line, data, i == 2);
  }

 private:
  const char* name_;
};

// "echo": its parameters, each first resolved as a tag; markup is never claimed.
class echoC : public PStaticUserObjBase {
 public:
  explicit echoC(PStaticHtmlBase* engine) : PStaticUserObjBase(engine) { objType_ = 4; }
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override {
    if (!engine_->CompareKey(tag, "echo")) return 0;
    PStringList params;
    engine_->GetKeyParams(tag, params);
    for (const PString& p : params) {
      PString value;
      result += engine_->ResolveLineInHtml(node, line, p, value) ? value : p;
    }
    return 1;
  }
};

void addObjects(PStaticHtmlBase& engine) {
  engine.AddUserObject(new threeTimesC(&engine, "a"));
  engine.AddUserObject(new threeTimesC(&engine, "b"));
  engine.AddUserObject(new echoC(&engine));
  engine.AddDefaultKeyValue("key", "<&>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  QString message;
  const bool accepted = geomcoreCheckTemplate(bytes, message);
  check(accepted == message.isEmpty());
  PStringList lines;
  for (const QString& line : QString::fromUtf8(bytes).split('\n')) lines.push_back(PString(line));
  const PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
  item->setValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(2)), QString("<x>"));
  const PStaticItemT root(item.data());
  if (accepted) {
    PStaticHtml page(nullptr);
    addObjects(page);
    PString result;
    if (page.MakeHtmlPage(root, root, lines, 0, int(lines.size()), result) == 1) {
      // The item's name and the key's value arrive escaped: unless the template holds them as
      // text, the page does not.
      const QString page = result.toQString();
      if (!bytes.contains("<x") && !bytes.contains("<&"))
        check(!page.contains("<x>") && !page.contains("<&>"));
    } else {
      check(!page.GetLastError().toQString().isEmpty() && result.toQString().isEmpty());
    }
  }
  if (accepted) return 0;
  // Refused bytes: the text form of their lines is read the same way.
  PStaticHtmlBase text;
  addObjects(text);
  PString result("x");
  if (text.MakeHtmlPage(root, root, lines, 0, int(lines.size()), result) == 0)
    check(result.toQString() == "x" && !text.GetLastError().toQString().isEmpty());
  return 0;
}
