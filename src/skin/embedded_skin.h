#pragma once

#include <cstdint>
#include <span>

// The skin library image and the skin data block the program holds as constant data. They belong to
// the library's maker and are not part of the sources: a build embeds them only when given the files
// (CMake options JIEMA_SKIN_IMAGE and JIEMA_SKIN_DATA); otherwise both are empty.
namespace jiema {

std::span<const std::uint8_t> EmbeddedSkinImage();
std::span<const std::uint8_t> EmbeddedSkinData();

}  // namespace jiema
