// Foreign features of an Inventor part ("FOEFEAT"): geometry the neutral model carries as an
// embedded exchange file, written into a private folder of the job under the resolved "%temp%"
// and read by Inventor. A STEP or IGES file is opened as a document that replaces the part's
// document; the bodies of a SAT, DWG or SAB file become non-parametric base features of the part.
// It runs under the driver's reader with the part's build state (invPartC) as data. The folder,
// and the file in it, is removed on every road.
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "inventor/invcomtools.h"

class meta3dComFeatForeignC : public metaComC {
 public:
  meta3dComFeatForeignC();
  // errorC "foreign feature export failed" when the file cannot be written (no private folder, a
  // name of the catalog without a last component, data that does not write); errorC "loading
  // foreign feature failed" when a STEP or IGES file does not open (the silent-operation flag has
  // its old value again); another format is only logged.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

metaComC* makeFeatForeignCommand();

// The members the foreign features call.
namespace invcomtools::foreign {
inline constexpr DISPID transientBRep = 90011;
// TransientBRep.ReadFromFile(path): the file's bodies.
inline constexpr DISPID readFromFile = 90279;
inline constexpr DISPID nonParametricBaseFeatures = 90267;
// NonParametricBaseFeatures.Add(body, optional definition).
inline constexpr DISPID addBaseFeature = 90268;
}  // namespace invcomtools::foreign
