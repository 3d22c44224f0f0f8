#pragma once

#include <cstdint>
#include <string_view>

// On this platform there is no system loader for Windows libraries: the functions an image mapped by
// MemoryLibrary may import are those the host program registers here (none by default). Library
// names compare without regard to ASCII case, function names exactly.
namespace jiema::platform {

void RegisterHostFunction(std::string_view library, std::string_view name, std::uintptr_t address);
void RegisterHostOrdinal(std::string_view library, std::uint16_t ordinal, std::uintptr_t address);

// Forgets every registered function and library.
void ClearHostFunctions();

}  // namespace jiema::platform
