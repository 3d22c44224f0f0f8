#include "models/panel_models.h"

#include <string>
#include <vector>

#include "models/channel_table.h"
#include "text/cp936.h"

namespace jiema {
namespace {

std::vector<std::string> ChannelItems() {
  std::vector<std::string> items;
  for (const Channel& channel : kPanelOneChannels) {
    items.push_back(Local(channel.utf8Name));
  }
  return items;
}

std::array<std::string, StatusBarModel::kParts> InitialStatus() {
  return {Local("账号："), Local("余额："), Local("当前状态："), Local("成功数量："), Local("失败数量：")};
}

}  // namespace

PanelOneModel::PanelOneModel(ChangeFeed& feed)
    : project(feed),
      keyword(feed, ""),
      platform(feed, ChannelItems(), 0),
      realCard(feed, true),
      virtualCard(feed, false),
      count(feed, "1"),
      pollCount(feed, "100"),
      specifiedPhone(feed, ""),
      list(feed),
      status(feed, InitialStatus()) {}

PanelTwoModel::PanelTwoModel(ChangeFeed& feed)
    : project(feed),
      projectKeyword(feed, ""),
      country(feed),
      countryKeyword(feed, ""),
      count(feed, "1"),
      pollCount(feed, "100"),
      list(feed),
      status(feed, InitialStatus()) {}

}  // namespace jiema
