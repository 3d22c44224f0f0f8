// The program's entry point on Windows. "--version" is answered before the windows start: on the
// standard output when there is one (redirected), else on the console of the parent (cmd), else in a
// message box.
#include <string>
#include <string_view>

#include <wx/app.h>
#include <wx/msw/wrapwin.h>

#include "product_version.h"

#include <shellapi.h>

namespace {

bool AskedForVersion() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  const bool asked = argv != nullptr && argc == 2 && std::wstring_view(argv[1]) == L"--version";
  ::LocalFree(argv);
  return asked;
}

bool WriteAll(HANDLE out, std::string_view text) {
  DWORD written = 0;
  return out != nullptr && out != INVALID_HANDLE_VALUE &&
         ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
         written == text.size();
}

int ShowVersion() {
  const std::string version = "jiema " + std::string(jiema::kProductVersion);
  if (WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), version + "\n")) {
    return 0;
  }
  if (::AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    const bool written = WriteAll(console, "\r\n" + version + "\r\n");
    if (console != INVALID_HANDLE_VALUE) {
      ::CloseHandle(console);
    }
    if (written) {
      return 0;
    }
  }
  const std::wstring text(version.begin(), version.end());  // ASCII
  ::MessageBoxW(nullptr, text.c_str(), L"jiema", MB_OK | MB_ICONINFORMATION);
  return 0;
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  if (AskedForVersion()) {
    return ShowVersion();
  }
  wxDISABLE_DEBUG_SUPPORT();
  return wxEntry(instance, previous, commandLine, show);
}
