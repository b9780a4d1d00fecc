// The native check-in of Solid Edge documents that the Solid Edge link reaches: describing an open
// document as a project-shell document.
//
// Until the check-in library itself is built the link carries a stand-in of it
// (natcheckioStandin.cpp): it fills the identity of the document and nothing else.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "win32/oleauto.h"

// One check-in: created and destroyed by the caller, on the thread that talks to Solid Edge.
class natCheckIn {
 public:
  // application may be null; a reference is added and released with the object. key is the text
  // written as the CAD system of the described documents.
  natCheckIn(IDispatch* application, const mzComStringC& key);
  ~natCheckIn();
  natCheckIn(const natCheckIn&) = delete;
  natCheckIn& operator=(const natCheckIn&) = delete;

  // Describes the open document (borrowed) into a new CHECKINOUT tree that header then owns.
  // Nonzero when the document was checked in, 0 when not.
  int checkInDocument(IDispatch* activeDocDisp, pShellHeaderC& header);

 private:
  IDispatch* application_;
  mzComStringC key_;
};
