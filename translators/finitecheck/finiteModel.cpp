/*
 * Walks a model tree with an explicit stack and stops at the first number the writer cannot carry,
 * so that a conversion can be refused before it writes. unwritableNumberIn puts each numeric node
 * to writableNumber and has unwritableNumberText word the refusal; refuseUnwritableInput runs this
 * over a conversion's input and sets the response text only when something was refused. An empty
 * string means no refusal, and a null root or a missing tree interface gives it too.
 */
#include "finitecheck/finiteModel.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// The text of the NAME child of node, when it has one.
bool nameOf(metaTreePtrT node, QString& name) {
  const metaTreePtrT child = metaops::chainByKey(metaops::firstChild(node), "NAME");
  std::string text;
  if (!child || !metaops::stringTextInto(metaops::firstChild(child), text)) return false;
  name = QString::fromStdString(text);
  return true;
}

}  // namespace

bool writableNumber(double value, numberRangeE range) {
  if (!std::isfinite(value)) return false;
  return range == numberRangeE::finite || std::fabs(value) <= static_cast<double>(FLT_MAX);
}

QString unwritableNumberText(const QString& owner, double value, numberRangeE range) {
  // A finite value can only have been refused for its size, so the value alone decides the reason.
  const QString why = std::isfinite(value) ? QStringLiteral("beyond the range of single-precision numbers")
                                           : QStringLiteral("not a finite number");
  (void)range;
  return QStringLiteral("%1 holds the coordinate %2, %3: nothing was exported")
      .arg(owner, QString::number(value), why);
}

QString unwritableNumberIn(metaTreePtrT root, numberRangeE range) {
  IMetaTreeApi* api = metaops::api();
  if (!api || !root) return {};
  // Depth first, each node with the owner its nearest named element gives.
  std::vector<std::pair<metaTreePtrT, QString>> pending{{root, QStringLiteral("the model")}};
  while (!pending.empty()) {
    auto [node, owner] = std::move(pending.back());
    pending.pop_back();
    int32_t number = 0;
    double value = 0;
    // Number nodes end here and their children are not visited. A node whose number cannot be read
    // is walked like any other.
    if (api->isNumber(node, &number) == 0 && number && api->getNumber(node, &value) == 0) {
      if (!writableNumber(value, range)) return unwritableNumberText(owner, value, range);
      continue;
    }
    QString name;
    // The owner changes before the children are pushed, so a node's own name covers everything
    // below it, down to the next named element.
    if (nameOf(node, name)) owner = QStringLiteral("\"%1\"").arg(name);
    std::vector<metaTreePtrT> children;
    for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
      children.push_back(child);
    // The stack hands out its last entry first, so pushing in reverse visits the children in tree
    // order.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      pending.emplace_back(*child, owner);
  }
  return {};
}

QString refuseUnwritableInput(const mDllIfaceExecuteIOC& context, numberRangeE range) {
  const QString refused = unwritableNumberIn(context.getInputData(), range);
  if (!refused.isEmpty()) context.setResponseText(mzComStringFromQString(refused));
  return refused;
}
