#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "tour_view.h"
#include "ui/client_program.h"

namespace jiema::demo {

// The guided tour: the client's own windows, made by the same program object as the client's
// (settings, saved account and service as the demo configured them), driven step by step as a user
// would drive them, each step printed with what the windows show. Message boxes and opened links
// are printed instead of shown (nobody is there to close them).
class Tour {
 public:
  explicit Tour(std::filesystem::path shots);
  ~Tour();
  Tour(const Tour&) = delete;
  Tour& operator=(const Tour&) = delete;

  // Runs every step in order, stopping at the first that did not show what it should; prints a
  // summary. The program's exit code: 0 when every step did.
  int Run();

 private:
  using StepFunction = bool (Tour::*)();
  struct Step {
    const char* title;
    StepFunction run;
  };

  bool SignIn();
  bool SearchProjects();
  bool RentThree();
  bool CodesArrive();
  bool CopyCode();
  bool ReleaseAll();
  bool PanelTwoRents();
  bool Recharge();
  bool RefreshBalance();

  // Records why the step failed; always false.
  bool Fail(const std::string& why);
  bool ShowedMessage(const std::string& utf8) const;
  ui::MainWindow& Main() const { return *program_->mainWindow(); }
  template <typename T>
  T* Control(const char* name) const;

  Camera camera_;
  std::unique_ptr<ui::ClientProgram> program_;
  std::vector<wxString> messages_;
  std::string failure_;
  double balanceBefore_ = 0;
  double balanceAfter_ = 0;
  std::string copiedCode_;
};

}  // namespace jiema::demo
