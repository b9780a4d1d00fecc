#include "manager/savedHeaderState.h"

#include <QDataStream>

namespace {

// More sections than any report window's table has; a state of more is no state of its own.
constexpr quint32 maxSections = 1024;

// The fields of a header state in the order the header writes them (version 0 after the marker
// 0xff), each read with its bounds; false on the first that does not fit.
class stateReaderC {
 public:
  explicit stateReaderC(const QByteArray& state) : in_(state) {}

  bool integer(qint32* value = nullptr) {
    qint32 read = 0;
    in_ >> read;
    if (value) *value = read;
    return ok();
  }
  bool flag() {
    qint8 read = 0;
    in_ >> read;
    return ok();
  }
  // A count of elements of elementBytes each, the elements skipped.
  bool counted(quint32 elementBytes, quint32 limit, quint32* count = nullptr) {
    quint32 n = 0;
    in_ >> n;
    if (!ok() || n > limit) return false;
    if (count) *count = n;
    return skip(qint64(n) * elementBytes);
  }
  bool bits() {
    quint32 n = 0;
    in_ >> n;
    return ok() && n <= maxSections && skip((qint64(n) + 7) / 8);
  }
  bool ok() const { return in_.status() == QDataStream::Ok; }
  QDataStream& stream() { return in_; }

 private:
  bool skip(qint64 bytes) { return bytes == 0 || in_.skipRawData(int(bytes)) == bytes; }

  QDataStream in_;
};

}  // namespace

bool headerStateIsSound(const QByteArray& state) {
  stateReaderC in(state);
  qint32 marker = 0, version = 0;
  if (!in.integer(&marker) || marker != 0xff || !in.integer(&version) || version != 0) return false;
  // Orientation, sort order, sort section, sort indicator shown.
  if (!in.integer() || !in.integer() || !in.integer() || !in.flag()) return false;
  // Visual and logical indices, hidden sections, sizes of hidden sections (pairs of integers).
  if (!in.counted(4, maxSections) || !in.counted(4, maxSections) || !in.bits() || !in.counted(8, maxSections))
    return false;
  // Length, section count, five switches, four sizes and modes, alignment, resize mode.
  if (!in.integer() || !in.integer()) return false;
  for (int k = 0; k < 5; ++k)
    if (!in.flag()) return false;
  for (int k = 0; k < 6; ++k)
    if (!in.integer()) return false;
  // The section items: size, count of sections it stands for, resize mode.
  quint32 items = 0;
  QDataStream& stream = in.stream();
  stream >> items;
  if (!in.ok() || items > maxSections) return false;
  quint64 sections = 0;
  for (quint32 k = 0; k < items; ++k) {
    qint32 size = 0, count = 0, mode = 0;
    stream >> size >> count >> mode;
    if (!in.ok() || count < 0 || size < 0) return false;
    sections += quint64(count);
    if (sections > maxSections) return false;
  }
  return true;
}
