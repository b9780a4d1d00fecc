#include "QuilMetaApi/m3d/m3dFeature.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "win32/fileapi.h"

namespace {

metaTreePtrT elementOf(const metaObjectVirtualDataBaseC& view, const char* key) {
  return view.getSafeAttr(mzComStringC(key));
}

mzComStringC stringOf(const metaObjectVirtualDataBaseC& view, const char* key,
                      metaObjectVirtualDataBaseC::attrStateE& state) {
  return metaObjStrC(elementOf(view, key), false).get(state);
}

void setStringOf(const metaObjectVirtualDataBaseC& view, const char* key, const mzComStringC& text) {
  metaObjStrC(elementOf(view, key), false).set(text);
}

}  // namespace

// Slots ------------------------------------------------------------------------------------------

int32_t m3dFeatGenC::scale(double factor) const {
  if (!hasAnnotationSets()) return 1;
  return getAnnotationSets().scale(factor);
}

int32_t m3dFeatGenC::transform(const matrixC4x4<double>& matrix) const {
  if (!hasAnnotationSets()) return 1;
  return getAnnotationSets().transform(matrix);
}

int32_t m3dFeatGenC::collectDrillings(drillingRecordList& records) const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 0, [&](const m3dFeatGenC& prototype) {
    return prototype.collectDrillings(records);
  });
}

int32_t m3dFeatGenC::getBooleanType() const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 2,
                                [](const m3dFeatGenC& prototype) { return prototype.getBooleanType(); });
}

int32_t m3dFeatGenC::resolve() const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 1,
                                [](const m3dFeatGenC& prototype) { return prototype.resolve(); });
}

int32_t m3dFeatGenC::collectReferences(m3dNameListT& names) const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 1, [&](const m3dFeatGenC& prototype) {
    return prototype.collectReferences(names);
  });
}

m3dFeatGenC* m3dFeatGenC::findPrototype(const mzComStringC& name) {
  return dynamic_cast<m3dFeatGenC*>(::findPrototype(metaRegistry3dFeatures, name));
}

// Elements ---------------------------------------------------------------------------------------

mzComStringC m3dFeatGenC::getType(attrStateE& state) const {
  return metaObjKeyC(elementOf(*this, "TYP"), false).get(state);
}

bool m3dFeatGenC::isRotate() const { return getType() == mzComStringC("ROTATE"); }

bool m3dFeatGenC::isExtrude() const { return getType() == mzComStringC("EXTRUDE"); }

mzComStringC m3dFeatGenC::getUsed(attrStateE& state) const { return stringOf(*this, "USED", state); }

void m3dFeatGenC::setUsed(const mzComStringC& name) const { setStringOf(*this, "USED", name); }

bool m3dFeatGenC::hasUsed() const { return hasAttr(mzComStringC("USED")); }

m3dFeatParamFieldC m3dFeatGenC::getParamField() const {
  return m3dFeatParamFieldC(getSafeAttr(m3dFeatParamFieldC::getClassKey()), false);
}

metaObjDoubleNodeC m3dFeatGenC::getParamValue() const {
  return metaObjDoubleNodeC(getParamField().getFirstItemNode(), false);
}

void m3dFeatGenC::setParamValue(double value) const { getParamField().setValue(value); }

int32_t m3dFeatGenC::getParamAxisKind() const { return getParamField().getAxisKind(); }

void m3dFeatGenC::setParamKind(int32_t kind) const { getParamField().setKind(kind); }

double m3dFeatGenC::getExtrudeDraftAngle(attrStateE& state) const {
  return metaObjDoubleC(elementOf(*this, "EXTDFTANGLE"), false).get(state);
}

m3dAnnotationSetsC m3dFeatGenC::getAnnotationSets() const {
  return m3dAnnotationSetsC(getSafeAttr(m3dAnnotationSetsC::getClassKey()), false);
}

bool m3dFeatGenC::hasAnnotationSets() const { return hasAttr(m3dAnnotationSetsC::getClassKey()); }

m3dAnnotationSetThreadC m3dFeatGenC::getThreadAnnotationSet() const {
  if (!hasAnnotationSets()) return m3dAnnotationSetThreadC();
  return m3dAnnotationSetThreadC(
      getAnnotationSets().getAnnotationSet(m3dAnnotationSetThreadC::getClassKey()).getThis(), false);
}

m3dFeatSweepSketchListC m3dFeatGenC::getSweepSketchList() const {
  return m3dFeatSweepSketchListC(getSafeAttr(m3dFeatSweepSketchListC::getClassKey()), false);
}

m3dFeatForeignInfoC m3dFeatGenC::getInfo() const {
  return m3dFeatForeignInfoC(getSafeAttr(m3dFeatForeignInfoC::getClassKey()), false);
}

m3dFeatForeignDataC m3dFeatGenC::getData() const {
  return m3dFeatForeignDataC(getSafeAttr(m3dFeatForeignDataC::getClassKey()), false);
}

int32_t m3dFeatGenC::getSize(attrStateE& state) const { return getData().getSize(state); }

mzComStringC m3dFeatGenC::getMirrorPlaneName(attrStateE& state) const {
  return stringOf(*this, "MIRRORPLANENAME", state);
}

m3dFeatMirrorBaseFeatsC m3dFeatGenC::getMirrorBaseFeats() const {
  return m3dFeatMirrorBaseFeatsC(getSafeAttr(m3dFeatMirrorBaseFeatsC::getClassKey()), false);
}

// Neighbours in the list ---------------------------------------------------------------------------

m3dPartItemsC m3dFeatGenC::getPartItems() const {
  if (!isValidObj()) return m3dPartItemsC();
  return m3dPartItemsC(getParent(), false);
}

m3dSketchC m3dFeatGenC::getUsedSketch() const { return getUsedSketch(getPartItems()); }

m3dSketchC m3dFeatGenC::getUsedSketch(const m3dPartItemsC& items) const {
  return m3dSketchC(items.findFeatureByName(getUsed()).getThis(), false);
}

m3dFeatBodyC m3dFeatGenC::getReferencingBody() const {
  const m3dPartItemsC items = getPartItems();
  if (!m3dPartItemsC::isValidClass(items)) return m3dFeatBodyC();
  const m3dNameListT names = items.findReferencingNames(getName(ATTRVALUEREF));
  if (names.count() != 1) return m3dFeatBodyC();
  return m3dFeatBodyC(items.findFeatureByName(names[0]).getThis(), false);
}

void m3dFeatGenC::evaluateUsedSketch(m3dSketchProfileListT& profiles) const {
  profiles.removeAll();
  const m3dPartItemsC items = getPartItems();
  const m3dPartC part = items.getParentPart();
  if (!m3dPartC::isValidClass(part) || !hasUsed()) return;
  const m3dFeatGenC sketch = items.findFeatureByName(getUsed());
  if (!m3dSketchC::isValidClass(sketch)) return;
  const m3dCosSketchC cosmetic = part.getCosmeticSketch(sketch);
  if (m3dCosSketchC::isValidClass(cosmetic)) evaluateCosmeticSketch(cosmetic, profiles);
}

void m3dFeatGenC::evaluateCosmeticSketch(const m3dCosSketchC& sketch, m3dSketchProfileListT& profiles) const {
  m3dSketchAnalysisI* analysis = m3dGetSketchAnalysis();
  if (analysis && m3dCosSketchC::isValidClass(sketch)) analysis->evaluateSketch(sketch, profiles);
}

// Bodies -------------------------------------------------------------------------------------------

int32_t m3dFeatBodyC::scale(double factor) const {
  (void)m3dFeatGenC::scale(factor);
  if (isExtrude()) setParamValue(getParamValue().getOrZero() * factor);
  return 1;
}

int32_t m3dFeatBodyC::collectReferences(m3dNameListT& names) const { return names.add(getUsed()) ? 1 : 0; }

vectorC3d<double> m3dFeatParamFieldC::getVector() const {
  const vectorC<double> values = getItems();
  if (values.count() != 3) return vectorC3d<double>();
  return vectorC3d<double>(values[0], values[1], values[2]);
}

int32_t m3dFeatParamFieldC::getAxisKind() const {
  const vectorC3d<double> v = getVector();
  if (v.z == 1.0) return 2;
  if (v.y == 1.0) return 1;
  return 0;
}

void m3dFeatParamFieldC::setKind(int32_t kind) const {
  const double value = getVector().x;
  const double both[3] = {value, 0.0, 1.0};
  const double reverse[3] = {value, 1.0, 0.0};
  const double along[3] = {value, 0.0, 0.0};
  setValues(kind == 2 ? both : kind == 1 ? reverse : along, 3);
}

void m3dFeatParamFieldC::setValue(double value) const {
  const vectorC3d<double> v = getVector();
  const double values[3] = {value, v.y, v.z};
  setValues(values, 3);
}

// Foreign features --------------------------------------------------------------------------------

mzComStringC m3dFeatForeignInfoC::getFormatName(attrStateE& state) const {
  return stringOf(*this, "FMTNAME", state);
}
void m3dFeatForeignInfoC::setFormatName(const mzComStringC& name) const {
  setStringOf(*this, "FMTNAME", name);
}
mzComStringC m3dFeatForeignInfoC::getFormatVersion(attrStateE& state) const {
  return stringOf(*this, "FMTVERSION", state);
}
void m3dFeatForeignInfoC::setFormatVersion(const mzComStringC& version) const {
  setStringOf(*this, "FMTVERSION", version);
}
mzComStringC m3dFeatForeignInfoC::getFileName(attrStateE& state) const {
  return stringOf(*this, "FILENAME", state);
}
void m3dFeatForeignInfoC::setFileName(const mzComStringC& name) const {
  setStringOf(*this, "FILENAME", name);
}

mzComStringC m3dFeatForeignInfoC::getCheckedFileName(attrStateE& state) const {
  attrStateE found = attrNotFound;
  const mzComStringC name = getFileName(found);
  const std::u16string text = name.toUtf16();
  bool safe = found == attrFound && !text.empty() && text.find(u"..") == std::u16string::npos;
  for (const char16_t c : text) {
    if (c == u'/' || c == u'\\' || c == u':' || c == u'\0') safe = false;
  }
  state = safe ? attrFound : attrNotFound;
  return safe ? name : mzComStringC();
}

namespace {

struct fileCloserS {
  void operator()(HANDLE file) const { (void)CloseHandle(file); }
};
using fileT = std::unique_ptr<void, fileCloserS>;

// The open file at path (in the local 8-bit form), or null when it cannot be opened.
fileT openFile(const std::string& path, DWORD access, DWORD disposition) {
  const HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return fileT(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// The number of text characters that hold n bytes: ceil(8n / 6).
int64_t textLengthFor(int32_t n) { return (int64_t{n} * 8 + 5) / 6; }

// The whole file at path; false when it cannot be opened, its length cannot be taken or is above
// the bound, or it cannot be read whole.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  const fileT file = openFile(path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return false;
  LONG high = 0;
  const DWORD length = SetFilePointer(file.get(), 0, &high, FILE_END);
  // A failure answers INVALID_SET_FILE_POINTER, which lies above the bound as well.
  if (high != 0 || length > m3dFeatForeignC::kMaxForeignBytes) return false;
  if (SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) != 0) return false;
  try {
    bytes.resize(length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // One read may answer fewer bytes than asked for.
  size_t read = 0;
  while (read < bytes.size()) {
    DWORD done = 0;
    if (!ReadFile(file.get(), bytes.data() + read, static_cast<DWORD>(bytes.size() - read), &done, nullptr) ||
        done == 0)
      break;
    read += done;
  }
  return read == bytes.size();
}

// The part of path after its last "/", else after its last "\", else the whole path.
mzComStringC fileNameOf(const mzComStringC& path) {
  int32_t cut = path.lastIndexOf(mzComStringC("/"));
  if (cut < 0) cut = path.lastIndexOf(mzComStringC("\\"));
  return cut < 0 ? path : path.mid(cut + 1);
}

}  // namespace

bool m3dFeatForeignC::saveForeignData(const mzComStringC& fileName) const {
  if (!isValidObj()) return false;
  const m3dFeatForeignDataC data = getData();
  const int32_t size = data.getSize();
  if (size <= 0) return false;
  // "SIZE" comes from the file: the text must hold that many bytes before a buffer is made.
  if (data.getDataText().length() < textLengthFor(size)) return false;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (data.getData(bytes.data(), size) != size) return false;
  fileT file = openFile(fileName.toLocal8Bit(), GENERIC_WRITE, CREATE_ALWAYS);
  if (!file) return false;
  DWORD written = 0;
  const bool wrote = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // A file system may report a failed write only when the file is closed.
  return CloseHandle(file.release()) && wrote && written == bytes.size();
}

bool m3dFeatForeignC::loadForeignData(const mzComStringC& formatName, const mzComStringC& formatVersion,
                                      const mzComStringC& path) const {
  if (!isValidObj()) return false;
  // Read first, so that a failed load leaves the feature's data and info as they were.
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path.toLocal8Bit(), bytes)) return false;
  const m3dFeatForeignInfoC info = getInfo();
  info.setFormatName(formatName);
  info.setFormatVersion(formatVersion);
  info.setFileName(fileNameOf(path));
  (void)removeAttrsOfClass(m3dFeatForeignDataC::getClassKey());
  getData().setData(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
  return true;
}
