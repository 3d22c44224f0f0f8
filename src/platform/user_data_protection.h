#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jiema {

// Per-user protection of a small secret (the saved password).
//
// Windows uses the system's per-user data protection; `key_folder` is not used there. Other systems
// seal the bytes with AES-256-GCM under a random key kept in a file of `key_folder` that only the
// user may read (created on first use, mode 0600). A key file that cannot serve (damaged, or readable
// by others) is replaced by a new key at once: what it sealed is lost and the user signs in again.
//
// Returns the protected blob (binary), or nullopt when the secret cannot be protected.
std::optional<std::string> ProtectUserData(std::string_view plain, const std::filesystem::path& keyFolder);

// Whether `blob` has the form of ProtectUserData's results on this platform (whoever protected it,
// whether or not it can still be unprotected here). A plain password never has it in practice.
bool IsProtectedForm(std::string_view blob);

// Reverses ProtectUserData. Returns nullopt for anything that was not protected by this user on this
// machine (a plain value, a damaged blob, a missing key).
std::optional<std::string> UnprotectUserData(std::string_view blob, const std::filesystem::path& keyFolder);

}  // namespace jiema
