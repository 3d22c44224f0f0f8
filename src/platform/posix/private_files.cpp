#include "platform/posix/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace jiema {
namespace {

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
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) {
        continue;
      }
      return {};
    }
    const bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    if (close(fd) != 0 || !ok) {
      unlink(temporary.c_str());
      return {};
    }
    return temporary;
  }
  return {};
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      close(fd);
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return content;
}

bool EnsurePrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty()) {
    return true;
  }
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) {
    return true;
  }
  if (!EnsurePrivateFolder(folder.parent_path())) {
    return false;
  }
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReplaceFilePrivately(const std::filesystem::path& file, std::string_view content) {
  const auto temporary = WriteTemporary(file, content);
  if (temporary.empty()) {
    return false;
  }
  if (rename(temporary.c_str(), file.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool CreateFilePrivately(const std::filesystem::path& file, std::string_view content) {
  const auto temporary = WriteTemporary(file, content);
  if (temporary.empty()) {
    return false;
  }
  // link() fails when the name exists, so a key another process made a moment ago is never replaced.
  const bool created = link(temporary.c_str(), file.c_str()) == 0;
  unlink(temporary.c_str());
  return created;
}

}  // namespace jiema
