/*
 * Checks exception objects that link to an inner exception, the texts built from such chains, and
 * the readable type names made from typeid. Chains are built from the inside out, because the
 * inner exception is an argument when the outer one is made. The tests then compare the chain's
 * text after each append or refused append. The separator stands before each part, the first one
 * included, so a missing exception gives an empty text.
 */
#include "QuilCore/loader/mzComException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzIDispatch.h"
#include "QuilCore/loader/typeNameOf.h"

namespace {

std::string text(const mzComStringC& s) { return s.toStdString(); }

std::string chainText(mzIException* e, const char* separator) {
  return text(mzComExceptionText(e, mzComStringC(separator)));
}

}  // namespace

// Named, so that the readable names do not carry an anonymous namespace.
namespace typeNameOfTest {
template <class T>
struct matrixC4x4 {};
struct A {};
class Thing {};
}  // namespace typeNameOfTest

TEST(mzComExceptionC, HoldsItsTextsAndAnswersOnlyItsInterfaces) {
  mzComPtrT<mzIException> e = mzComMakeException("Invoke", "Call on NULL object");
  ASSERT_TRUE(e.isValid());
  mzComStringC source, description;
  EXPECT_EQ(e->getSource(source), 0u);
  EXPECT_EQ(e->getDescription(description), 0u);
  EXPECT_EQ(text(source), "Invoke");
  EXPECT_EQ(text(description), "Call on NULL object");
  mzComPtrC inner;
  EXPECT_EQ(e->getInner(inner), 0u);
  EXPECT_FALSE(inner.isValid());

  // Starts out holding e, so that the refused query below has something to empty.
  mzComPtrC out(e);
  EXPECT_EQ(e->queryInterface(mzIDispatch::iid(), out), 1u);
  EXPECT_FALSE(out.isValid()) << "emptied first";
  ASSERT_EQ(e->queryInterface(mzIUnknown::iid(), out), 0u);
  EXPECT_EQ(out.iface(), static_cast<mzIUnknown*>(e.iface()));
  // The count runs 1 for e, 2 with out, 1 after the refused query emptied out, 2 after the
  // mzIUnknown query and 3 here.
  EXPECT_EQ(e->addRef(), 3u) << "one count for the whole object";
  EXPECT_EQ(e->release(), 2u);
}

TEST(mzComExceptionC, ChainTextListsEveryLevelOuterFirst) {
  EXPECT_EQ(chainText(mzComMakeException("S", "D"), ": "), ": S: D");

  mzComPtrT<mzIException> third = mzComMakeException("S3", "D3");
  mzComPtrT<mzIException> second = mzComMakeException("S2", "D2", third);
  mzComPtrT<mzIException> first = mzComMakeException("S1", "D1", second);
  EXPECT_EQ(chainText(first, "\n"), "\nS1\nD1\nS2\nD2\nS3\nD3");
  EXPECT_EQ(text(exceptionText(first, mzComStringC("/"))), "/S1/D1/S2/D2/S3/D3");

  // The chain function answers 1 for a null exception and leaves the target text alone, while
  // mzComExceptionText gives an empty text for the same input.
  mzComStringC out("unchanged");
  EXPECT_EQ(mzComExceptionChainText(nullptr, out, mzComStringC("\n")), 1u);
  EXPECT_EQ(text(out), "unchanged");
  EXPECT_EQ(chainText(nullptr, "\n"), "");
}

TEST(mzComExceptionC, AppendInnerAttachesAtTheEndOfTheChain) {
  mzComPtrT<mzIException> first =
      mzComMakeException("S1", "D1", mzComMakeException("S2", "D2", mzComMakeException("S3", "D3")));
  // The call is made on the head, yet the new exception lands behind S3: the append walks to the
  // last link.
  EXPECT_EQ(first->appendInner(mzComMakeException("S4", "D4")), 0u);
  EXPECT_EQ(chainText(first, "|"), "|S1|D1|S2|D2|S3|D3|S4|D4");

  EXPECT_EQ(first->appendInner(nullptr), 0u) << "nothing given: the chain stays";
  EXPECT_EQ(chainText(first, "|"), "|S1|D1|S2|D2|S3|D3|S4|D4");

  // An object that is no exception leaves the chain as it is.
  struct NotAnException : mzIUnknown {
    // Refuses each interface it is asked for, so it cannot be taken as an exception. appendInner
    // still answers 0.
    unsigned queryInterface(const mzIIDS&, mzComPtrC&) override { return 1; }
    unsigned addRef() override { return 1; }
    unsigned release() override { return 1; }
  } other;
  EXPECT_EQ(first->appendInner(&other), 0u);
  EXPECT_EQ(chainText(first, "|"), "|S1|D1|S2|D2|S3|D3|S4|D4");
}

TEST(mzComExceptionC, AppendingAPartOfTheChainIsRefusedInsteadOfClosingALoop) {
  mzComPtrT<mzIException> last = mzComMakeException("S2", "D2");
  mzComPtrT<mzIException> first = mzComMakeException("S1", "D1", last);
  // Tries the head on itself, a later link on the head, and the head on its own tail. Each would
  // close a loop, and a walk for the chain's text would then not end.
  EXPECT_EQ(first->appendInner(first), 1u);
  EXPECT_EQ(first->appendInner(last), 1u);
  EXPECT_EQ(last->appendInner(first), 1u);
  EXPECT_EQ(chainText(first, " "), " S1 D1 S2 D2");
}

TEST(typeNameOf, DropsClassWordsConstAndBlanks) {
  using namespace typeNameOfTest;
  EXPECT_EQ(text(typeNameOf(typeid(matrixC4x4<double>))), "typeNameOfTest::matrixC4x4<double>");
  EXPECT_EQ(text(typeNameOf(typeid(const A*))), "typeNameOfTest::A*");
  // typeid itself ignores a const at the top level; in the case before, the const belongs to the
  // pointee and typeNameOf has to drop it.
  EXPECT_EQ(text(typeNameOf(typeid(A* const))), "typeNameOfTest::A*");
  EXPECT_EQ(text(typeNameOf(typeid(matrixC4x4<const Thing*>))),
            "typeNameOfTest::matrixC4x4<typeNameOfTest::Thing*>");
  // Blanks go even inside a built-in type's name, so the result is not a valid C++ spelling.
  EXPECT_EQ(text(typeNameOf(typeid(unsigned int))), "unsignedint");

  struct Case {
    const char* readable;
    const char* expected;
  };
  // Fixed spellings with class and struct words test the clean-up whatever spelling the compiler
  // in use gives. The blank in "> >" goes as well, which leaves ">>".
  const Case cases[] = {
      {"class matrixC4x4<double>", "matrixC4x4<double>"},
      {"struct A const *", "A*"},
      {"class std::vector<class mzComStringC,class std::allocator<class mzComStringC> >",
       "std::vector<mzComStringC,std::allocator<mzComStringC>>"},
      {"int", "int"},
  };
  for (const Case& c : cases) EXPECT_EQ(typeNameOfReadable(c.readable), c.expected) << c.readable;
}
