// A 20,000-project catalogue reply read and loaded into panel one's combo and catalogue, as a project
// search does it. Beside it, for comparison, the same number of plain substring scans of the reply.
#include <benchmark/benchmark.h>

#include <string>

#include "models/panel_models.h"
#include "rental/catalogue.h"
#include "rental/catalogue_reader.h"
#include "text/cp936.h"
#include "text/reply_text.h"

namespace {

constexpr int kProjects = 20000;

// The reply as the service sends it: every Chinese character escaped as \uXXXX.
std::string EscapedReply() {
  std::string reply = R"({"code":200,"message":"\u83b7\u53d6\u6210\u529f","data":[)";
  for (int i = 0; i < kProjects; ++i) {
    if (i > 0) {
      reply += ',';
    }
    reply += R"({"project_id":")" + std::to_string(100000 + i) + R"(","name":"\u5fae\u4fe1)" +
             std::to_string(i) + R"(","country_id":"hk","country_name":"\u9999\u6e2f","price":1.5})";
  }
  reply += "]}";
  return reply;
}

void BM_CatalogueReadAndLoad(benchmark::State& state) {
  const std::string reply = jiema::UnescapeUnicode(EscapedReply());
  jiema::MainModels models;
  jiema::Catalogue<jiema::PanelOneProject> catalogue(models.one.project, 0);
  for (auto _ : state) {
    jiema::CatalogueList<jiema::PanelOneProject> list = jiema::ReadPanelOneProjects(reply);
    catalogue.Replace(std::move(list.entries), std::move(list.items), 0);
    benchmark::DoNotOptimize(models.one.project.Count());
  }
  state.counters["items"] = models.one.project.Count();
}
BENCHMARK(BM_CatalogueReadAndLoad)->Unit(benchmark::kMillisecond);

// The whole path of a search after the request: unescape, read, load.
void BM_CatalogueUnescapeReadAndLoad(benchmark::State& state) {
  const std::string escaped = EscapedReply();
  jiema::MainModels models;
  jiema::Catalogue<jiema::PanelOneProject> catalogue(models.one.project, 0);
  for (auto _ : state) {
    jiema::CatalogueList<jiema::PanelOneProject> list =
        jiema::ReadPanelOneProjects(jiema::UnescapeUnicode(escaped));
    catalogue.Replace(std::move(list.entries), std::move(list.items), 0);
    benchmark::DoNotOptimize(models.one.project.Count());
  }
  state.counters["reply_bytes"] = static_cast<double>(escaped.size());
}
BENCHMARK(BM_CatalogueUnescapeReadAndLoad)->Unit(benchmark::kMillisecond);

// Comparison: one std::string::find per object, the least any reader of this reply has to do.
void BM_PlainObjectScan(benchmark::State& state) {
  const std::string reply = jiema::UnescapeUnicode(EscapedReply());
  for (auto _ : state) {
    std::size_t at = 0;
    int objects = 0;
    while ((at = reply.find('{', at)) != std::string::npos) {
      ++objects;
      ++at;
    }
    benchmark::DoNotOptimize(objects);
  }
}
BENCHMARK(BM_PlainObjectScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
