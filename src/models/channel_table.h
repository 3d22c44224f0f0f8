#pragma once

#include <array>
#include <string_view>

namespace jiema {

// Panel one's platform channels, in the order of the platform combo ("组合框平台选择").
struct Channel {
  std::string_view utf8Name;  // the combo item text (UTF-8 in the source)
  int platformId;             // sent to the catalogue endpoint
  int selector;               // the platform selector of the number requests
};

inline constexpr std::array<Channel, 4> kPanelOneChannels{{
    {"香港 通道一", 10, 4},
    {"香港 通道二", 2, 0},
    {"美国 通道一", 8, 1},
    {"马来 通道一", 9, 2},
}};

// Panel two has no channel choice.
inline constexpr int kPanelTwoPlatformId = 3;
inline constexpr int kPanelTwoSelector = 3;

// The channel of a combo index; nullptr when no channel is chosen (index outside 0..3).
constexpr const Channel* ChannelAt(int index) {
  return (index >= 0 && index < static_cast<int>(kPanelOneChannels.size()))
             ? &kPanelOneChannels[static_cast<std::size_t>(index)]
             : nullptr;
}

}  // namespace jiema
