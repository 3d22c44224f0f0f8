/*
 * Lets a second copy of the program notice the first: a fixed text is hashed into a name, the name
 * is claimed from the platform, and any answer but kAlreadyRunning lets this copy go on.
 */
#include "app/single_instance.h"

#include "app/local_text.h"
#include "platform/md5.h"
#include "platform/process_control.h"

namespace jiema {

std::string DefaultInstanceName() {
  const std::string digest = Md5Digest(Local("你懒得输入，我就写死，略略"));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  for (const char c : digest) {
    // Unsigned, because a negative char would give a negative index into kHex; byte 0xA7 becomes
    // "a7".
    const auto byte = static_cast<unsigned char>(c);
    name += kHex[byte >> 4];
    name += kHex[byte & 0x0F];
  }
  return name;
}

bool EnsureSingleInstance(std::string_view name, std::string_view message, UiPort& ui) {
  const std::string chosen = name.empty() ? DefaultInstanceName() : std::string(name);
  if (chosen.empty()) {
    return true;  // no digest, no name: nothing can be detected, the copy runs unguarded
  }
  if (ClaimInstanceName(chosen) != InstanceClaim::kAlreadyRunning) {
    return true;
  }
  ui.ShowMessage(message, Local("友情提醒:"));
  ui.EndProgram(0);
  return false;
}

}  // namespace jiema
