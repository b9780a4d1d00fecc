// One successful call by name with three integer arguments and an integer result:
//   proxyObjectC::invokeByName on a proxy class member, beside
//   QMetaObject::invokeMethod by name on an equal Qt slot (direct connection), in the same run.
// The variants come from the core library stand-in of the installation tree: run with
// TAVORIN=<build>/inst.
#include <benchmark/benchmark.h>

#include <QObject>

#include "QuilCore/loader/mzComServices.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"

namespace {

class benchProxyC final : public proxyObjectC {
 public:
  int32_t add3(int32_t a, int32_t b, int32_t c) { return a + b + c; }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};

constexpr auto benchMembers = proxyMemberTable<benchProxyC>(proxyMethod<&benchProxyC::add3>("Add3"));
const proxyMemberDescListS benchProxyC::descriptor =
    proxyDescribe<benchProxyC, proxyObjectC>("benchProxyC", benchMembers);

void BM_CallByName_proxyObjectC(benchmark::State& state) {
  if (getVariantServiceInstance() == nullptr) {
    state.SkipWithError("variant service of the stand-in not loaded (set TAVORIN=<build>/inst)");
    return;
  }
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
  for (auto _ : state) {
    const unsigned status = proxy->invokeByName(name, proxyKindMethod, arguments, result, exception);
    benchmark::DoNotOptimize(status);
  }
  if (result.toInt() != 6) state.SkipWithError("wrong result");
}
BENCHMARK(BM_CallByName_proxyObjectC);

}  // namespace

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
    const bool ok =
        QMetaObject::invokeMethod(&object, "add3", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                  Q_ARG(int, 1), Q_ARG(int, 2), Q_ARG(int, 3));
    benchmark::DoNotOptimize(ok);
  }
  if (result != 6) state.SkipWithError("wrong result");
}
BENCHMARK(BM_CallByName_QMetaObject);

}  // namespace

BENCHMARK_MAIN();

#include "proxycall_bench.moc"
