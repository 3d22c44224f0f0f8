/*
 * Reads, creates and replaces files meant for the current user alone, and checks or tightens the
 * permissions of files and folders that exist already. Both writing functions go through
 * WriteTemporary, which finishes and syncs a complete copy beside the target before rename() or
 * link() gives it the final name. Reading and tightening of files work on an open descriptor, so
 * the object checked is the object used. Ownership is judged by the effective user id throughout,
 * and relative paths are turned away before the file system is touched.
 */
#include "platform/posix/private_files.h"

#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace jiema {
namespace {

// write() may take only part of the data: of 10000 bytes it may accept 4096, and the loop goes on
// with the remaining 5904. Empty content succeeds without a call.
bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes `content` into a new temporary file beside `file`; returns its path, empty on failure.
std::filesystem::path WriteTemporary(const std::filesystem::path& file, std::string_view content) {
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto temporary = file;
    temporary += ".tmp" + std::to_string(random());
    // O_EXCL makes the open fail if the name is taken, so an existing file or link is never
    // written through; only that case earns another random suffix.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) {
        continue;
      }
      return {};
    }
    // The umask can remove bits from the mode given to open(), so it is set again. fsync() comes
    // before the caller publishes the name.
    const bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    // close() stands first in the condition so that it runs even when writing failed; its own
    // error counts as a failed write.
    if (close(fd) != 0 || !ok) {
      unlink(temporary.c_str());
      return {};
    }
    return temporary;
  }
  return {};
}

}  // namespace

bool IsPrivateFile(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 0077) == 0;
}

std::optional<std::string> ReadPrivateFile(const std::filesystem::path& file, OpenToOthers others) {
  if (!file.is_absolute()) {
    return std::nullopt;
  }
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the regular-file test below
  // then rejects it.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat info {};
  bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
  if (usable && (info.st_mode & 0077) != 0) {
    usable = others == OpenToOthers::kTighten && fchmod(fd, 0600) == 0;
  }
  std::string content;
  char buffer[4096];
  while (usable) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero bytes means end of file and leaves `usable` true, so an empty file gives an empty
    // string, while a read error discards what was gathered.
    usable = got >= 0;
    if (got <= 0) {
      break;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return usable ? std::optional<std::string>(std::move(content)) : std::nullopt;
}

std::string MakePrivateFolder(const std::filesystem::path& folder) {
  if (!folder.is_absolute()) {
    return "no absolute path for the folder '" + folder.string() + "'";
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      return "the folder " + folder.string() + " cannot be reached";
    }
    const auto parent = folder.parent_path();
    // Missing parents are made first, by recursion; the root is its own parent, which ends it. A
    // parent that exists is not checked or changed.
    if (parent != folder && stat(parent.c_str(), &info) != 0 && !MakePrivateFolder(parent).empty()) {
      return "the folder " + parent.string() + " cannot be created";
    }
    // EEXIST is accepted because another process may have made the folder since the stat(); the
    // checks below judge whatever is there now.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return "the folder " + folder.string() + " cannot be created";
    }
    if (stat(folder.c_str(), &info) != 0) {
      return "the folder " + folder.string() + " cannot be reached";
    }
  }
  if (!S_ISDIR(info.st_mode)) {
    return folder.string() + " is no folder";
  }
  if (info.st_uid != geteuid()) {
    return "the folder " + folder.string() + " belongs to another user";
  }
  if ((info.st_mode & 0077) != 0 && chmod(folder.c_str(), 0700) != 0) {
    return "the folder " + folder.string() + " is open to other users and cannot be made private";
  }
  return {};
}

void TightenExistingFolder(const std::filesystem::path& folder) {
  struct stat info {};
  if (folder.is_absolute() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
      info.st_uid == geteuid() && (info.st_mode & 0077) != 0) {
    chmod(folder.c_str(), 0700);
  }
}

void TightenExistingFile(const std::filesystem::path& file) {
  if (!file.is_absolute()) {
    return;
  }
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
      (info.st_mode & 0077) != 0) {
    fchmod(fd, 0600);
  }
  close(fd);
}

std::string TrustedFileProblem(const std::filesystem::path& file) {
  if (!file.is_absolute()) {
    return "has no absolute path";
  }
  std::error_code error;
  // Links are resolved first, so the owner and mode tests apply to the real file and its real
  // folder. A path that leads to no regular file yields the empty text.
  const std::filesystem::path target = std::filesystem::canonical(file, error);
  struct stat info {};
  if (error || stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {};
  }
  const auto trusted = [](const struct stat& owned) {
    return owned.st_uid == geteuid() || owned.st_uid == 0;
  };
  if (!trusted(info)) {
    return "belongs to another user";
  }
  // Reading by others is allowed here: 0644 & 0022 is 0 and passes, 0664 leaves 0020 and is
  // reported.
  if ((info.st_mode & 0022) != 0) {
    return "may be changed by other users";
  }
  struct stat folder {};
  // Write access to a folder is enough to swap a file in it, whatever the file's own mode.
  if (stat(target.parent_path().c_str(), &folder) != 0 || !trusted(folder) || (folder.st_mode & 0022) != 0) {
    return "lies in a folder that other users may change";
  }
  return {};
}

bool ReplaceFilePrivately(const std::filesystem::path& file, std::string_view content) {
  if (!file.is_absolute()) {
    return false;
  }
  const auto temporary = WriteTemporary(file, content);
  if (temporary.empty()) {
    return false;
  }
  // rename() cannot cross file systems, which is why the temporary file lies beside the target.
  if (rename(temporary.c_str(), file.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool CreateFilePrivately(const std::filesystem::path& file, std::string_view content) {
  if (!file.is_absolute()) {
    return false;
  }
  const auto temporary = WriteTemporary(file, content);
  if (temporary.empty()) {
    return false;
  }
  // link() fails when the name exists, so a key another process made a moment ago is never replaced.
  const bool created = link(temporary.c_str(), file.c_str()) == 0;
  // After a successful link() the file has two names, and this drops the temporary one; after a
  // failed one it deletes the unused copy.
  unlink(temporary.c_str());
  return created;
}

}  // namespace jiema
