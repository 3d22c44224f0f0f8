#pragma once

#include "app/app_context.h"
#include "app/register_window.h"
#include "ui/table_dialog.h"

namespace jiema::ui {

// RegisterWindow on the screen, modal over the login window.
class RegisterDialog : public TableDialog {
 public:
  RegisterDialog(wxWindow* parent, AppContext& app, WxUiPort& port);

 private:
  RegisterWindow logic_;
};

}  // namespace jiema::ui
