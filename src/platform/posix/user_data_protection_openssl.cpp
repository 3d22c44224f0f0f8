#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/posix/private_files.h"
#include "platform/user_data_protection.h"

namespace jiema {
namespace {

// Blob layout: version byte, 12-byte nonce, ciphertext, 16-byte GCM tag. The version byte is also
// authenticated, so a blob can only be read the way it was written.
constexpr unsigned char kVersion = 1;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr const char* kKeyFileName = "jiema-credentials.key";

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// A key that others could read (or a link to a file somewhere else) may be known to them: it is no
// key, and sealing with it would protect nothing.
std::optional<std::string> ReadKey(const std::filesystem::path& folder) {
  auto key = ReadPrivateFile(folder / kKeyFileName, OpenToOthers::kRefuse);
  if (!key || key->size() != kKeySize) {
    return std::nullopt;
  }
  return key;
}

std::optional<std::string> ReadOrCreateKey(const std::filesystem::path& folder) {
  if (auto key = ReadKey(folder)) {
    return key;
  }
  std::string fresh(kKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), static_cast<int>(fresh.size())) != 1 ||
      !EnsurePrivateFolder(folder)) {
    return std::nullopt;
  }
  const auto file = folder / kKeyFileName;
  if (!CreateFilePrivately(file, fresh)) {
    // A key file is there but cannot serve (cut short, damaged, open to others). What it sealed cannot be
    // read back anyway, so it is replaced in one step; a copy that made a good key a moment ago keeps its
    // own.
    if (auto key = ReadKey(folder)) {
      return key;
    }
    ReplaceFilePrivately(file, fresh);
  }
  // Read back what is there now: when another copy created the key at the same moment, its key won.
  return ReadKey(folder);
}

}  // namespace

std::optional<std::string> ProtectUserData(std::string_view plain, const std::filesystem::path& keyFolder) {
  const auto key = ReadOrCreateKey(keyFolder);
  if (!key) {
    return std::nullopt;
  }
  std::string blob(1 + kNonceSize + plain.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(blob.data());
  out[0] = kVersion;
  if (RAND_bytes(out + 1, kNonceSize) != 1) {
    return std::nullopt;
  }
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(*key), out + 1) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length, out, 1) != 1 ||
      EVP_EncryptUpdate(context.get(), out + 1 + kNonceSize, &length, Bytes(plain),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out + 1 + kNonceSize + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          out + 1 + kNonceSize + plain.size()) != 1) {
    return std::nullopt;
  }
  return blob;
}

bool IsProtectedForm(std::string_view blob) {
  return blob.size() >= 1 + kNonceSize + kTagSize && static_cast<unsigned char>(blob[0]) == kVersion;
}

std::optional<std::string> UnprotectUserData(std::string_view blob, const std::filesystem::path& keyFolder) {
  if (!IsProtectedForm(blob)) {
    return std::nullopt;
  }
  const auto key = ReadKey(keyFolder);
  if (!key) {
    return std::nullopt;
  }
  const std::size_t textSize = blob.size() - 1 - kNonceSize - kTagSize;
  std::string plain(textSize, '\0');
  std::string tag(blob.substr(blob.size() - kTagSize));
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(*key), Bytes(blob) + 1) != 1 ||
      EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(blob), 1) != 1 ||
      EVP_DecryptUpdate(context.get(), out, &length, Bytes(blob) + 1 + kNonceSize,
                        static_cast<int>(textSize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), out + length, &length) != 1) {
    return std::nullopt;
  }
  return plain;
}

}  // namespace jiema
