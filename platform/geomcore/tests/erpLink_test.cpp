/*
 * Checks the ERP link that a catalog can carry: its switches, the fields its main module offers,
 * and the provider that writes field values into display items. An item leads to its values
 * through its node and its line id, and the tests read them back with keys built from the field
 * names. Items without a node, and items given to a provider without a main module, stay as they
 * were. The link is reference counted, so a pointer to it stays usable after the index has gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geomcore/geomcoreCatalog.h"
#include "geomcore/prxLinkDbIfaceC.h"
#include "geomcoreTestSupport.h"

namespace {

// Makes a new key object per call, so a value is found again by what the key contains and not by
// its address.
PRefPtr<DisplayIndexC> erpKey(const char* field) {
  return PRefPtr<DisplayIndexC>(new DisplayIndexC(10, QString(field), 0));
}

TEST(erpLink, TheFixturesLinkAndItsFields) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  ASSERT_NE(index->getRoot(), nullptr) << index->getMessage();
  const mzComObjPtrT<prxLinkDbIfaceC> link = index->getLinkDbIface();
  ASSERT_TRUE(link.isValid());
  EXPECT_TRUE(link->getErpEnabled());
  EXPECT_TRUE(link->getLoginValid());
  PLinkDbC* main = link->getMainModule();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isLoginValid());
  const PLinkDbFieldInfoListC* fields = main->getLinkDbFields();
  struct fieldS {
    const char* name;
    const char* variable;
    const char* description;
  };
  // The catalog's order counts, as the fields are compared by position. A field's name and its
  // table variable can differ: ERP_PDM_NUMBER reads PDMNR.
  const fieldS expected[] = {{"PRICE", "PRICE", "Preis"}, {"ERP_PDM_NUMBER", "PDMNR", "Sachnummer"}};
  ASSERT_EQ(fields->count(), 2);
  for (int n = 0; n < fields->count(); ++n) {
    EXPECT_EQ(fields->getItem(n)->getName(), expected[n].name);
    EXPECT_EQ(fields->getItem(n)->getVarName(), expected[n].variable);
    EXPECT_EQ(fields->getItem(n)->getDescription(), expected[n].description);
  }
  EXPECT_EQ(fields->getItem(2), nullptr);
  EXPECT_EQ(fields->getItemByName(PString(QString("ERP_PDM_NUMBER")))->getVarName(), "PDMNR");
  // Field names are matched with their case, so "price" finds nothing.
  EXPECT_EQ(fields->getItemByName(PString(QString("price"))), nullptr);

  // Without ENABLED and LOGINVALID a link is on and logged in; with 0 it is not.
  const std::unique_ptr<IndexTreeC> off =
      geomcoreReadCatalogText("CATROOT( NAME(\"cat\") ERPLINK( ENABLED(0) LOGINVALID(0) ) )", "");
  ASSERT_TRUE(off->getLinkDbIface().isValid()) << off->getMessage();
  EXPECT_FALSE(off->getLinkDbIface()->getErpEnabled());
  EXPECT_FALSE(off->getLinkDbIface()->getLoginValid());
  // A fixture without a link: an empty pointer.
  EXPECT_FALSE(geomcoreReadCatalogText("CATROOT( NAME(\"cat\") )", "")->getLinkDbIface().isValid());
}

TEST(erpLink, TheProviderFillsEachItemsFields) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  mzComObjPtrT<prxLinkDbIfaceC> link = index->getLinkDbIface();
  ASSERT_TRUE(link.isValid());
  IndexTreeNodeC* const screw = index->findNode("cat/Normteile/Schrauben/DIN912-M6");
  struct caseS {
    int lineId;
    const char* price;
    const char* pdm;
  };
  const caseS cases[] = {{3, "12.50 EUR", "4711-0620"}, {1, "MIN", ""}, {5, "", ""}};
  const PRefPtr<IndexTreeDisplayItemListC> items(new IndexTreeDisplayItemListC());
  for (const caseS& c : cases) {
    const PRefPtr<IndexTreeDisplayItemI> line(
        new IndexTreeDisplayItemLineC(IndexTreeDisplayItemC::createFromNode(screw)));
    line->setDisplayValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(48)), QVariant(c.lineId));
    line->setDisplayValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(49)), QVariant(0));
    items->addItem(line);
  }
  // An item without a node is left alone.
  items->addItem(PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemCustomC()));
  ErpDataProviderC(link->getMainModule(), link->getTableModule()).provideErpData(items, true);
  for (int n = 0; n < 3; ++n) {
    const QVariant price = items->getItem(n)->getValue(erpKey("PRICE"));
    EXPECT_TRUE(price.isValid()) << n;
    EXPECT_EQ(price.toString(), cases[n].price) << n;
    EXPECT_EQ(items->getItem(n)->getValue(erpKey("ERP_PDM_NUMBER")).toString(), cases[n].pdm) << n;
  }
  EXPECT_FALSE(items->getItem(3)->getValue(erpKey("PRICE")).isValid());
  // Without a main module nothing changes.
  const PRefPtr<IndexTreeDisplayItemListC> untouched(new IndexTreeDisplayItemListC());
  untouched->addItem(IndexTreeDisplayItemC::createFromNode(screw));
  ErpDataProviderC(nullptr, nullptr).provideErpData(untouched, true);
  EXPECT_FALSE(untouched->getItem(0)->getValue(erpKey("PRICE")).isValid());
  // Telling the table module about a loaded table must leave the table's six rows in place.
  link->getTableModule()->onQuilTableLoaded(screw->getQuilTab(), 0);
  EXPECT_EQ(screw->getQuilTab()->CountDA(), 6);
}

TEST(erpLink, TheLinkLivesAsLongAsItsLastPointer) {
  auto index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  mzComObjPtrT<prxLinkDbIfaceC> kept = index->getLinkDbIface();
  ASSERT_TRUE(kept.isValid());
  EXPECT_EQ(kept->refCount(), 2);  // the index's and this one
  {
    const mzComObjPtrT<prxLinkDbIfaceC> again = index->getLinkDbIface();
    EXPECT_EQ(again.get(), kept.get());
    EXPECT_EQ(kept->refCount(), 3);
  }
  EXPECT_EQ(kept->refCount(), 2);
  // Destroying the index gives up its reference, so the count falls from 2 to 1 and the link still
  // answers.
  index.reset();
  EXPECT_EQ(kept->refCount(), 1);
  EXPECT_TRUE(kept->getLoginValid());
  // The last pointer releases it (the sanitizers' builds see a second release or a leak).
  kept = mzComObjPtrT<prxLinkDbIfaceC>();
  EXPECT_FALSE(kept.isValid());
}

}  // namespace
