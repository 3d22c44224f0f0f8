#pragma once

#include <filesystem>
#include <string>

namespace jiema::bench {

// A journal of `rentals` rentals in a temporary folder, as a long-time user's would look: two panels,
// fifty projects, three in four numbers with a code and its SMS. Removed with the object.
class BigJournal {
 public:
  explicit BigJournal(int rentals);
  ~BigJournal();
  BigJournal(const BigJournal&) = delete;
  BigJournal& operator=(const BigJournal&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // The journal file (UTF-8), as JournalStore::Open takes it.
  std::string File() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace jiema::bench
