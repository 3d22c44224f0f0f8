#include <windows.h>

// Needs windows.h before it.
#include <wincrypt.h>

#include "platform/md5.h"

namespace jiema {

std::string Md5Digest(std::string_view bytes) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
      !CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, 0)) {
    return {};
  }
  std::string digest;
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
    BYTE value[16];
    DWORD length = sizeof value;
    if (CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                      0) &&
        CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0) && length == sizeof value) {
      digest.assign(reinterpret_cast<const char*>(value), length);
    }
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return digest;
}

}  // namespace jiema
