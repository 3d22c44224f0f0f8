// jiema-tour [--shots FOLDER]: the demo's guided tour (see tour.h). It reads the client's settings and
// saved account as the client does (JIEMA_SETTINGS, XDG_CONFIG_HOME); tools/demo/run-demo --tour
// prepares them and the simulated service. Pictures go to FOLDER (default ./jiema-tour).
#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "tour.h"

namespace {

class TourApp : public wxApp {
 public:
  bool OnInit() override {
    SetAppName("jiema");
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path shots = "jiema-tour";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--shots" && i + 1 < argc) {
      shots = argv[++i];
    } else {
      std::fprintf(stderr, "usage: jiema-tour [--shots FOLDER]\n");
      return 2;
    }
  }
  wxApp::SetInstance(new TourApp);
  int wxArgc = 1;
  if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "jiema-tour: no display (run it under xvfb-run)\n");
    return 2;
  }
  int result = 0;
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    jiema::demo::Tour tour(std::filesystem::absolute(shots));
    result = tour.Run();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
