// Foreign features of an Inventor part ("FOEFEAT"): geometry the neutral model carries as an
// embedded exchange file, written into a private folder of the job under the resolved "%temp%"
// and read by Inventor. A STEP or IGES file is opened as a document that replaces the part's
// document; the bodies of a SAT, DWG or SAB file become non-parametric base features of the part.
// In the 2009 form the SAT, DWG and SAB files are opened through Inventor's translator add-in and
// the bodies of the opened document added. It runs under the driver's reader with the part's build state
// (invPartC) as data. The folder, and the file in it, is removed on every road.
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
// The 2009 form: AddIns.ItemById(class identifier) gives the translator add-in, whose
// Open(medium, context, options, opened document out) reads the file in a translation context of
// the import type with "ImportSolid" true; the opened document's bodies are its definition's.
inline constexpr DISPID addInById = 92600;
inline constexpr DISPID translatorOpen = 92601;
inline constexpr const char* translatorId = "{89162634-02B6-11D5-8E80-0010B541CD80}";
inline constexpr int32_t importContext = 13058;
inline constexpr DISPID surfaceBodies = 90106;
}  // namespace invcomtools::foreign
