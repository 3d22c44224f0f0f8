// The service API: one entry point that answers a request of the client.
//
// Form values arrive percent-encoded. Their charset follows the client routine that sends them:
// the endpoints the client reaches with HttpObjectFetch (the scriptable request object, which sends a
// text body as UTF-8) get UTF-8 values: /api/auth/login, /api/project, /api/country, /api/get/phone,
// /api/get/message. Those it reaches with HttpFetch (the system HTTP stack, which sends the local
// code page) get CP936 values: /api/auth/register, /api/recharge, /api/cancel/phone, /api/black/phone
// (and the GET requests /api/version/check and /api/users/info, which carry no body).
#pragma once

#include <mutex>
#include <string>

#include "state.h"

namespace jiema::sim {

struct Reply {
  int status = 200;
  std::string body;
};

// Settings that the control interface may change while the service runs.
class RuntimeSettings {
 public:
  RuntimeSettings(std::string version, std::string noStock)
      : version_(std::move(version)), noStock_(std::move(noStock)) {}
  std::string version() const {
    std::lock_guard lock(mu_);
    return version_;
  }
  std::string NoStockMessage() const {
    std::lock_guard lock(mu_);
    return noStock_;
  }
  void SetVersion(std::string v) {
    std::lock_guard lock(mu_);
    version_ = std::move(v);
  }
  void SetNoStockMessage(std::string m) {
    std::lock_guard lock(mu_);
    noStock_ = std::move(m);
  }

 private:
  mutable std::mutex mu_;
  std::string version_, noStock_;
};

struct ServiceRequest {
  std::string method;         // "GET", "POST", ...
  std::string path;           // without the query
  std::string authorization;  // value of the Authorization header, empty when absent
  std::string body;
};

// True when `path` is one of the service's endpoints.
bool IsServicePath(const std::string& path);
Reply HandleServiceRequest(ServiceState& state, const RuntimeSettings& settings,
                           const ServiceRequest& request);

// Number endpoints (endpoints_numbers.cpp); `user` is the authenticated account.
Reply HandleProject(ServiceState& state, const std::string& body);
Reply HandleCountry(ServiceState& state, const std::string& body);
Reply HandleGetPhone(ServiceState& state, const RuntimeSettings& settings, const std::string& user,
                     const std::string& body);
Reply HandleGetMessage(ServiceState& state, const std::string& user, const std::string& body);
Reply HandleRelease(ServiceState& state, const std::string& user, const std::string& body, bool blacklist);

}  // namespace jiema::sim
