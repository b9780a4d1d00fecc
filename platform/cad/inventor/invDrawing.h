// The drawing objects of the Inventor stand-in (invDrawing.cpp): a drawing document's collection
// of definitions, each with one sketch that is opened for editing and closed again, and the
// lines, three-point arcs, circles, ellipses and text boxes drawn into it, which the drawing saves
// with its definitions. The members are listed in MEMBERS.md, "Drawing definitions".
#pragma once

#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoObject.h"

namespace invstandin {

// A drawing document's members, children and saved fields.
std::vector<cadauto::autoMemberS> drawingDocumentMembers();
void addDrawingChildren(cadauto::autoObjectC& document);
void clearDrawingChildren(cadauto::autoObjectC& document);
std::vector<cadauto::autoFieldS> drawingDocumentFields();

}  // namespace invstandin
