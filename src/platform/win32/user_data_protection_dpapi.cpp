#include <windows.h>

// Needs windows.h before it.
#include <dpapi.h>

#include "platform/user_data_protection.h"

namespace jiema {
namespace {

std::optional<std::string> TakeBlob(DATA_BLOB* blob) {
  std::string bytes(reinterpret_cast<const char*>(blob->pbData), blob->cbData);
  LocalFree(blob->pbData);
  return bytes;
}

}  // namespace

std::optional<std::string> ProtectUserData(std::string_view plain, const std::filesystem::path&) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return std::nullopt;
  }
  return TakeBlob(&out);
}

bool IsProtectedForm(std::string_view blob) {
  // A data-protection blob begins with its version (1), the provider's GUID and the master key's
  // version (1), both versions as little-endian 32-bit numbers; then come the master key's GUID, the
  // description, the algorithms, the data and the signature, far more than 40 bytes in all.
  const auto versionAt = [blob](std::size_t offset) {
    return blob.compare(offset, 4, std::string_view("\x01\x00\x00\x00", 4)) == 0;
  };
  return blob.size() > 40 && versionAt(0) && versionAt(20);
}

std::optional<std::string> UnprotectUserData(std::string_view blob, const std::filesystem::path&) {
  DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
  DATA_BLOB out{};
  if (blob.empty() ||
      !CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return std::nullopt;
  }
  return TakeBlob(&out);
}

}  // namespace jiema
