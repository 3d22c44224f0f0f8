#pragma once

#include <string_view>

namespace jiema {

// The version this client announces to the version check. The service accepts the client when its
// reply contains this text.
inline constexpr std::string_view kClientVersion = "1.3";

// Name of the program as shown in diagnostics and --version output.
std::string_view ProgramName();

}  // namespace jiema
