#pragma once

#include <array>
#include <string_view>

namespace jiema {

// Panel one's platform channels, in the order of the platform combo ("组合框平台选择").
// The catalogue endpoint is asked for the channel's platform: PlatformId(selector).
struct Channel {
  std::string_view utf8Name;  // the combo item text (UTF-8 in the source)
  int selector;               // the platform selector of the number requests
};

inline constexpr std::array<Channel, 4> kPanelOneChannels{{
    {"香港 通道一", 4},
    {"香港 通道二", 0},
    {"美国 通道一", 1},
    {"马来 通道一", 2},
}};

// The channel of a combo index; nullptr when no channel is chosen (index outside 0..3).
constexpr const Channel* ChannelAt(int index) {
  return (index >= 0 && index < static_cast<int>(kPanelOneChannels.size()))
             ? &kPanelOneChannels[static_cast<std::size_t>(index)]
             : nullptr;
}

}  // namespace jiema
