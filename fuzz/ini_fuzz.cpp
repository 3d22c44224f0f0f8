// The INI reader over arbitrary files, and a value written with the writer reading back the same.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.h"
#include "platform/profile_file.h"

using namespace jiema;

namespace {

// A folder in memory when the system has one: the writer syncs every file it replaces, and on a disk
// that sync, not the code under test, would take most of each run.
// The folder is removed when the fuzzer ends normally (a finding keeps it, with the file).
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    path_ = base / ("jiema-ini-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& Folder() {
  static const ScratchFolder folder;
  return folder.path();
}

void WriteFile(const std::filesystem::path& file, std::string_view content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool Trimmed(std::string_view text) {
  return text.empty() ||
         (text.front() != ' ' && text.front() != '\t' && text.back() != ' ' && text.back() != '\t');
}

// Names and values that the file format can carry unchanged: no line breaks, nothing that trimming,
// quote stripping or the "[" and "=" syntax would read differently.
bool Representable(std::string_view section, std::string_view key, std::string_view value) {
  for (const auto text : {section, key, value})
    if (text.find_first_of("\r\n") != std::string_view::npos || !Trimmed(text))
      return false;
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
      (!key.empty() && key.front() == '['))
    return false;
  return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto parts = fuzz::SplitInput(fuzz::AsText(bytes, size), 4);
  const std::string_view content = parts[0], section = parts[1], key = parts[2], value = parts[3];
  const std::filesystem::path file = Folder() / "fuzz.ini";
  WriteFile(file, content);

  // "接码" / "账号" in code page 936, the names the client reads.
  for (const auto& [s, k] : {std::pair<std::string_view, std::string_view>{section, key},
                             {"\xBD\xD3\xC2\xEB", "\xD5\xCB\xBA\xC5"}}) {
    const std::string read = ReadIniValue(file, s, k);
    fuzz::Check(read.find('\n') == std::string::npos);
    fuzz::Check(content.find(read) != std::string_view::npos);
  }

  if (WriteIniValue(file, section, key, value)) {
    if (Representable(section, key, value))
      fuzz::Check(ReadIniValue(file, section, key) == value);
  } else {
    fuzz::Check((std::string(section) + std::string(key) + std::string(value)).find_first_of("\r\n") !=
                std::string::npos);
  }
  return 0;
}
