#include "net/http_failure.h"

#include "net/http_rules.h"
#include "text/cp936.h"

namespace jiema {

std::string HttpFailureText(HttpFailure failure, std::string_view host) {
  const char* what = nullptr;
  switch (failure) {
    case HttpFailure::kCertificateUntrusted:
      what = "证书不受信任";
      break;
    case HttpFailure::kCertificateNameMismatch:
      what = "证书与服务地址不符";
      break;
    case HttpFailure::kCertificateExpired:
      what = "证书已过期";
      break;
    case HttpFailure::kTlsVersion:
      what = "TLS 版本不被支持";
      break;
    case HttpFailure::kNone:
    case HttpFailure::kOther:
      return {};
  }
  return Local(what) + Local("（") + std::string(host) + Local("）");
}

std::string HostOfUrl(std::string_view url) {
  return http_rules::SplitUrl(url).host;
}

}  // namespace jiema
