#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "service/http_routines.h"

namespace jiema::testing {

// One request as a routine received it.
struct RecordedRequest {
  std::string routine;  // "fetch" (HttpFetch) or "object" (HttpObjectFetch)
  std::string url;
  int method = 0;
  std::string body;
  std::string headers;
  int timeoutSeconds = 0;
  bool wantedHeaders = false;
  bool waitsToDeadline = false;  // HttpObjectFetchArgs::waitForReplyToDeadline
};

// Request routines that record every request and answer from a script: a fixed queue of replies,
// then `fallback` (empty bytes, like an unreachable service, unless set).
class FakeHttp {
 public:
  HttpRoutines Routines() {
    return HttpRoutines{
        [this](const HttpFetchArgs& a) {
          Outcome(a.failure, a.returnedHeaders);
          return Answer({"fetch", std::string(a.url), a.method, std::string(a.body), std::string(a.headers),
                         a.timeoutSeconds, a.returnedHeaders != nullptr, false});
        },
        [this](const HttpObjectFetchArgs& a) {
          Outcome(a.failure, a.returnedHeaders);
          return Answer({"object", std::string(a.url), a.method, std::string(a.body), std::string(a.headers),
                         a.timeoutSeconds, a.returnedHeaders != nullptr, a.waitForReplyToDeadline});
        },
    };
  }

  void Reply(std::string bytes) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(bytes));
  }

  std::vector<RecordedRequest> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  std::function<std::string(const RecordedRequest&)> fallback;
  // What every request reports beside its reply: why it failed, and its status line and headers.
  platform::TransportFailure failure = platform::TransportFailure::kNone;
  std::string headerBlock;

 private:
  void Outcome(platform::TransportFailure* failureOut, std::string* headersOut) const {
    if (failureOut != nullptr) {
      *failureOut = failure;
    }
    if (headersOut != nullptr) {
      *headersOut = headerBlock;
    }
  }

  std::string Answer(RecordedRequest request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (!replies_.empty()) {
      std::string reply = std::move(replies_.front());
      replies_.pop_front();
      return reply;
    }
    return fallback ? fallback(request) : std::string();
  }

  std::mutex mutex_;
  std::deque<std::string> replies_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace jiema::testing
