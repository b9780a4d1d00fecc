// metaReadStreamText from a pipe, whose reads give at most a pipe buffer each, beside the same
// function on a regular file of the same bytes. The counter pipeOverFile is the ratio of the two
// times; a reader whose cost grows with the square of the text shows it there.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "metaFileIo.h"

namespace {

constexpr size_t kBytes = size_t{64} << 20;
constexpr size_t kLimit = size_t{1} << 30;

const std::string& content() {
  static const std::string text = [] {
    std::string t;
    t.reserve(kBytes);
    while (t.size() < kBytes) t += "POINT(1.25 -3.5) ";
    t.resize(kBytes);
    return t;
  }();
  return text;
}

// False when a write fails.
bool writeAll(int fd, const std::string& t) {
  for (size_t at = 0; at < t.size();) {
    const ssize_t n = ::write(fd, t.data() + at, t.size() - at);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// The text in a temporary file, removed at exit.
const std::string& contentFile() {
  static const std::string path = [] {
    char name[] = "/tmp/streamread_bench.XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    if (!writeAll(fd, content())) std::abort();
    ::close(fd);
    static const std::string kept = name;
    std::atexit([] { ::unlink(kept.c_str()); });
    return kept;
  }();
  return path;
}

// One read of the file into text.
void readFile(std::string& text) {
  std::string message;
  const int fd = ::open(contentFile().c_str(), O_RDONLY | O_CLOEXEC);
  if (!metastore::metaReadStreamText(fd, kLimit, text, message) || text.size() != kBytes) std::abort();
  ::close(fd);
}

// One read of the text from a pipe that a second thread fills.
void readPipe(std::string& text) {
  std::string message;
  int ends[2];
  if (::pipe(ends) != 0) std::abort();
  std::thread writer([&] {
    (void)writeAll(ends[1], content());  // a short text fails the size check below
    ::close(ends[1]);
  });
  if (!metastore::metaReadStreamText(ends[0], kLimit, text, message) || text.size() != kBytes) std::abort();
  writer.join();
  ::close(ends[0]);
}

template <void (*Read)(std::string&)>
void BM_Read(benchmark::State& state) {
  std::string text;
  for (auto _ : state) {
    Read(text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// Both in one run, so that the ratio compares like with like on a loaded machine.
void BM_PipeOverFile(benchmark::State& state) {
  std::string text;
  double pipeSeconds = 0;
  double fileSeconds = 0;
  const auto timed = [&](void (*read)(std::string&)) {
    const auto start = std::chrono::steady_clock::now();
    read(text);
    benchmark::DoNotOptimize(text.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    fileSeconds += timed(readFile);
    pipeSeconds += timed(readPipe);
  }
  state.counters["pipeOverFile"] = fileSeconds > 0 ? pipeSeconds / fileSeconds : 0;
}

}  // namespace

BENCHMARK(BM_Read<readFile>)->Name("BM_ReadFile")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Read<readPipe>)->Name("BM_ReadPipe")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PipeOverFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
