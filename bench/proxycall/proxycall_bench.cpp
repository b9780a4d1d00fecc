// One successful call by name with three integer arguments and an integer result:
//   proxyObjectC::invokeByName on a proxy class member, beside
//   QMetaObject::invokeMethod by name on an equal Qt slot (direct connection), in the same run;
//   and both in the same iteration, 100 calls each in turn (ratio counter x_QMetaObject), which a
//   loaded machine does not tilt towards either.
// The variants come from the core library stand-in of the installation tree: run with
// TAVORIN=<build>/inst.
#include <benchmark/benchmark.h>

#include <QObject>

#include "../besidePeer.h"
#include "QuilCore/loader/mzComServices.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"

namespace {

class benchProxyC final : public proxyObjectC {
 public:
  int32_t add3(int32_t a, int32_t b, int32_t c) { return a + b + c; }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};

// The member is bound under the name "Add3", which differs in case from the C++ method, so the
// calls below must spell it that way. The table has static storage because the descriptor is built
// from it.
constexpr auto benchMembers = proxyMemberTable<benchProxyC>(proxyMethod<&benchProxyC::add3>("Add3"));
const proxyMemberDescListS benchProxyC::descriptor =
    proxyDescribe<benchProxyC, proxyObjectC>("benchProxyC", benchMembers);

void BM_CallByName_proxyObjectC(benchmark::State& state) {
  // Tested before any variant is built. SkipWithError only marks the run as failed and does not
  // leave the function, hence the return.
  if (getVariantServiceInstance() == nullptr) {
    state.SkipWithError("variant service of the stand-in not loaded (set TAVORIN=<build>/inst)");
    return;
  }
  mzComPtrC holder;
  auto* proxy = new benchProxyC;
  // The holder is attached to the controlling object outside the loop and outlives every call made
  // through the raw proxy pointer, which is never deleted here.
  holder.attach(proxy->getControllingObject());
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(int32_t{1}));
  arguments.append(mzComVariantC(int32_t{2}));
  arguments.append(mzComVariantC(int32_t{3}));
  const mzComStringC name("Add3");
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
  for (auto _ : state) {
    const unsigned status = proxy->invokeByName(name, proxyKindMethod, arguments, result, exception);
    benchmark::DoNotOptimize(status);
  }
  // 1 + 2 + 3 = 6, checked once after the loop so that the conversion to int is not timed.
  if (result.toInt() != 6) state.SkipWithError("wrong result");
}
BENCHMARK(BM_CallByName_proxyObjectC);

}  // namespace

// Declared at global scope, where the moc output included at the end of the file defines its
// meta-object code.
class benchQtObject : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE int add3(int a, int b, int c) { return a + b + c; }
};

namespace {

void BM_CallByName_QMetaObject(benchmark::State& state) {
  benchQtObject object;
  int result = 0;
  for (auto _ : state) {
    // A direct connection runs the method in this thread before invokeMethod returns, so result is
    // already filled. The Q_ARG type names must match the declared int parameters for the lookup
    // to succeed.
    const bool ok =
        QMetaObject::invokeMethod(&object, "add3", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                  Q_ARG(int, 1), Q_ARG(int, 2), Q_ARG(int, 3));
    benchmark::DoNotOptimize(ok);
  }
  if (result != 6) state.SkipWithError("wrong result");
}
BENCHMARK(BM_CallByName_QMetaObject);

void BM_CallByName_besideQMetaObject(benchmark::State& state) {
  if (getVariantServiceInstance() == nullptr) {
    state.SkipWithError("variant service of the stand-in not loaded (set TAVORIN=<build>/inst)");
    return;
  }
  constexpr int calls = 100;
  mzComPtrC holder;
  auto* proxy = new benchProxyC;
  holder.attach(proxy->getControllingObject());
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(int32_t{1}));
  arguments.append(mzComVariantC(int32_t{2}));
  arguments.append(mzComVariantC(int32_t{3}));
  const mzComStringC name("Add3");
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
  benchQtObject object;
  int qtResult = 0;
  // Arguments, name and both receivers are made beforehand and captured by reference, so each side
  // holds nothing but its calls.
  bench::timeBesidePeer(
      state, "QMetaObject",
      [&] {
        for (int i = 0; i < calls; ++i)
          benchmark::DoNotOptimize(proxy->invokeByName(name, proxyKindMethod, arguments, result, exception));
      },
      [&] {
        for (int i = 0; i < calls; ++i)
          benchmark::DoNotOptimize(QMetaObject::invokeMethod(&object, "add3", Qt::DirectConnection,
                                                             Q_RETURN_ARG(int, qtResult), Q_ARG(int, 1),
                                                             Q_ARG(int, 2), Q_ARG(int, 3)));
      });
  // Items are the calls of one side: 50 iterations count as 5,000 items.
  state.SetItemsProcessed(state.iterations() * calls);
  if (result.toInt() != 6 || qtResult != 6) state.SkipWithError("wrong result");
}
// Manual time takes each iteration's time from what is set through state, not from the clock
// around the loop body, which runs both sides. An iteration stands for 100 calls, against one in
// the two benchmarks above.
BENCHMARK(BM_CallByName_besideQMetaObject)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#include "proxycall_bench.moc"
