// Client CPU per request and requests/s of HttpObjectFetch and HttpFetch POSTs against a loopback
// server in this process, beside a bare libcurl easy-handle POST (a new handle per request, as each
// call of the routines makes its own). The thread CPU time counts the client threads only.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <string>
#include <thread>

#include "net/http_fetch.h"
#include "net/http_object_fetch.h"

namespace {

constexpr const char* kBody = "platform_id=2&project_id=1001&country_id=1";
const std::string kHeaders = "Authorization:Bearer 0123456789abcdef0123456789abcdef";

class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Post("/api/get/phone", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"code":200,"msg":"获取成功","data":{"phone":"85212345678","order_id":"42"}})",
                      "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
      std::this_thread::yield();
    }
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/get/phone"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

LoopbackServer& Server() {
  static LoopbackServer server;
  return server;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

void BareCurlPost(benchmark::State& state) {
  const std::string url = Server().Url();
  for (auto _ : state) {
    CURL* handle = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: " + kHeaders.substr(14)).c_str());
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, kBody);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Discard);
    if (curl_easy_perform(handle) != CURLE_OK) {
      state.SkipWithError("request failed");
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
  }
  state.SetItemsProcessed(state.iterations());
}

void HttpFetchPost(benchmark::State& state) {
  const std::string url = Server().Url();
  for (auto _ : state) {
    if (jiema::HttpFetch(url, jiema::kHttpPost, kBody, nullptr, nullptr, kHeaders).empty()) {
      state.SkipWithError("request failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void HttpObjectFetchPost(benchmark::State& state) {
  const std::string url = Server().Url();
  for (auto _ : state) {
    if (jiema::HttpObjectFetch(url, jiema::kHttpPost, kBody, nullptr, nullptr, kHeaders).empty()) {
      state.SkipWithError("request failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BareCurlPost)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(HttpFetchPost)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(HttpObjectFetchPost)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  Server();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
