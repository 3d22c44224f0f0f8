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
  // Every blob of the system's data protection begins with its version (1) and provider GUID
  // df9d8cd0-1501-11d1-8c7a-00c04fc297eb.
  static constexpr unsigned char kHeader[] = {0x01, 0x00, 0x00, 0x00, 0xd0, 0x8c, 0x9d, 0xdf, 0x01, 0x15,
                                              0xd1, 0x11, 0x8c, 0x7a, 0x00, 0xc0, 0x4f, 0xc2, 0x97, 0xeb};
  return blob.size() > sizeof kHeader &&
         blob.compare(0, sizeof kHeader,
                      std::string_view(reinterpret_cast<const char*>(kHeader), sizeof kHeader)) == 0;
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
