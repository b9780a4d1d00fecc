// Reading and writing the neutral-model text against pugixml reading and saving XML.
//
// One generator builds both documents from the same pseudo-random sequence: a DOC of PART
// elements with names, level numbers, features with parameters, sketches with points, lines and
// circles, and 4x4 matrices. In XML an element with element children becomes nested elements, an
// element with values holds them as its text, separated by spaces (<PARAM>10.5 0 -3.25</PARAM>).
//
// Before the benchmarks run, each reader's peak memory is measured in a child process (VmHWM
// after clear_refs) and printed; the counters of the benchmarks repeat it.
//
// Counters "vsPugi...": the time over pugixml's for the same document in the same run. Writing
// one line (BM_MetaWrite/0) must take at most pugixml's plain save (BM_PugiSave/0).
// BM_MetaWriteBesidePugi times both writes in the same iteration, one after the other, so that
// both see the same load of a shared machine (counter x_pugiSave).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "../besidePeer.h"
#include "benchRatio.h"
#include "metaTreeStore.h"

namespace {

constexpr size_t kTargetBytes = 50u << 20;

struct documentsS {
  std::string meta;
  std::string xml;
};

class generatorC {
 public:
  documentsS make() {
    documentsS d;
    d.meta.reserve(kTargetBytes + (1 << 20));
    d.xml.reserve(kTargetBytes * 2);
    out_ = &d;
    open("DOC");
    for (int part = 0; d.meta.size() < kTargetBytes; ++part) {
      open("PART");
      stringValue("NAME", "part " + std::to_string(part) + " \"M8\"");
      intValues("PARTLOD", 1);
      open("ITEMS");
      for (int f = 0; f < 6; ++f) {
        open(f % 2 ? "CUT" : "BASE");
        wordValue("TYP", f % 3 ? "EXTRUDE" : "ROTATE");
        doubleValues("PARAM", 3);
        open("SKETCH");
        wordValue("PLANE", "XY");
        for (int s = 0; s < 4; ++s) {
          open("LINE");
          doubleValues("POINT", 2);
          doubleValues("POINT", 2);
          close("LINE");
          open("CIRCLE");
          doubleValues("POINT", 2);
          doubleValues("RAD", 1);
          close("CIRCLE");
        }
        close("SKETCH");
        close(f % 2 ? "CUT" : "BASE");
      }
      close("ITEMS");
      doubleValues("MAT", 16);
      close("PART");
    }
    close("DOC");
    return d;
  }

 private:
  double nextDouble() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    int64_t v = static_cast<int64_t>(state_ >> 40) - (1 << 23);
    return static_cast<double>(v) / 1024.0;
  }
  void open(const char* key) {
    out_->meta.append(key).append("( ");
    out_->xml.append("<").append(key).append(">");
  }
  void close(const char* key) {
    out_->meta.append(") ");
    out_->xml.append("</").append(key).append(">");
  }
  void intValues(const char* key, int value) {
    out_->meta.append(key).append("(").append(std::to_string(value)).append(") ");
    out_->xml.append("<")
        .append(key)
        .append(">")
        .append(std::to_string(value))
        .append("</")
        .append(key)
        .append(">");
  }
  void wordValue(const char* key, const char* word) {
    out_->meta.append(key).append("(").append(word).append(") ");
    out_->xml.append("<").append(key).append(">").append(word).append("</").append(key).append(">");
  }
  void stringValue(const char* key, const std::string& text) {
    std::string escaped;
    std::string xmlEscaped;
    for (char c : text) {
      if (c == '"') {
        escaped += "\\\"";
        xmlEscaped += "&quot;";
      } else {
        escaped += c;
        xmlEscaped += c;
      }
    }
    out_->meta.append(key).append("(\"").append(escaped).append("\") ");
    out_->xml.append("<").append(key).append(">").append(xmlEscaped).append("</").append(key).append(">");
  }
  void doubleValues(const char* key, int count) {
    out_->meta.append(key).append("(");
    out_->xml.append("<").append(key).append(">");
    for (int k = 0; k < count; ++k) {
      char buf[40];
      double v = nextDouble();
      auto res = std::to_chars(buf, buf + sizeof buf, v);
      std::string number(buf, res.ptr);
      if (number.find_first_of(".e") == std::string::npos) number += ".0";
      if (k) {
        out_->meta.push_back(' ');
        out_->xml.push_back(' ');
      }
      out_->meta.append(number);
      out_->xml.append(number);
    }
    out_->meta.append(") ");
    out_->xml.append("</").append(key).append(">");
  }

  documentsS* out_ = nullptr;
  uint64_t state_ = 42;
};

const documentsS& documents() {
  static const documentsS docs = generatorC().make();
  return docs;
}

IMetaTreeApi& api() { return metastore::metaTreeStore(); }

void releaseChain(metaTreePtrT node) {
  while (node) {
    metaTreePtrT next = nullptr;
    (void)api().getNextSibling(node, &next);
    (void)api().releaseNode(node);
    node = next;
  }
}

metaTreePtrT parseMeta() {
  metaTreePtrT root = nullptr;
  if (api().parseString(documents().meta, &root) != 0) {
    std::string message;
    (void)api().getReadError(&message);
    std::fprintf(stderr, "generated text does not read: %s\n", message.c_str());
    std::abort();
  }
  return root;
}

struct stringWriterS final : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0) return std::strtol(line.c_str() + n + 1, nullptr, 10);
  }
  return -1;
}

// Peak memory in MB that work adds over the process's resident size, measured in a child.
template <class Work>
double peakMb(Work work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    long base = statusKb("VmRSS:");
    int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
      (void)!write(fd, "5", 1);
      close(fd);
    }
    work();
    long peak = statusKb("VmHWM:");
    double mb = (peak - base) / 1024.0;
    (void)!write(fds[1], &mb, sizeof mb);
    _exit(0);
  }
  close(fds[1]);
  double mb = -1;
  if (read(fds[0], &mb, sizeof mb) != sizeof mb) mb = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return mb;
}

struct memoryS {
  double metaParse;
  double metaWrite;
  double pugiParse;
  double pugiSave;
  double metaTreeMb;
};

const memoryS& memory() {
  static const memoryS m = [] {
    memoryS r{};
    r.metaParse = peakMb([] { benchmark::DoNotOptimize(parseMeta()); });
    r.pugiParse = peakMb([] {
      static pugi::xml_document doc;
      doc.load_buffer(documents().xml.data(), documents().xml.size());
    });
    metaTreePtrT root = parseMeta();
    metastore::metaPoolStatsS s = metastore::metaTreeStoreStats();
    r.metaTreeMb = (s.slotsInPages * sizeof(metastore::metaNodeS) + s.stringBytes + s.keyBytes) / 1048576.0;
    r.metaWrite = peakMb([root] {
      static std::string out;
      (void)api().writeString(root, &out, 1, 1);
    });
    releaseChain(root);
    static pugi::xml_document doc;
    doc.load_buffer(documents().xml.data(), documents().xml.size());
    r.pugiSave = peakMb([] {
      static stringWriterS w;
      doc.save(w, "  ");
    });
    doc.reset();
    std::printf("text: neutral model %.1f MB, XML %.1f MB\n", documents().meta.size() / 1048576.0,
                documents().xml.size() / 1048576.0);
    std::printf(
        "peak memory added (MB): meta parse %.1f (tree %.1f), pugixml parse %.1f; meta write %.1f, "
        "pugixml save %.1f\n",
        r.metaParse, r.metaTreeMb, r.pugiParse, r.metaWrite, r.pugiSave);
    std::fflush(stdout);
    return r;
  }();
  return m;
}

void BM_MetaParse(benchmark::State& state) {
  for (auto _ : state) {
    metaTreePtrT root = parseMeta();
    state.PauseTiming();
    releaseChain(root);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documents().meta.size()));
  state.counters["peakMB"] = memory().metaParse;
}

void BM_PugiParse(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(documents().xml.data(), documents().xml.size());
    if (!res) state.SkipWithError("XML does not parse");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documents().xml.size()));
  state.counters["peakMB"] = memory().pugiParse;
}

// What a reader of the same model from XML also has to do: every value text split at spaces and
// each number converted with std::from_chars.
void BM_PugiParseWithNumbers(benchmark::State& state) {
  struct numbersS final : pugi::xml_tree_walker {
    double sum = 0;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() != pugi::node_pcdata) return true;
      const char* p = node.value();
      const char* end = p + std::strlen(p);
      while (p < end) {
        double v = 0;
        auto res = std::from_chars(p, end, v);
        if (res.ec != std::errc()) {
          while (p < end && *p != ' ') ++p;  // a word or a string value
        } else {
          sum += v;
          p = res.ptr;
        }
        while (p < end && *p == ' ') ++p;
      }
      return true;
    }
  };
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(documents().xml.data(), documents().xml.size()))
      state.SkipWithError("XML does not parse");
    numbersS walker;
    doc.traverse(walker);
    benchmark::DoNotOptimize(walker.sum);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documents().xml.size()));
}

void BM_MetaWrite(benchmark::State& state) {
  metaTreePtrT root = parseMeta();
  std::string out;
  for (auto _ : state) {
    (void)api().writeString(root, &out, 1, state.range(0));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  state.counters["peakMB"] = memory().metaWrite;
  releaseChain(root);
}

void BM_PugiSave(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_buffer(documents().xml.data(), documents().xml.size());
  stringWriterS w;
  for (auto _ : state) {
    w.out.clear();
    doc.save(w, "  ", state.range(0) ? pugi::format_indent : pugi::format_raw);
    benchmark::DoNotOptimize(w.out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.out.size()));
  state.counters["peakMB"] = memory().pugiSave;
}

// The neutral-model write and pugixml's save of the same document, one after the other in each
// iteration: one line beside the plain save (0), one element per line beside the indented one (1).
void BM_MetaWriteBesidePugi(benchmark::State& state) {
  metaTreePtrT root = parseMeta();
  pugi::xml_document doc;
  doc.load_buffer(documents().xml.data(), documents().xml.size());
  std::string out;
  stringWriterS w;
  const int32_t option = static_cast<int32_t>(state.range(0));
  bench::timeBesidePeer(
      state, "pugiSave",
      [&] {
        (void)api().writeString(root, &out, 1, option);
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        w.out.clear();
        doc.save(w, "  ", option ? pugi::format_indent : pugi::format_raw);
        benchmark::DoNotOptimize(w.out.data());
      });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  releaseChain(root);
}

// What a writer of the same model to XML also has to do: every number of a value text turned
// into its shortest text with std::to_chars before pugixml saves the document.
void BM_PugiSaveWithNumbers(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_buffer(documents().xml.data(), documents().xml.size());
  struct valuesS {
    pugi::xml_node node;
    std::vector<double> numbers;
  };
  std::vector<valuesS> values;
  struct collectS final : pugi::xml_tree_walker {
    std::vector<valuesS>* out;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() != pugi::node_pcdata) return true;
      const char* p = node.value();
      const char* end = p + std::strlen(p);
      valuesS v{node, {}};
      while (p < end) {
        double d = 0;
        auto res = std::from_chars(p, end, d);
        if (res.ec != std::errc() || (res.ptr != end && *res.ptr != ' ')) return true;  // not numbers only
        v.numbers.push_back(d);
        p = res.ptr;
        while (p < end && *p == ' ') ++p;
      }
      out->push_back(std::move(v));
      return true;
    }
  } collect;
  collect.out = &values;
  doc.traverse(collect);
  stringWriterS w;
  std::string text;
  for (auto _ : state) {
    for (valuesS& v : values) {
      text.clear();
      for (double d : v.numbers) {
        char buf[40];
        auto res = std::to_chars(buf, buf + sizeof buf, d);
        if (!text.empty()) text.push_back(' ');
        text.append(buf, res.ptr);
      }
      v.node.set_value(text.c_str());
    }
    w.out.clear();
    doc.save(w, "  ", pugi::format_raw);
    benchmark::DoNotOptimize(w.out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.out.size()));
}

// The peers first: the ratios of a benchmark are taken from runs before it. CPU time: every
// benchmark here runs on one thread, and the machine they run on is shared.
BENCHMARK(BM_PugiParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiParseWithNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetaParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiSaveWithNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetaWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetaWriteBesidePugi)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void ratios() {
  benchratio::compare("BM_MetaParse", "BM_PugiParse", "vsPugiParse");
  benchratio::compare("BM_MetaParse", "BM_PugiParseWithNumbers", "vsPugiParseWithNumbers");
  // One line (0) beside pugixml's plain save, one element per line (1) beside its indented save.
  benchratio::compareAt("BM_MetaWrite", "BM_PugiSave", {0, 1}, "vsPugiSave");
  benchratio::compare("BM_MetaWrite/0", "BM_PugiSaveWithNumbers", "vsPugiSaveWithNumbers");
}

}  // namespace

int main(int argc, char** argv) {
  documents();
  memory();
  ratios();
  return benchratio::runBenchmarks(argc, argv);
}
