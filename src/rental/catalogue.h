#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/control_models.h"

namespace jiema {

struct PanelOneProject {
  std::string projectId;
  std::string countryId;
};

struct PanelTwoProject {
  std::string projectId;
};

struct CountryEntry {
  std::string name;
  std::string code;
};

// A catalogue lined up with the items of one combo box: item i holds entry i - itemOffset (the country
// combo's item 0 is the random-country item, which has no entry).
//
// The entries and the combo items are replaced together under the catalogue's lock, and the chosen
// entry is read under the same lock, so a reader never pairs an item index with another list's entry.
// A search holds the search gate from its request to its replacement: one search per catalogue runs at
// a time, a second one waits for the first to end.
template <typename Entry>
class Catalogue {
 public:
  Catalogue(ComboBoxModel& combo, int itemOffset) : combo_(combo), offset_(itemOffset) {}
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  ComboBoxModel& Combo() { return combo_; }

  // The entry of the chosen item; nothing when no item with an entry is chosen.
  std::optional<Entry> ChosenEntry() const {
    std::lock_guard lock(mutex_);
    const int index = combo_.Selected() - offset_;
    if (index < 0 || index >= static_cast<int>(entries_.size())) {
      return std::nullopt;
    }
    return entries_[static_cast<std::size_t>(index)];
  }

  // Replaces the entries and the combo items (and its choice) in one step.
  void Replace(std::vector<Entry> entries, std::vector<std::string> items, int selected) {
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
    combo_.Replace(std::move(items), selected);
  }

  std::vector<Entry> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

  [[nodiscard]] std::unique_lock<std::mutex> EnterSearch() { return std::unique_lock(searchGate_); }

 private:
  ComboBoxModel& combo_;
  const int offset_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::mutex searchGate_;
};

// The three process-wide catalogues, bound to their combo boxes.
struct Catalogues {
  Catalogues(ComboBoxModel& panelOneProjects, ComboBoxModel& panelTwoProjects, ComboBoxModel& countryCombo)
      : panelOne(panelOneProjects, 0), panelTwo(panelTwoProjects, 0), countries(countryCombo, 1) {}

  Catalogue<PanelOneProject> panelOne;
  Catalogue<PanelTwoProject> panelTwo;
  Catalogue<CountryEntry> countries;
};

}  // namespace jiema
