#include "platform/posix/curl_session.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>
#include <mutex>
#include <string>

#include "platform/http_transport.h"
#include "platform/posix/curl_common.h"

namespace jiema::platform::curl {

class Generation {
 public:
  explicit Generation(X509_STORE* store) : store_(store), share_(curl_share_init()) {
    if (share_ != nullptr) {
      curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Lock);
      curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Unlock);
      curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
      curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
  }
  ~Generation() {
    // Every handle that used the share is gone by now (each holds its generation).
    curl_share_cleanup(share_);
    X509_STORE_free(store_);
  }
  Generation(const Generation&) = delete;
  Generation& operator=(const Generation&) = delete;

  void Attach(CURL* handle) {
    if (share_ != nullptr) {
      curl_easy_setopt(handle, CURLOPT_SHARE, share_);
    }
    // libcurl loads nothing itself; the context of each new connection gets the shared store.
    curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(handle, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, this);
  }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Generation*>(user)->locks_.at(static_cast<std::size_t>(data)).lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Generation*>(user)->locks_.at(static_cast<std::size_t>(data)).unlock();
  }
  static CURLcode OnSslContext(CURL*, void* context, void* user) {
    X509_STORE* store = static_cast<Generation*>(user)->store_;
    // Without a store nothing is trusted and every certificate check fails.
    if (store != nullptr) {
      SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), store);
    }
    return CURLE_OK;
  }

  X509_STORE* store_;
  CURLSH* share_;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

namespace {

std::mutex gMutex;
std::string gExtraCaFile;  // guarded by gMutex
std::shared_ptr<Generation> gCurrent;

// The system's certificates where this libcurl was built to find them, and the extra file.
X509_STORE* BuildStore(const std::string& extraPemFile) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) {
    return nullptr;
  }
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  bool system = false;
  if (info != nullptr && info->cainfo != nullptr) {
    system = X509_STORE_load_file(store, info->cainfo) == 1;
  }
  // The hashed folder only when there is no bundle: its certificates are read into the store when a
  // handshake first asks for one, which changes the store while other handshakes read it.
  if (!system && info != nullptr && info->capath != nullptr) {
    system = X509_STORE_load_path(store, info->capath) == 1;
  }
  if (!system) {
    X509_STORE_set_default_paths(store);
  }
  if (!extraPemFile.empty() && X509_STORE_load_file(store, extraPemFile.c_str()) != 1) {
    X509_STORE_free(store);
    return nullptr;
  }
  // OpenSSL fills a certificate's derived fields (key identifiers, purposes) the first time a
  // verification needs them; filled here, before the store is shared, every handshake only reads them.
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    if (X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i))) {
      X509_check_purpose(certificate, -1, 0);
    }
  }
  return store;
}

}  // namespace

std::shared_ptr<Generation> CurrentGeneration() {
  std::lock_guard lock(gMutex);
  if (!gCurrent) {
    EnsureGlobalInit();
    gCurrent = std::make_shared<Generation>(BuildStore(gExtraCaFile));
  }
  return gCurrent;
}

void Attach(CURL* handle, Generation& generation) {
  generation.Attach(handle);
}

}  // namespace jiema::platform::curl

namespace jiema::platform {

bool SetAdditionalTrustedCaFile(const std::string& pemPath) {
  if (pemPath.empty()) {
    // The system's certificates only: read when a connection first needs them (the bundle takes
    // milliseconds the program's start does not have), not here.
    std::lock_guard lock(curl::gMutex);
    curl::gExtraCaFile.clear();
    curl::gCurrent.reset();
    return true;
  }
  curl::EnsureGlobalInit();
  X509_STORE* store = curl::BuildStore(pemPath);
  if (store == nullptr) {
    return false;
  }
  auto next = std::make_shared<curl::Generation>(store);
  std::lock_guard lock(curl::gMutex);
  curl::gExtraCaFile = pemPath;
  curl::gCurrent = std::move(next);
  return true;
}

std::string AdditionalTrustedCaFile() {
  std::lock_guard lock(curl::gMutex);
  return curl::gExtraCaFile;
}

}  // namespace jiema::platform
