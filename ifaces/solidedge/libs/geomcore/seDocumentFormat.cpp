// The length unit and the saved copies of a Solid Edge document (seDocumentFormat.h).
#include "solidedge/seDocumentFormat.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/comWindows.h"
#include "solidedge/seUnits.h"

namespace selink {

void setDocumentLengthUnit(IDispatch* document, double unitFactor) {
  dispPtrT all;
  required(dispatchCallC().getDispatchProperty(document, _bstr_t(u"UnitsOfMeasure"), all));
  const dispPtrT length = units::item(all.get(), 1);
  const int32_t wanted = unitFactor == 25.4 ? 0 : 17;
  if (units::value(length.get()) != wanted) units::putValue(length.get(), wanted);
}

bool saveAsWantedFormat(const mzComStringC& formatKey, IDispatch* document, const mzComPathC& file) {
  return traced("saveAsWantedFormat( outName, activeDoc, fileFQ )", [&] {
    struct formatS {
      const char* key;
      const char* extension;
    };
    static constexpr formatS formats[] = {
        {"Parasolid_ascii_", ".x_t"}, {"Parasolid_bin_", ".x_b"}, {"jt_", ".jt"}};
    const char* extension = nullptr;
    for (const formatS& format : formats)
      if (formatKey.compare(mzComStringC(format.key), mzComStringC::caseInsensitive) == 0) {
        extension = format.extension;
        break;
      }
    // Without a format there is no file name: the target would be the folder itself.
    if (!extension) return false;
    const mzComPathC target = file.getPath().append(file.getBaseName() + extension);
    // Only a file is replaced; whatever else stands there makes the copy fail.
    if (target.isFile()) (void)deleteFile(target.native());
    dispatchCallC call;
    _variant_t ignored;
    call.add(target.native().toBSTR());
    return call.callMethod(document, _bstr_t(u"SaveCopyAs"), ignored) == 0;
  });
}

}  // namespace selink
