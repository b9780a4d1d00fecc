// Export to other file formats (tkExport.h): the choice by format key, the output writer and the
// faceted export with its defaults from the model's size.
#include <cmath>

#include "proe/tkAnalysis.h"
#include "proe/tkExport.h"

namespace {

// Both dispatching exports choose by this test, so a faceted key left out here would be sent to
// ProOutputFileWrite instead of the faceted export.
bool isSliceFormat(int32_t formatKey) {
  return formatKey == 10 || formatKey == 11 || formatKey == 12 || formatKey == 26 || formatKey == 29;
}

// The default chord height: the bounding box diagonal / 1000; false when the box cannot be had.
bool defaultChordHeight(ProMdl model, double& chordHeight) {
  ProPoint3d bbMin{}, bbMax{};
  if (tkCheckedCall("error = GetBoundingBox(model, bbMin, bbMax)",
                    [&] { return GetBoundingBox(model, bbMin, bbMax); }) != PRO_TK_NO_ERROR)
    return false;
  double sum = 0;
  // A box of 300 x 400 x 0 sums to 250000, whose root is 500, so the chord height becomes 0.5. A
  // box without extent gives 0.
  for (int k = 0; k < 3; ++k) sum += (bbMax[k] - bbMin[k]) * (bbMax[k] - bbMin[k]);
  chordHeight = std::sqrt(sum) / 1000.0;
  return true;
}

// Steps from the working directory switch to the export, the quality taken as it is.
int32_t sliceExport(ProMdl model, int32_t formatKey, const mzComPathC& targetPath, double chordHeight,
                    double angleControl) {
  // The pair is read by position: chord height first, angle control second.
  double proQuality[2] = {chordHeight, angleControl};
  ProMatrix proPosition = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // Switched back when the scope ends, also after a failed export.
  const WorkingDirectorySwitchC folder(pathToString(targetPath.getPath()));
  // Only the bare file name reaches the toolkit and the folder comes from the working directory,
  // so the switch must be in place before the export and last until it has returned.
  ProFileName proFileName{};
  StringToProFileName(targetPath.getName(), proFileName);
  const ProError error = tkCheckedCall(
      "error = ProIntfSliceFileExport(model, proFileName, formatKey, proQuality, proPosition, 0)", [&] {
        return ProIntfSliceFileExport(model, proFileName, formatKey, proQuality, proPosition, nullptr);
      });
  // The toolkit's own status ends here; callers can only tell success from failure.
  return error == PRO_TK_NO_ERROR ? 0 : -1;
}

}  // namespace

int32_t ExportToFileFormat(ProMdl model, int32_t formatKey, const mzComPathC& targetPath) {
  return tkTraceResult("ExportToFileFormat(model, formatKey, targetPath)", [&]() -> int32_t {
    if (isSliceFormat(formatKey)) return ExportToSliceFileFormat(model, formatKey, targetPath);
    return ExportToOutputFileFormat(model, formatKey, targetPath);
  });
}

int32_t ExportToFileFormatParams(ProMdl model, int32_t formatKey, const mzComPathC& targetPath, double param1,
                                 double param2) {
  return tkTraceResult("ExportToFileFormatParams(model, formatKey, targetPath, param1, param2)",
                       [&]() -> int32_t {
                         // param1 and param2 count only on this branch; for other keys they are
                         // dropped without a message.
                         if (isSliceFormat(formatKey))
                           return ExportToSliceFileFormatParams(model, formatKey, targetPath, param1, param2);
                         return ExportToOutputFileFormat(model, formatKey, targetPath);
                       });
}

int32_t ExportToOutputFileFormat(ProMdl model, int32_t formatKey, const mzComPathC& targetPath) {
  return tkTraceResult("ExportToOutputFileFormat(model, formatKey, targetPath)", [&]() -> int32_t {
    // A local of the lambda, so the session gets its old directory back on every return.
    const WorkingDirectorySwitchC folder(pathToString(targetPath.getPath()));
    ProFileName proFileName{};
    StringToProFileName(targetPath.getName(), proFileName);
    const ProError error =
        tkCheckedCall("error = ProOutputFileWrite(model, proFileName, formatKey, 0, 0, 0, 0)", [&] {
          return ProOutputFileWrite(model, proFileName, formatKey, nullptr, nullptr, nullptr, nullptr);
        });
    return error == PRO_TK_NO_ERROR ? 0 : -1;
  });
}

int32_t ExportToSliceFileFormat(ProMdl model, int32_t formatKey, const mzComPathC& targetPath) {
  return tkTraceScope("ExportToSliceFileFormat(model, formatKey, targetPath)", [&]() -> int32_t {
    double chordHeight = 0;
    // The box is read before the folder is switched, so a failure here leaves the working
    // directory as it was.
    if (!defaultChordHeight(model, chordHeight)) return -1;
    return sliceExport(model, formatKey, targetPath, chordHeight, 0.01);
  });
}

int32_t ExportToSliceFileFormatParams(ProMdl model, int32_t formatKey, const mzComPathC& targetPath,
                                      double chordHeight, double angleControl) {
  return tkTraceScope(
      "ExportToSliceFileFormatParams(model, formatKey, targetPath, chordHeight, angleControl)",
      [&]() -> int32_t {
        // The && reads the box only when no positive height was given: 0 with a diagonal of 500
        // becomes 0.5, while 0.2 is passed on untouched. The result goes into the by-value
        // parameter, so the caller's variable does not change.
        if (chordHeight <= 0 && !defaultChordHeight(model, chordHeight)) return -1;
        if (angleControl <= 0) angleControl = 0.01;
        return sliceExport(model, formatKey, targetPath, chordHeight, angleControl);
      });
}
