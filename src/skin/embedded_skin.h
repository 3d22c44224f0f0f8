#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The skin library image and the skin data block the program holds as constant data, and the name of
// the library's export that takes the data. They belong to the library's maker and are not part of the
// sources: a build holds them only when given (CMake options JIEMA_SKIN_IMAGE, JIEMA_SKIN_DATA and
// JIEMA_SKIN_EXPORT); otherwise all three are empty.
namespace jiema {

std::span<const std::uint8_t> EmbeddedSkinImage();
std::span<const std::uint8_t> EmbeddedSkinData();
std::string_view EmbeddedSkinExport();

}  // namespace jiema
