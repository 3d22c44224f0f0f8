// Throughput of the reply text layer, printed beside node doing the same work on the same inputs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "text/cp936.h"
#include "text/reply_text.h"
#include "text_bench_inputs.h"

namespace {

// Built on the first call and then handed out by reference, so the benchmarks here and RunNode
// work on the very same bytes.
const std::string& Escaped() {
  static const std::string text = jiema::bench::EscapedReply2K();
  return text;
}
const std::string& Catalogue() {
  static const std::string text = jiema::bench::CatalogueReply1M();
  return text;
}
const std::string& Mixed() {
  static const std::string text = jiema::bench::MixedCp936Text1M();
  return text;
}

// The field TextBetween looks for: the last object's name, so the whole text is searched.
const char* const kLeft = "\"id\":0,\"name\":\"";
// The quote that closes the name. Catalogue ids count up from 1, so kLeft matches only in the
// closing object, whose name is "last". Neither marker may hold a single quote, because RunNode
// wraps both in single quotes for the shell.
const char* const kRight = "\"";

// Takes a plain function pointer, so a lambda passed here must capture nothing; kLeft and kRight
// are reachable from one because they have static storage.
void RunOver(benchmark::State& state, const std::string& input, std::string (*work)(std::string_view)) {
  for (auto _ : state)
    benchmark::DoNotOptimize(work(input));
  // Counts input bytes, not output bytes. This call is what creates the bytes_per_second counter
  // that CollectingReporter looks up.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_UnescapeUnicode2K(benchmark::State& state) {
  RunOver(state, Escaped(), jiema::UnescapeUnicode);
}
void BM_UnescapeUnicode1M(benchmark::State& state) {
  RunOver(state, Catalogue(), jiema::UnescapeUnicode);
}
void BM_TextBetween1M(benchmark::State& state) {
  RunOver(state, Catalogue(), [](std::string_view text) { return jiema::TextBetween(text, kLeft, kRight); });
}
// Has its own loop because RunOver accepts only work that returns std::string, and this returns
// UTF-16.
void BM_Cp936ToUtf16(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(jiema::Cp936ToUtf16(Mixed()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Mixed().size()));
}
void BM_Utf16ToCp936(benchmark::State& state) {
  // Decoded ahead of the loop so that only the encoding is timed.
  const std::u16string wide = jiema::Cp936ToUtf16(Mixed());
  for (auto _ : state)
    benchmark::DoNotOptimize(jiema::Utf16ToCp936(wide));
  // The rate is in code page 936 bytes, not the UTF-16 bytes read, which puts both directions on
  // one scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Mixed().size()));
}

// The function names registered here are the keys that main looks up; after a rename without a
// matching change there, the row would show 0.
BENCHMARK(BM_UnescapeUnicode2K);
BENCHMARK(BM_UnescapeUnicode1M);
BENCHMARK(BM_TextBetween1M);
BENCHMARK(BM_Cp936ToUtf16);
BENCHMARK(BM_Utf16ToCp936);

// Keeps each benchmark's bytes per second for the comparison table.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto it = run.counters.find("bytes_per_second");
      // A run without the counter leaves no entry. A counter of 250000000 is stored as 250 MB/s.
      if (it != run.counters.end())
        rates[run.benchmark_name()] = it->second.value / 1e6;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

std::map<std::string, double> RunNode() {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("jiema_text_bench_" + std::to_string(std::random_device()()));
  fs::create_directories(dir);
  const auto write = [&dir](const char* name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path reaches the command. Binary mode keeps the bytes unchanged.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  const std::string script = std::string(JIEMA_BENCH_DIR) + "/text_bench_node.js";
  const std::string command = "node \"" + script + "\" \"" + write("escaped", Escaped()) + "\" \"" +
                              write("catalogue", Catalogue()) + "\" \"" + write("mixed", Mixed()) + "\" '" +
                              kLeft + "' '" + kRight + "'";
  std::map<std::string, double> rates;
  // If popen fails the pointer is null, pclose is not called and the map stays empty.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char name[64];
  double rate = 0;
  // The width 63 leaves room for the terminating zero in name[64]. Reading stops at end of output
  // or at the first text that is not a word followed by a number.
  while (pipe && std::fscanf(pipe.get(), "%63s %lf", name, &rate) == 2)
    rates[name] = rate;
  // Closing the pipe waits for node to exit, so its input files are not deleted while it may still
  // read them.
  pipe.reset();
  fs::remove_all(dir);
  return rates;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto node = RunNode();
  const struct {
    const char* ours;
    const char* theirs;
    const char* what;
  } rows[] = {{"BM_UnescapeUnicode2K", "unescape_2k", "UnescapeUnicode, 2 KB of \\u escapes"},
              {"BM_UnescapeUnicode1M", "unescape_1m", "UnescapeUnicode, 1 MB catalogue"},
              {"BM_TextBetween1M", "between_1m", "TextBetween over 1 MB"},
              {"BM_Cp936ToUtf16", "decode_1m", "CP936 -> UTF-16, 1 MB"},
              {"BM_Utf16ToCp936", "", "UTF-16 -> CP936, 1 MB (node has no encoder)"}};
  std::printf("\n%-44s %12s %12s %8s\n", "workload", "ours MB/s", "node MB/s", "ratio");
  for (const auto& row : rows) {
    const double ours = reporter.rates.count(row.ours) ? reporter.rates.at(row.ours) : 0;
    const double theirs = node.count(row.theirs) ? node.at(row.theirs) : 0;
    // Also guards the division: 900 against 300 prints 3.0x, while a missing or zero node rate
    // prints dashes.
    if (theirs > 0) {
      std::printf("%-44s %12.1f %12.1f %7.1fx\n", row.what, ours, theirs, ours / theirs);
    } else {
      std::printf("%-44s %12.1f %12s %8s\n", row.what, ours, "-", "-");
    }
  }
  if (node.empty())
    std::printf("(node did not run: no comparison)\n");
  return 0;
}
