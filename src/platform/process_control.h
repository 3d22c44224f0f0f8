#pragma once

#include <string_view>

namespace jiema {

// Restricts every thread of the process, present and future, to the first processor
// (affinity mask 1). Returns false when the system refused.
bool RestrictProcessToFirstProcessor();

// Keeps the process's memory (passwords, the session token) out of core dumps and away from other
// processes of the same user that would read or trace it (Linux: not dumpable). Call it before any
// secret is read. False when the system refused; where the system has no such switch it does
// nothing and returns true.
bool KeepSecretsOutOfDumps();

// What claiming the instance name found.
enum class InstanceClaim {
  kFirst,           // this process now holds the name until it ends
  kAlreadyRunning,  // another process of this user holds it
  kUnavailable,     // the name could not be claimed nor detected; the process runs unguarded
};

// Claims a name that marks the running copy of the program within the user's logon. The mark is held
// until the process ends, normally or not, and vanishes with it. Claiming and testing are one atomic
// step, so two copies started at the same instant cannot both pass.
InstanceClaim ClaimInstanceName(std::string_view name);

}  // namespace jiema
