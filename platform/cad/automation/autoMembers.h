// The member documents of a CAD stand-in's assemblies: the document of a saved part or assembly
// file, read once per path and shared by every assembly (and component, occurrence) that shows
// it. They are the items of a child of the application (its member documents, or its open
// documents where the CAD system counts them among those), named "member1", "member2", ... in the
// journal; an assembly that holds itself, while its file is being read, is refused instead of
// being read without end.
#pragma once

#include <functional>
#include <string>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoObject.h"

namespace cadauto {

// How the stand-in reads its saved documents.
struct memberFilesS {
  // The application's child that holds the member documents; made when it is missing.
  std::string collection;
  // The bag property of a member document that holds its file's path (normal and absolute).
  std::string pathKey;
  // The document class of the saved file at path; null for a file that holds no part or
  // assembly of the system.
  std::function<const autoClassS*(const std::string& path)> classOf;
  // Fills the new document from its file (its own members included); false with a message.
  std::function<bool(autoObjectC& document, const std::string& path, std::string& error)> read;
};

// The document of the file (relative to the working folder) in the application's collection, read
// when no document there has that path yet; null with a message naming the file.
autoObjectC* memberDocument(autoObjectC& application, const std::string& file, const memberFilesS& files,
                            std::string& error);

// Member documents are numbered from 1 again when the application's collection holds none (the
// application may be null).
void resetMemberNumbers(autoObjectC* application, const memberFilesS& files);

}  // namespace cadauto
