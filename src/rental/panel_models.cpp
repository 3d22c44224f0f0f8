#include "rental/panel_models.h"

#include <string>
#include <vector>

#include "rental/channel_table.h"
#include "rental/rental_texts.h"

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
  return {JIEMA_TEXT("账号："), JIEMA_TEXT("余额："), JIEMA_TEXT("当前状态："), JIEMA_TEXT("成功数量："),
          JIEMA_TEXT("失败数量：")};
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
