// The supplier branches of a catalog: its country classification ("countryconnection"), whose
// classes are the branches (the class name is the branch's country code), and the item data types
// that carry a branch class and a catalog node in Qt models.
#pragma once

#include <QMetaType>
#include <QString>

#include "geomcore/IndexTreeNodeC.h"
#include "geomcore/PrjClass.h"
#include "quilcore/PRefObject.h"

Q_DECLARE_METATYPE(PrjClassClassInfo)
Q_DECLARE_METATYPE(PRefPtr<IndexTreeNodeC>)

// The meta type ids of "PrjClassClassInfo" and "PRefPtr<IndexTreeNodeC>", registered on first use;
// item data is of these types when its userType() is the id.
int branchClassMetaType();
int catalogNodeMetaType();

// The class system "countryconnection" of the classification data (owned by it); null when it
// has none.
PrjClassClassSys* countrySystemOf(PrjClass& data);
// "cls/countryconnection": the path of the class system's settings and of its node.
PString byCountryPath();

// The classification data that holds the catalog's class system "countryconnection": the node's
// own when it holds it, else new data scanned from its categories file (the "categories.prj" of
// its group's folder for a catalog directly in a group, else of its own folder; without a folder,
// or when the file cannot be read, the data holds no class system). Null when the node has no
// classification data.
PRefPtr<PrjClass> countryClassData(const IndexTreeNodeC& node);

// A copy of the catalog's class system "countryconnection", owned by the caller: the node's own
// classification data, else the "categories.prj" of its group's folder (for a catalog in a group)
// or of its own folder. Null without a node, without classification data, or when neither holds it.
PrjClassClassSys* loadCountryClassSystem(const PRefPtr<IndexTreeNodeC>& node);

// The branch variable's value into value; false, value untouched, when the branch has none.
bool branchVariable(const PrjClassClassInfo& branch, const PString& name, QString& value);
// Two branch classes are one branch when their names and identifying texts are equal.
bool sameBranch(const PrjClassClassInfo& a, const PrjClassClassInfo& b);
