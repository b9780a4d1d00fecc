// The catalog fixture's geometric index: GEOMINDEX of the root and GEOM of a project (CATALOG.md).
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogKeys.h"
#include "geomIndexData.h"
#include "treeApi.h"

namespace {

// The length is passed along, so a zero byte inside the text does not cut it short.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Reads one GEOMINDEX or one GEOM element into data_, a new object for each call. Every check
// relies on refuse not returning: the lines after it index and divide by what was just checked.
// What must outlive a call is kept in data_; the aliases and template names serve one GEOMINDEX
// only.
class geomReaderC : treeWalkerC {
 public:
  geomReaderC(IMetaTreeApi& api, geomIndexDataC& data) : treeWalkerC(api), data_(data) {}

  // Takes the children in their order, and each may refer only to earlier ones: an ALIAS needs its
  // ALGO, a TEMPLATE its aliases. The count of values is checked first because textAt and numberAt
  // index without a test.
  void readIndex(metaTreePtrT element, const std::string& where) {
    for (metaTreePtrT child : children(element)) {
      const std::string key = keyOf(child);
      const std::vector<metaTreePtrT> values = children(child);
      const std::string at = where + ": GEOMINDEX " + key;
      if (key == "ALGO") {
        if (values.size() != 4)
          refuse(at + " holds " + std::to_string(values.size()) + " values, not id, size, low and high");
        const QString id = textAt(values, 0, at);
        const double size = numberAt(values, 1, at);
        const double low = numberAt(values, 2, at);
        const double high = numberAt(values, 3, at);
        // Looks among the algorithms already in data_, so the second ALGO of an id is the one
        // refused.
        if (id.isEmpty() || data_.algoIndex(id) >= 0)
          refuse(at + " \"" + id.toStdString() + "\": the id is empty or given twice");
        // numberAt also takes doubles, so the node class is tested as well: 3.0 is refused where 3
        // passes. A size of at least 1 is what lets readVector take an empty vector for a missing
        // one.
        if (nodeClass(values[1]) != metaNodeInteger || size < 1 || size > 4096)
          refuse(at + " \"" + id.toStdString() + "\": the size is no integer from 1 to 4096");
        // Two finite ends can still lie too far apart: -1e308 and 1e308 differ by infinity, and
        // readVector divides by that difference.
        if (!(low < high) || !std::isfinite(high - low))
          refuse(at + " \"" + id.toStdString() + "\": low is not below high");
        // The place in algos is the algorithm's position, by which every sample's vectors are
        // indexed, so the order must not change once projects are read.
        data_.algos.emplace_back(new GeomIndexAlgoC(id, static_cast<int>(size), low, high));
      } else if (key == "ALIAS") {
        if (values.size() != 2)
          refuse(at + " holds " + std::to_string(values.size()) + " values, not name and algorithm");
        const QString name = textAt(values, 0, at);
        const QString algo = textAt(values, 1, at);
        if (name.isEmpty() || aliases_.count(name))
          refuse(at + " \"" + name.toStdString() + "\": the name is empty or given twice");
        const int position = data_.algoIndex(algo);
        if (position < 0)
          refuse(at + " \"" + name.toStdString() + "\": no ALGO before it has the id \"" +
                 algo.toStdString() + "\"");
        aliases_.emplace(name, PRefPtr<GeomIndexAliasC>(
                                   new GeomIndexAliasC(name, data_.algos[static_cast<size_t>(position)])));
      } else if (key == "TEMPLATE") {
        readTemplate(values, at);
      } else {
        refuse(where + ": GEOMINDEX holds " + describe(child) + ", not ALGO, ALIAS or TEMPLATE");
      }
    }
  }

  // Collects the project in a local and hands it to data_ only at the end, so a refused element
  // leaves no half-read project there. The algorithms must have been read before, since readVector
  // looks them up.
  void readProject(const IndexTreeNodeC* node, metaTreePtrT element, const std::string& where) {
    geomProjectS project;
    std::set<std::pair<int, int>> lines;
    for (metaTreePtrT child : children(element)) {
      const std::string key = keyOf(child);
      if (key == "S") {
        // Each S fills one algorithm's vector of the same sample.
        readVector(project.own, child, where + ": GEOM");
      } else if (key == "LINE") {
        const std::vector<metaTreePtrT> values = children(child);
        const std::string at = where + ": GEOM LINE " + std::to_string(project.lines.size());
        // The count is tested first, which keeps values[0] and values[1] in range.
        if (values.size() < 3 || !isInteger(values[0]) || !isInteger(values[1]))
          refuse(at + " holds no line id, sub-id and S elements");
        geomSampleLineS line{
            static_cast<int>(numberAt(values, 0, at)), static_cast<int>(numberAt(values, 1, at)), {}};
        // Negative ids stay free because the search space gives a project's own sample the line id
        // -1.
        if (line.lineId < 0) refuse(at + ": the line id is below 0");
        // Only the pair must be unique: 4 0 and 4 1 may stand together, a second 4 0 is refused.
        if (!lines.emplace(line.lineId, line.lineSubId).second)
          refuse(at + ": the line id and sub-id are given twice");
        for (size_t n = 2; n < values.size(); ++n) {
          if (keyOf(values[n]) != "S") refuse(at + " holds " + describe(values[n]) + ", not S");
          readVector(line.sample, values[n], at);
        }
        project.lines.push_back(std::move(line));
      } else {
        refuse(where + ": GEOM holds " + describe(child) + ", not S or LINE");
      }
    }
    // The path table keeps a pointer to the stored project. Elements of an unordered_map stay in
    // place when it grows, so the pointer holds until the project is erased.
    const geomProjectS& kept = data_.projects.emplace(node, std::move(project)).first->second;
    data_.byDataPath.add(catalogKeyView(node->getResolvedDataPath()), geomIndexDataC::pathS{node, &kept});
  }

 private:
  // The API hands numbers over as doubles, and casting one outside the range of int is undefined,
  // so the range is tested here, before readProject casts.
  bool isInteger(metaTreePtrT value) {
    double number = 0;
    return nodeClass(value) == metaNodeInteger && api_.getNumber(value, &number) == 0 &&
           number >= -2147483648.0 && number <= 2147483647.0;
  }
  QString textAt(const std::vector<metaTreePtrT>& values, size_t n, const std::string& at) {
    std::string text;
    if (nodeClass(values[n]) != metaNodeString || api_.getStringText(values[n], &text) != 0)
      refuse(at + ": value " + std::to_string(n) + " is no text");
    return fromUtf8(text);
  }
  double numberAt(const std::vector<metaTreePtrT>& values, size_t n, const std::string& at) {
    double number = 0;
    const int32_t kind = nodeClass(values[n]);
    if ((kind != metaNodeInteger && kind != metaNodeDouble) || api_.getNumber(values[n], &number) != 0 ||
        !std::isfinite(number))
      refuse(at + ": value " + std::to_string(n) + " is no finite number");
    return number;
  }

  // At least three values make values[2] exist, which is either BMPCMP or the first USE.
  void readTemplate(const std::vector<metaTreePtrT>& values, const std::string& at) {
    if (values.size() < 3) refuse(at + " holds no name, description and USE elements");
    const QString name = textAt(values, 0, at);
    const std::string named = at + " \"" + name.toStdString() + "\"";
    if (name.isEmpty() || !templates_.insert(name).second)
      refuse(named + ": the name is empty or given twice");
    size_t n = 2;
    const bool bmpCmp = keyOf(values[n]) == "BMPCMP";
    if (bmpCmp) {
      if (!children(values[n]).empty()) refuse(named + ": BMPCMP holds values, it is a bare key");
      ++n;
    }
    PRefPtr<GeomSearchTemplateC> made(new GeomSearchTemplateC(name, textAt(values, 1, at), bmpCmp));
    // With BMPCMP as the third and last value, n is now 3 and equals the size, so the template is
    // refused for want of a USE.
    if (n == values.size()) refuse(named + ": the template uses no alias");
    for (; n < values.size(); ++n) {
      const std::vector<metaTreePtrT> use = children(values[n]);
      if (keyOf(values[n]) != "USE" || use.size() != 1)
        refuse(named + " holds " + describe(values[n]) + ", not USE(alias)");
      const QString alias = textAt(use, 0, named + " USE");
      const auto found = aliases_.find(alias);
      if (found == aliases_.end())
        refuse(named + ": no ALIAS before it is named \"" + alias.toStdString() + "\"");
      made->addUse(found->second);
    }
    // Added only after every USE has found its alias, so the settings never receive a partly built
    // template.
    data_.settings->addTemplate(made);
  }

  // S("algo" numbers...): the vector of one algorithm, normalised by its range.
  void readVector(geomSampleT& sample, metaTreePtrT element, const std::string& where) {
    const std::vector<metaTreePtrT> values = children(element);
    if (values.empty()) refuse(where + ": S holds no algorithm id");
    const QString id = textAt(values, 0, where + ": S");
    const std::string at = where + ": S \"" + id.toStdString() + "\"";
    const int position = data_.algoIndex(id);
    if (position < 0) refuse(at + ": GEOMINDEX has no ALGO of the id");
    const GeomIndexAlgoC& algo = *data_.algos[static_cast<size_t>(position)];
    // The first value is the id, so an algorithm of size 3 needs four values.
    if (values.size() - 1 != static_cast<size_t>(algo.getSize()))
      refuse(at + " holds " + std::to_string(values.size() - 1) + " numbers, not " +
             std::to_string(algo.getSize()));
    // Sized for all algorithms at once; those without an S keep an empty vector, which marks them
    // as missing. For a further S of the same sample the size is already right and nothing
    // changes.
    sample.resize(data_.algos.size());
    std::vector<double>& vector = sample[static_cast<size_t>(position)];
    if (!vector.empty()) refuse(at + " is given twice");
    for (size_t n = 1; n < values.size(); ++n) {
      const double value = numberAt(values, n, at);
      // Both ends are allowed and become 0 and 1: with the range 0 to 100, 25 is stored as 0.25.
      if (value < algo.getLow() || value > algo.getHigh())
        refuse(at + ": value " + std::to_string(n) + " lies outside the algorithm's range");
      // Kept to single precision: the search's index holds its vectors in floats.
      vector.push_back(static_cast<float>((value - algo.getLow()) / (algo.getHigh() - algo.getLow())));
    }
  }

  geomIndexDataC& data_;
  std::map<QString, PRefPtr<GeomIndexAliasC>> aliases_;
  std::set<QString> templates_;
};

}  // namespace

void geomReadIndex(IMetaTreeApi& api, geomIndexDataC& data, metaTreePtrT element, const std::string& where) {
  geomReaderC(api, data).readIndex(element, where);
}

void geomReadProject(IMetaTreeApi& api, geomIndexDataC& data, const IndexTreeNodeC* node,
                     metaTreePtrT element, const std::string& where) {
  geomReaderC(api, data).readProject(node, element, where);
}
