#include "ui/release_progress_dialog.h"

#include <algorithm>
#include <string>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/ui_font.h"
#include "ui/ui_text.h"

namespace jiema::ui {
namespace {

wxString MessageFor(int total) {
  return Utf8("正在释放 " + std::to_string(total) + " 个号码…");
}

wxString CountFor(int done, int total) {
  return Utf8("已完成 " + std::to_string(done) + " / " + std::to_string(total));
}

}  // namespace

ReleaseProgressDialog::ReleaseProgressDialog(wxWindow* parent, const ReleaseProgress& progress,
                                             std::function<void()> abandon)
    : wxDialog(parent, wxID_ANY, Utf8("信息："), wxDefaultPosition, wxDefaultSize, wxCAPTION),
      progress_(progress),
      abandon_(std::move(abandon)) {
  UseChineseFont(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  message_ = new wxStaticText(this, wxID_ANY, MessageFor(0));
  gauge_ = new wxGauge(this, wxID_ANY, 1, wxDefaultPosition, wxSize(FromDIP(280), -1));
  count_ = new wxStaticText(this, wxID_ANY, CountFor(0, 0));
  abandonButton_ = new wxButton(this, wxID_ANY, Utf8("放弃"));
  sizer->Add(message_, 0, wxALL, FromDIP(12));
  sizer->Add(gauge_, 0, wxLEFT | wxRIGHT | wxEXPAND, FromDIP(12));
  sizer->Add(count_, 0, wxALL, FromDIP(12));
  sizer->Add(abandonButton_, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
  SetSizerAndFit(sizer);
  CentreOnParent();
  abandonButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (abandon_) {
      abandon_();
    }
  });
  // Escape or the system's close would otherwise end the dialog: only the release or "放弃" does.
  Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
    if (event.CanVeto()) {
      event.Veto();
    } else {
      event.Skip();
    }
  });
  Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE) {
      event.Skip();
    }
  });
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowProgress(); });
  ShowProgress();
  Show();
  disabler_ = std::make_unique<wxWindowDisabler>(this);
  timer_.Start(kRefreshMs);
}

ReleaseProgressDialog::~ReleaseProgressDialog() {
  timer_.Stop();
  disabler_.reset();  // the other windows come back before this one goes
}

bool ReleaseProgressDialog::Destroy() {
  timer_.Stop();
  disabler_.reset();
  return wxDialog::Destroy();
}

void ReleaseProgressDialog::ShowProgress() {
  const int total = progress_.Total();
  const int done = std::min(progress_.Done(), total);
  if (total == shownTotal_ && done == shownDone_) {
    return;
  }
  if (total != shownTotal_) {
    message_->SetLabel(MessageFor(total));
    gauge_->SetRange(std::max(total, 1));
  }
  gauge_->SetValue(total == 0 ? 0 : done);
  count_->SetLabel(CountFor(done, total));
  shownTotal_ = total;
  shownDone_ = done;
  Layout();
}

wxString ReleaseProgressDialog::Message() const {
  return message_->GetLabel();
}

wxString ReleaseProgressDialog::Count() const {
  return count_->GetLabel();
}

}  // namespace jiema::ui
