#pragma once

#include <functional>
#include <memory>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "rental/release_progress.h"

class wxButton;
class wxGauge;
class wxStaticText;

namespace jiema::ui {

// The window shown while the numbers are given back at the program's end: "正在释放 N 个号码…" with how
// many are done, read from `progress` (written by the releasing thread), and a "放弃" button that runs
// `abandon`. It keeps the other windows disabled while it stands and has no close box: the release
// ends it, or the user gives up.
class ReleaseProgressDialog : public wxDialog {
 public:
  static constexpr int kRefreshMs = 100;

  ReleaseProgressDialog(wxWindow* parent, const ReleaseProgress& progress, std::function<void()> abandon);
  ~ReleaseProgressDialog() override;
  // Stops reading the progress and gives the other windows back at once (the dialog itself goes later).
  bool Destroy() override;

  // Shows the progress as it stands now (the timer does so every kRefreshMs).
  void ShowProgress();

  wxButton* abandonButton() const { return abandonButton_; }
  wxString Message() const;
  wxString Count() const;

 private:
  const ReleaseProgress& progress_;
  std::function<void()> abandon_;
  wxStaticText* message_ = nullptr;
  wxGauge* gauge_ = nullptr;
  wxStaticText* count_ = nullptr;
  wxButton* abandonButton_ = nullptr;
  wxTimer timer_;
  int shownTotal_ = -1;
  int shownDone_ = -1;
  std::unique_ptr<wxWindowDisabler> disabler_;
};

}  // namespace jiema::ui
