#include "models/control_models.h"

#include <utility>

namespace jiema {

std::string TextBoxModel::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void TextBoxModel::SetText(std::string text) {
  {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }
  feed_.Bump();
}

bool CheckBoxModel::Ticked() const {
  std::lock_guard lock(mutex_);
  return ticked_;
}

void CheckBoxModel::SetTicked(bool ticked) {
  {
    std::lock_guard lock(mutex_);
    ticked_ = ticked;
  }
  feed_.Bump();
}

ComboBoxModel::ComboBoxModel(ChangeFeed& feed, std::vector<std::string> items, int selected)
    : feed_(feed), items_(std::move(items)), selected_(selected) {
  if (selected_ < -1 || selected_ >= static_cast<int>(items_.size())) {
    selected_ = -1;
  }
}

std::vector<std::string> ComboBoxModel::Items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

int ComboBoxModel::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(items_.size());
}

int ComboBoxModel::Selected() const {
  std::lock_guard lock(mutex_);
  return selected_;
}

std::string ComboBoxModel::SelectedText() const {
  std::lock_guard lock(mutex_);
  if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) {
    return {};
  }
  return items_[static_cast<std::size_t>(selected_)];
}

void ComboBoxModel::Select(int index) {
  {
    std::lock_guard lock(mutex_);
    selected_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
  }
  feed_.Bump();
}

void ComboBoxModel::Clear() {
  {
    std::lock_guard lock(mutex_);
    items_.clear();
    selected_ = -1;
  }
  feed_.Bump();
}

void ComboBoxModel::Add(std::string item) {
  {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  feed_.Bump();
}

void ComboBoxModel::Replace(std::vector<std::string> items, int selected) {
  {
    std::lock_guard lock(mutex_);
    items_ = std::move(items);
    selected_ = (selected >= 0 && selected < static_cast<int>(items_.size())) ? selected : -1;
  }
  feed_.Bump();
}

std::string StatusBarModel::Part(int index) const {
  if (index < 0 || index >= kParts) {
    return {};
  }
  std::lock_guard lock(mutex_);
  return texts_[static_cast<std::size_t>(index)];
}

void StatusBarModel::SetPart(int index, std::string text) {
  if (index < 0 || index >= kParts) {
    return;
  }
  {
    std::lock_guard lock(mutex_);
    texts_[static_cast<std::size_t>(index)] = std::move(text);
  }
  feed_.Bump();
}

int TabModel::Current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void TabModel::SetCurrent(int index) {
  {
    std::lock_guard lock(mutex_);
    current_ = index;
  }
  feed_.Bump();
}

}  // namespace jiema
