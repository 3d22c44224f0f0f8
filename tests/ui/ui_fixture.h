#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "app/app_context.h"
#include "servicesim.h"
#include "ui/client_program.h"
#include "ui/main_window.h"
#include "ui/ui_text.h"
#include "ui_driver.h"

namespace jiema::ui::testing {

// The simulated service, a fresh configuration folder and a client program against them. Message
// boxes, opened links and the program's end are recorded instead of shown.
class ClientFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the program (not started).
  ClientProgram& MakeProgram();
  // Starts it and signs in as `user` through the login dialog; true when the main window came up.
  bool StartAndLogin(const std::string& user = "demo", const std::string& password = "demo123");

  MainWindow& Main() { return *program->mainWindow(); }
  template <typename T>
  T* Control(const char* name) {
    return ControlOf<T>(program->mainWindow(), name);
  }
  wxString StatusPart(const char* bar, int part) { return Control<wxStatusBar>(bar)->GetStatusText(part); }
  bool HasMessage(const std::string& utf8) const;

  sim::Simulator sim;
  std::filesystem::path folder;
  std::unique_ptr<ClientProgram> program;
  std::vector<wxString> messages;
  std::vector<wxString> urls;
  bool browserOpens = true;         // whether a browser takes the links opened
  std::vector<wxString> questions;  // Yes/No questions asked, answered with answerYes_
  bool answerYes = true;
  std::vector<int> ended;
  bool windowActive = true;         // what the main window is told about itself
  std::vector<bool> attentionAsks;  // each request for the user's attention, with its sound or not
};

}  // namespace jiema::ui::testing
