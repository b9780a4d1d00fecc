// Export of models into files of other formats (TOOLKIT.md, "Export to other formats"): the
// output writer's record of the format and the model, and the faceted export, whose ASCII STL is
// the automation core's one STL writer over the body's faces.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/automation/autoViewFiles.h"
#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitExport.h"

namespace {

// This value must also be in the list of faceted, because ProIntfSliceFileExport asks faceted
// first and only then compares with it to choose the STL branch.
constexpr int sliceAsciiStl = 11;

// Of these five numbers only 11 leads to real facets; the other four pass the check and get a
// one-line text record instead.
bool faceted(int format) {
  return format == 10 || format == 11 || format == 12 || format == 26 || format == 29;
}

// The file of the name in the working directory (an absolute name as it is); empty for no name.
std::string targetOf(const char16_t* file) {
  const std::string name = proe::utf8(proe::wideArgument(file));
  if (name.empty()) return {};
  const std::filesystem::path given(name);
  if (given.is_absolute()) return given.lexically_normal().string();
  // The path is normalised as text only, so the file need not exist: with the working directory
  // /work, the name out/../a.stl becomes /work/a.stl.
  return (std::filesystem::path(proe::standinC::get().workingDirectory()) / given)
      .lexically_normal()
      .string();
}

std::string modelRecord(const proMdlS& model) {
  return "MODEL(" + proe::standinC::get().text(model.name) + " " + std::to_string(model.type) + ")";
}

}  // namespace

ProError ProOutputFileWrite(ProMdl model, const char16_t* file, int format, ProAppData arg1, ProAppData arg2,
                            ProAppData arg3, ProAppData arg4) {
  (void)arg1;
  (void)arg2;
  (void)arg3;
  (void)arg4;
  proe::standinC& standin = proe::standinC::get();
  const std::string target = targetOf(file);
  const std::string arguments =
      standin.model(model) + ", " + standin.path(target) + ", " + std::to_string(format);
  return standin.call("ProOutputFileWrite", arguments, [&](std::string&) -> ProError {
    proMdlS* found = standin.live(model);
    // The format is not checked here, so every number is accepted and simply written into the
    // record. An empty target means that no name was given.
    if (!found || (found->type != PRO_MDL_PART && found->type != PRO_MDL_ASSEMBLY) || target.empty())
      return PRO_TK_BAD_INPUTS;
    std::string error;
    const std::string record =
        "PROEOUTPUT(" + modelRecord(*found) + " FORMAT(" + std::to_string(format) + "))\n";
    return cadauto::writeFileWhole(target, record, error) ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
  });
}

ProError ProIntfSliceFileExport(ProMdl model, const char16_t* file, int format, const double quality[2],
                                const ProMatrix position, ProAppData options) {
  (void)options;
  proe::standinC& standin = proe::standinC::get();
  const std::string target = targetOf(file);
  std::string arguments = standin.model(model) + ", " + standin.path(target) + ", " + std::to_string(format);
  // The argument text is built before anything is checked, so null quality and position must be
  // printed as NULL here and are refused only inside the call.
  arguments +=
      quality ? ", (" + proe::numberText(quality[0]) + " " + proe::numberText(quality[1]) + ")" : ", NULL";
  // The sixteen numbers are joined row by row with single spaces. The same text goes into the
  // trace and, for formats other than ASCII STL, into the POSITION part of the record.
  std::string matrix;
  if (position)
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column)
        matrix += (matrix.empty() ? "" : " ") + proe::numberText(position[row][column]);
  arguments += position ? ", (" + matrix + ")" : ", NULL";
  return standin.call("ProIntfSliceFileExport", arguments, [&](std::string& outputs) -> ProError {
    proMdlS* found = standin.live(model);
    if (!found || (found->type != PRO_MDL_PART && found->type != PRO_MDL_ASSEMBLY) || target.empty() ||
        !faceted(format) || !quality || !position)
      return PRO_TK_BAD_INPUTS;
    // The finite test is needed beside the comparison, since NaN <= 0 is false and a NaN would
    // otherwise pass.
    for (int k = 0; k < 2; ++k)
      if (!std::isfinite(quality[k]) || quality[k] <= 0) return PRO_TK_BAD_INPUTS;
    std::string error;
    if (format == sliceAsciiStl) {
      // The matrix is flattened in row order, position[0][0] to position[0][3] first, and the
      // resulting frame is what the faces are placed by.
      std::vector<double> numbers;
      for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) numbers.push_back(position[row][column]);
      const std::vector<cadauto::faceS> faces = proe::bodyFaces(*found, cadauto::frameS::fromMatrix(numbers));
      // The error text stays local; the caller learns only that writing failed, and the outputs
      // stay empty.
      if (!cadauto::writeStl(target, proe::utf8(found->name), faces, error)) return PRO_TK_GENERAL_ERROR;
      outputs = "-> " + std::to_string(cadauto::facetsOf(faces).size()) + " facets";
      return PRO_TK_NO_ERROR;
    }
    const std::string record = "PROESLICE(" + modelRecord(*found) + " FORMAT(" + std::to_string(format) +
                               ") QUALITY(" + proe::numberText(quality[0]) + " " +
                               proe::numberText(quality[1]) + ") POSITION(" + matrix + "))\n";
    return cadauto::writeFileWhole(target, record, error) ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
  });
}
