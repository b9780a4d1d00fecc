// The native check-in of Solid Edge documents that the Solid Edge link reaches: describing the
// open document as a project-shell document (one DOCUMENT per Solid Edge document, with its
// variables, properties, document number, preview bitmap and STL copy; an assembly's occurrences
// as member DOCUMENTs, recursively; part and assembly families as family tables at the top only).
// And the native check-out: a project-shell document made a native document again from its
// master in the native check-out pool, with the catalog's values and properties written into it.
//
// A failing Solid Edge call on a typed interface raises _com_error and is not caught here.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPath.h"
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

// The native check-out: the application is the one Solid Edge the check-outs talk to; the object
// holds nothing else, so it serves any number of check-outs in turn, on the caller's thread.
class natCheckOut {
 public:
  // application may be null; a reference is added and released with the object.
  explicit natCheckOut(IDispatch* application);
  natCheckOut(const natCheckOut&) = delete;
  natCheckOut& operator=(const natCheckOut&) = delete;

  // Checks out the DOCUMENT of the exchange file (a CHECKINOUT tree) between the host's
  // application events "AppBeforeCreate" and "AppAfterCreate" (the host first fills the
  // document's creation options). resultFile gets the target path ("poolPath" resolved, joined
  // with "FileName", normalised) before the document is made; the assembly family path may
  // rewrite it. The answer is createDocument's. A refused event raises selink::errorC ("App
  // before create abort": resultFile untouched; "App after create abort"); the errors of
  // createDocument pass unchanged.
  int checkoutDocument(mzComPathC& resultFile, mzComPathC xchgFile);

  // The application, borrowed, and the object's reference of it.
  IDispatch* application() const { return application_.get(); }
  const secomtools::dispPtrT& applicationRef() const { return application_; }

 private:
  secomtools::dispPtrT application_;
};

// Makes the native document of one check-out document at nesting level level (0 for the
// document of the exchange file; member documents are made by the assembly's own call, one level
// deeper, each into a result path of its own set to its target path). Its target path is its
// "poolPath" joined with its "FileName", whose extension (any case) decides the kind: .par and
// .psm a part, .asm and .pwd an assembly, any other 0 before anything is opened. "FileName" and
// CADIDENT (the master's name in the pool, "NativeCheckoutPool" of the link's options) must be
// plain file names, else the document answers 0 (logged) and nothing is read or written. The
// target is copied from the master, or derived from its family, or taken as it is open or lies
// on disk; the variable values and properties are applied unless it is write protected, and it
// is saved between the save events when something changed; what this call opened it closes.
// 1 when resultFile names an existing file at the end and every member answered 1, else 0. A
// refused document event raises selink::errorC; Solid Edge failures raise _com_error. For a
// member (level above 0) the application's flag 18 is off while the call runs.
int createDocument(const pShellDocCheckoutC& checkoutDoc, natCheckOut& seApp, mzComPathC& resultFile,
                   int level);
