#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jiema {

// Small file helpers for the files that only the user may read (credentials, the key file). Each
// refuses a relative path: these files never land in whatever the current folder happens to be.

// Whether the open file `fd` is a regular file of this user that nobody else may read or write.
bool IsPrivateFile(int fd);

// What to do with a file of ours that others may read or write.
enum class OpenToOthers {
  kRefuse,   // its content may have been read or changed by others: not used
  kTighten,  // made private (0600) and read
};

// The whole content of `file`, or nullopt when it cannot be read. The file is opened without
// following a symbolic link and must be a regular file of this user (checked on the open file).
std::optional<std::string> ReadPrivateFile(const std::filesystem::path& file, OpenToOthers others);

// Makes `folder` a private folder of this user: creates it and its missing parents with mode 0700,
// or tightens an existing one of ours that others may enter to 0700. Returns the empty text when done,
// else why not (for a message): a folder of another user is refused, never changed.
std::string MakePrivateFolder(const std::filesystem::path& folder);
inline bool EnsurePrivateFolder(const std::filesystem::path& folder) {
  return MakePrivateFolder(folder).empty();
}

// Tightens `folder` to 0700 when it exists, is ours and others may enter it; creates nothing.
void TightenExistingFolder(const std::filesystem::path& folder);

// Makes `file` 0600 when it exists, is a regular file of ours (not followed through a link) and others
// may read or write it; creates nothing.
void TightenExistingFile(const std::filesystem::path& file);

// Replaces `file` with `content` atomically (temporary file + rename), mode 0600.
bool ReplaceFilePrivately(const std::filesystem::path& file, std::string_view content);

// Creates `file` with `content` and mode 0600 only when it does not exist yet; atomic (a reader
// never sees a partial file). Returns false when it existed or could not be written.
bool CreateFilePrivately(const std::filesystem::path& file, std::string_view content);

}  // namespace jiema
