#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "models/change_feed.h"

namespace jiema {

// Thread-safe state of the simple window controls. Each public operation is one control operation: it
// takes the control's own lock for its duration only, so a worker never waits for the window thread.
// Texts are local code-page bytes, as everywhere in the core.

class TextBoxModel {
 public:
  TextBoxModel(ChangeFeed& feed, std::string text) : feed_(feed), text_(std::move(text)) {}

  std::string Text() const;
  void SetText(std::string text);

 private:
  ChangeFeed& feed_;
  mutable std::mutex mutex_;
  std::string text_;
};

class CheckBoxModel {
 public:
  CheckBoxModel(ChangeFeed& feed, bool ticked) : feed_(feed), ticked_(ticked) {}

  bool Ticked() const;
  void SetTicked(bool ticked);

 private:
  ChangeFeed& feed_;
  mutable std::mutex mutex_;
  bool ticked_;
};

class ComboBoxModel {
 public:
  explicit ComboBoxModel(ChangeFeed& feed, std::vector<std::string> items = {}, int selected = -1);

  std::vector<std::string> Items() const;
  int Count() const;
  // The chosen index, -1 when none is chosen.
  int Selected() const;
  // The text of the chosen item; empty when none is chosen.
  std::string SelectedText() const;
  // Chooses item `index`; an index outside the items chooses none (-1), as a combo box does.
  void Select(int index);
  void Clear();
  void Add(std::string item);
  // Replaces every item and the choice in one step.
  void Replace(std::vector<std::string> items, int selected);

 private:
  ChangeFeed& feed_;
  mutable std::mutex mutex_;
  std::vector<std::string> items_;
  int selected_;
};

class StatusBarModel {
 public:
  static constexpr int kParts = 5;

  StatusBarModel(ChangeFeed& feed, std::array<std::string, kParts> texts)
      : feed_(feed), texts_(std::move(texts)) {}

  std::string Part(int index) const;
  // Writing a part outside 0..4 changes nothing.
  void SetPart(int index, std::string text);

 private:
  ChangeFeed& feed_;
  mutable std::mutex mutex_;
  std::array<std::string, kParts> texts_;
};

class TabModel {
 public:
  explicit TabModel(ChangeFeed& feed) : feed_(feed) {}

  int Current() const;
  void SetCurrent(int index);

 private:
  ChangeFeed& feed_;
  mutable std::mutex mutex_;
  int current_ = 0;
};

}  // namespace jiema
