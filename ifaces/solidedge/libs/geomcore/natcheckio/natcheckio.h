// The native check-in of Solid Edge documents that the Solid Edge link reaches: describing the
// open document as a project-shell document (one DOCUMENT per Solid Edge document, with its
// variables, properties, document number, preview bitmap and STL copy; an assembly's occurrences
// as member DOCUMENTs, recursively; part and assembly families as family tables at the top only).
//
// A failing Solid Edge call on a typed interface raises _com_error and is not caught here.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "natcheckio/natCheckinFiles.h"
#include "win32/oleauto.h"

// One check-in: created and destroyed by the caller, on the thread that talks to Solid Edge.
class natCheckIn {
 public:
  // application may be null; a reference is added and released with the object. key is the text
  // written as the CAD system of the top-level document and of every assembly.
  natCheckIn(IDispatch* application, const mzComStringC& key);
  ~natCheckIn();
  natCheckIn(const natCheckIn&) = delete;
  natCheckIn& operator=(const natCheckIn&) = delete;

  // Describes the open document (borrowed) into a new CHECKINOUT tree that header then owns.
  // 1 when the document was checked in; 0 when not (an empty document, or an assembly whose
  // check-in answered 0: then the application's status text 46 says so).
  int checkInDocument(IDispatch* activeDocDisp, pShellHeaderC& header);

  // A part document at level (0 the document handed to checkInDocument) into checkinDoc: 0 when
  // partDocument is empty, else 1. The family table only at level 0.
  int checkinPartDocument(int32_t level, const pShellDocCheckinC& checkinDoc, IDispatch* partDocument);
  // An assembly document and its occurrences into checkinDoc: 1 when it and every member was
  // checked in, 0 when its family or a member was not.
  int checkinAsmDocument(int32_t level, const pShellDocCheckinC& checkinDoc, IDispatch* asmDocument);

 private:
  IDispatch* application_;  // held by files_
  mzComStringC key_;
  natCheckinFilesC files_;  // the view files' names and the reference of the application
};
