// jiema: the number-rental client's windows. The entry point is entry_posix.cpp or entry_win32.cpp.
#include <memory>

#include <wx/app.h>

#include "app/app_context.h"
#include "platform/process_control.h"
#include "ui/client_program.h"

namespace jiema::ui {

class JiemaApp : public wxApp {
 public:
  bool OnInit() override {
    SetAppName("jiema");
    KeepSecretsOutOfDumps();  // before any password or token is in memory
    program_ = std::make_unique<ClientProgram>(CreateProgramContext(), ProgramOptions{});
    if (!program_->Start()) {
      program_.reset();
      return false;
    }
    return true;
  }

  int OnExit() override {
    program_.reset();
    return wxApp::OnExit();
  }

 private:
  std::unique_ptr<ClientProgram> program_;
};

}  // namespace jiema::ui

wxIMPLEMENT_APP_NO_MAIN(jiema::ui::JiemaApp);
