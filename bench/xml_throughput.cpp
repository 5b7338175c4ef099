// Throughput of the XML support on a milestone-like document: parsing it with our reader and, on the
// same bytes in the same iterations, with pugixml, and rendering the parsed tree indented and flat.
// Prints MB/s for each and the ratio of our parsing throughput to pugixml's.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include <vendil/xml/xmlparser.h>

namespace {

const int individuals = 200000;
const int notes = 16;

// A population of one deme of individuals, each with a maximised fitness and a 16-note melody, as the
// writer itself renders it after a run: indented with tabs, after the file header.
const std::string& document() {
  static const std::string text = [] {
    static const char* const noteNames[] = {"a1", "h1", "c1", "d1", "e1", "f1", "g1", "a2",
                                            "h2", "c2", "d2", "e2", "f2", "g2", "a3"};
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> note(0, 14);
    std::uniform_real_distribution<double> fitness(0.0, 100.0);
    vendil::setXmlOptions(2, true, true, true);
    vendil::XmlElement population = vendil::XmlElement::createTopElement("Population");
    population.addAttribute("size", "1");
    vendil::XmlElement deme = population.addChild(vendil::XmlElement::createTopElement("Deme"));
    deme.addAttribute("size", std::to_string(individuals).c_str());
    for (int i = 0; i < individuals; ++i) {
      vendil::XmlElement individual = deme.addChild(vendil::XmlElement::createTopElement("Individual"));
      individual.addAttribute("size", "1");
      vendil::XmlElement value = individual.addChild(vendil::XmlElement::createTopElement("FitnessMax"));
      char number[32];
      std::snprintf(number, sizeof number, "%g", fitness(random));
      value.addAttribute("value", number);
      vendil::XmlElement melody = individual.addChild(vendil::XmlElement::createTopElement("NoteVector"));
      melody.addAttribute("size", std::to_string(notes).c_str());
      std::string names;
      for (int n = 0; n < notes; ++n) names += std::string(noteNames[note(random)]) + " ";
      melody.addText(names.c_str());
    }
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + population.toText(true);
  }();
  return text;
}

// Processor time of this thread: on a shared machine it leaves out the time others hold the cores.
double threadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Parses the document with both readers in turn, so that both meet the same conditions, and reports
// each one's throughput and their ratio. Freeing the tree is timed too when withFree is set.
void parseSideBySide(benchmark::State& state, int encoding, bool withFree) {
  const std::string& text = document();
  vendil::setXmlOptions(encoding, true, true, true);
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    double start = threadSeconds();
    vendil::XmlElement parsed = vendil::parseText(text.c_str());
    benchmark::DoNotOptimize(parsed.childCount());
    double parsedAt = threadSeconds();
    parsed = vendil::XmlElement();
    ours += (withFree ? threadSeconds() : parsedAt) - start;

    start = threadSeconds();
    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result result = document->load_buffer(text.data(), text.size());
    benchmark::DoNotOptimize(result.status);
    parsedAt = threadSeconds();
    document.reset();
    theirs += (withFree ? threadSeconds() : parsedAt) - start;
  }
  double megabytes = static_cast<double>(state.iterations()) * static_cast<double>(text.size()) / 1e6;
  state.counters["ours_MBps"] = megabytes / ours;
  state.counters["pugixml_MBps"] = megabytes / theirs;
  state.counters["ratio"] = theirs / ours;
}

void ParseSingleByte(benchmark::State& state) { parseSideBySide(state, 2, false); }
void ParseUtf8(benchmark::State& state) { parseSideBySide(state, 1, false); }
void ParseAndFreeSingleByte(benchmark::State& state) { parseSideBySide(state, 2, true); }

void render(benchmark::State& state, bool format) {
  vendil::setXmlOptions(2, true, true, true);
  vendil::XmlElement parsed = vendil::parseText(document().c_str());
  double seconds = 0;
  double megabytes = 0;
  for (auto _ : state) {
    double start = threadSeconds();
    std::string text = parsed.toText(format);
    benchmark::DoNotOptimize(text.data());
    seconds += threadSeconds() - start;
    megabytes += static_cast<double>(text.size()) / 1e6;
  }
  state.counters["ours_MBps"] = megabytes / seconds;
}

void RenderIndented(benchmark::State& state) { render(state, true); }
void RenderFlat(benchmark::State& state) { render(state, false); }

BENCHMARK(ParseSingleByte)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ParseUtf8)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ParseAndFreeSingleByte)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(RenderIndented)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(RenderFlat)->Unit(benchmark::kMillisecond)->MinTime(2);

// Collects the counters of every benchmark and closes with a summary in MB/s.
class ThroughputReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      for (const auto& [name, counter] : run.counters) results_[run.benchmark_name()][name] = counter.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nDocument: %.1f MB, %d individuals\n", static_cast<double>(document().size()) / 1e6,
                individuals);
    for (auto& [name, counters] : results_) {
      std::printf("%-24s ours %7.1f MB/s", name.c_str(), counters["ours_MBps"]);
      if (counters.count("ratio") != 0) {
        std::printf("   pugixml %7.1f MB/s   ours/pugixml %.2f", counters["pugixml_MBps"], counters["ratio"]);
      }
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> results_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ThroughputReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
