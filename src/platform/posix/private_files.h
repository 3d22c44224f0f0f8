#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jiema {

// Small file helpers for the files that only the user may read (credentials, the key file).

// The whole content of `file`, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Creates `folder` and its missing parents; new folders get mode 0700.
bool EnsurePrivateFolder(const std::filesystem::path& folder);

// Replaces `file` with `content` atomically (temporary file + rename), mode 0600.
bool ReplaceFilePrivately(const std::filesystem::path& file, std::string_view content);

// Creates `file` with `content` and mode 0600 only when it does not exist yet; atomic (a reader
// never sees a partial file). Returns false when it existed or could not be written.
bool CreateFilePrivately(const std::filesystem::path& file, std::string_view content);

}  // namespace jiema
