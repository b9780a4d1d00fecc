/*
 * Hands out names for a check-in's view files and has Solid Edge write them. makePreviewBitmap and
 * saveAsStl both take their path from viewFilePath, which remembers in given_ what it gave, and a
 * file already at that path is deleted before the new one is written. The preview is drawn in a
 * window opened for it and driven by member ids, while the STL copy is a call by name. A failed
 * step of the preview raises an error, whereas a failed SaveCopyAs comes back as false.
 */
#include "natcheckio/natCheckinFiles.h"

#include <utility>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComPath.h"
#include "solidedge/seOpenDocuments.h"

using secomtools::callById;
using secomtools::dispatchOf;
using secomtools::dispPtrT;

namespace {

// The members of windows and views, with the ids Solid Edge gives them.
constexpr DISPID kWindowView = 4;
constexpr DISPID kWindowClose = 16390;
constexpr DISPID kViewFit = 1;
constexpr DISPID kViewStyle = 41;
constexpr DISPID kViewUpdate = 6;
constexpr DISPID kViewSaveAsImage = 37;
constexpr int32_t kPreviewStyle = 6;
constexpr int32_t kPreviewSize = 250;

// The type tag is set by hand on an empty variant, so type must be one whose value lives in intVal
// or lVal. A tag that owns memory, such as VT_BSTR, would make the destructor free the number as a
// pointer.
_variant_t typedInteger(VARTYPE type, int32_t value) {
  _variant_t made;
  made.vt = type;
  if (type == VT_INT)
    made.intVal = value;
  else
    made.lVal = value;
  return made;
}

mzComStringC tempFolder() { return Resolve(mzComStringC("%temp%")); }

}  // namespace

natCheckinFilesC::natCheckinFilesC(dispPtrT application) : application_(std::move(application)) {}

mzComStringC natCheckinFilesC::viewFilePath(const mzComStringC& source, const char* extension) {
  const mzComStringC ext(extension);
  // Resolved anew on each call, because given_ keeps only the bare file name.
  const mzComPathC folder(tempFolder());
  for (const givenS& given : given_)
    if (given.source == source && given.extension == ext) return folder.append(given.fileName).native();
  const mzComStringC base = mzComPathC(source).getBaseName();
  // Names compete only within one extension, so "part.bmp" does not block "part.stl". With
  // "Part.stl" given to one source, another source of base name "part" finds "part.stl" taken and
  // gets "part_2.stl".
  auto taken = [this, &ext](const mzComStringC& fileName) {
    for (const givenS& given : given_)
      if (given.extension == ext && given.fileName.compare(fileName, mzComStringC::caseInsensitive) == 0)
        return true;
    return false;
  };
  mzComStringC fileName = base + ext;
  // Each source takes at most one name of an extension, so a free number is found within one
  // more than the names given.
  for (int32_t number = 2; taken(fileName); ++number) fileName = base + mzComStringC("_%1").arg(number) + ext;
  // Recorded before any file exists, so the name stays held for this source even when writing the
  // file fails.
  given_.push_back({source, ext, fileName});
  return folder.append(fileName).native();
}

mzComStringC makePreviewBitmap(IDispatch* doc, const mzComStringC& fileName, natCheckinFilesC& checkin) {
  return selink::traced("makePreviewBitmap( doc, fileName )", [&] {
    selink::dispatchCallC call;
    _variant_t made;
    // callMethod reports a failure by a nonzero result, which is turned into a _com_error here
    // like that of the calls by id.
    if (call.callMethod(doc, _bstr_t(u"NewWindow"), made)) _com_issue_error(E_FAIL);
    const dispPtrT window = dispatchOf(made);
    const dispPtrT view = dispatchOf(callById(window.get(), kWindowView, DISPATCH_PROPERTYGET));
    (void)callById(view.get(), kViewFit, DISPATCH_METHOD);
    (void)callById(view.get(), kViewStyle, DISPATCH_PROPERTYPUT, {typedInteger(VT_I4, kPreviewStyle)});
    const mzComStringC bitmap = checkin.viewFilePath(fileName, ".bmp");
    if (mzComPathC(bitmap).exists()) (void)deleteFile(bitmap);
    (void)callById(view.get(), kViewUpdate, DISPATCH_METHOD);
    (void)callById(view.get(), kViewSaveAsImage, DISPATCH_METHOD,
                   {_variant_t(bitmap.toBSTR()), typedInteger(VT_I4, kPreviewSize),
                    typedInteger(VT_I4, kPreviewSize), typedInteger(VT_INT, 100), typedInteger(VT_INT, 0),
                    typedInteger(VT_INT, 0), typedInteger(VT_I4, 3), _variant_t(false)});
    (void)callById(window.get(), kWindowClose, DISPATCH_METHOD,
                   {secomtools::missing(), secomtools::missing(), secomtools::missing()});
    return bitmap;
  });
}

int32_t saveAsStl(IDispatch* document, mzComStringC& fileName, natCheckinFilesC& seApp) {
  return selink::traced("saveAsStl(document,fileName,seApp)", [&]() -> int32_t {
    _bstr_t fullName;
    try {
      if (selink::dispatchCallC().getStringProperty(document, _bstr_t(u"FullName"), fullName)) return 0;
    } catch (const _com_error&) {
      return 0;  // a result that is no text
    }
    fileName = seApp.viewFilePath(mzComStringC(fullName), ".stl");
    return saveStlCopy(document, fileName, seApp) ? 1 : 0;
  });
}

bool saveStlCopy(IDispatch* document, const mzComStringC& path, natCheckinFilesC& checkin) {
  if (mzComPathC(path).exists()) (void)deleteFile(path);
  // Must stay a named local: it holds the property until the function returns, after the call's
  // result has been compared.
  const selink::seAppFlagGuardC saved(false, checkin.application());
  selink::dispatchCallC call;
  _variant_t ignored;
  call.add(path.toBSTR());
  return call.callMethod(document, _bstr_t(u"SaveCopyAs"), ignored) == 0;
}
