// Client CPU per poll request of HttpObjectFetch and HttpFetch POSTs against a loopback server in
// this process (plain HTTP and HTTPS), beside bare libcurl: a new easy handle per request (a new
// connection, and for HTTPS the CA bundle loaded again, as a naive client does) and one easy handle
// kept (its connection reused). The thread CPU time counts the client thread only.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "net/http_fetch.h"
#include "net/http_object_fetch.h"
#include "platform/http_transport.h"

namespace {

constexpr const char* kBody = "platform_id=2&project_id=1001&country_id=1";
const std::string kHeaders = "Authorization:Bearer 0123456789abcdef0123456789abcdef";
const std::string kCerts = JIEMA_BENCH_CERT_DIR;

template <class Server>
class Loopback {
 public:
  template <class... Args>
  explicit Loopback(const char* scheme, Args... args) : server_(args...), scheme_(scheme) {
    server_.Post("/api/get/phone", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"code":200,"msg":"获取成功","data":{"phone":"85212345678","order_id":"42"}})",
                      "application/json");
    });
    server_.set_keep_alive_max_count(1000000);
    server_.set_tcp_nodelay(true);  // replies on a kept connection must not wait for a delayed ACK
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
      std::this_thread::yield();
    }
  }
  ~Loopback() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/api/get/phone"; }

 private:
  Server server_;
  std::string scheme_;
  int port_ = 0;
  std::thread thread_;
};

std::string Url(const benchmark::State& state) {
  static Loopback<httplib::Server> plain("http");
  static Loopback<httplib::SSLServer> secure("https", (kCerts + "/server.pem").c_str(),
                                             (kCerts + "/server.key").c_str());
  return state.range(0) == 1 ? secure.Url() : plain.Url();
}

// The system bundle and the test CA in one file, as a client that trusts both would configure it.
const std::string& BundleFile() {
  static const std::string path = [] {
    std::ostringstream text;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info != nullptr && info->cainfo != nullptr) {
      text << std::ifstream(info->cainfo, std::ios::binary).rdbuf();
    }
    text << "\n" << std::ifstream(kCerts + "/ca.pem", std::ios::binary).rdbuf();
    const std::string file = "/tmp/jiema-http-bench-bundle.pem";
    std::ofstream(file, std::ios::binary) << text.str();
    return file;
  }();
  return path;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

bool BarePost(CURL* handle, const std::string& url, curl_slist* headers) {
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CAINFO, BundleFile().c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, kBody);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Discard);
  return curl_easy_perform(handle) == CURLE_OK;
}

void BareCurlNewConnection(benchmark::State& state) {
  const std::string url = Url(state);
  curl_slist* headers = curl_slist_append(nullptr, ("Authorization: " + kHeaders.substr(14)).c_str());
  for (auto _ : state) {
    CURL* handle = curl_easy_init();
    if (!BarePost(handle, url, headers)) {
      state.SkipWithError("request failed");
    }
    curl_easy_cleanup(handle);
  }
  curl_slist_free_all(headers);
  state.SetItemsProcessed(state.iterations());
}

void BareCurlReused(benchmark::State& state) {
  const std::string url = Url(state);
  curl_slist* headers = curl_slist_append(nullptr, ("Authorization: " + kHeaders.substr(14)).c_str());
  CURL* handle = curl_easy_init();
  BarePost(handle, url, headers);  // the connection is made before the measurement
  for (auto _ : state) {
    if (!BarePost(handle, url, headers)) {
      state.SkipWithError("request failed");
    }
  }
  curl_easy_cleanup(handle);
  curl_slist_free_all(headers);
  state.SetItemsProcessed(state.iterations());
}

void HttpFetchPost(benchmark::State& state) {
  const std::string url = Url(state);
  jiema::HttpFetch(url, jiema::kHttpPost, kBody, nullptr, nullptr, kHeaders);  // connection made
  for (auto _ : state) {
    if (jiema::HttpFetch(url, jiema::kHttpPost, kBody, nullptr, nullptr, kHeaders).empty()) {
      state.SkipWithError("request failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void HttpObjectFetchPost(benchmark::State& state) {
  const std::string url = Url(state);
  jiema::HttpObjectFetch(url, jiema::kHttpPost, kBody, nullptr, nullptr, kHeaders);  // connection made
  for (auto _ : state) {
    if (jiema::HttpObjectFetch(url, jiema::kHttpPost, kBody, nullptr, nullptr, kHeaders).empty()) {
      state.SkipWithError("request failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// Argument: 0 plain HTTP, 1 HTTPS.
BENCHMARK(BareCurlNewConnection)->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BareCurlReused)->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(HttpFetchPost)->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(HttpObjectFetchPost)->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  if (!jiema::platform::SetAdditionalTrustedCaFile(kCerts + "/ca.pem")) {
    std::fprintf(stderr, "cannot read %s/ca.pem\n", kCerts.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
