#pragma once

#include "models/change_feed.h"
#include "models/control_models.h"
#include "models/number_list_model.h"

namespace jiema {

// Tabs of the main window's tab control ("高级选择夹2").
enum MainTab : int { kTabPanelOne = 0, kTabPanelTwo = 1 };

// Panel one ("短信接收一"): the controls its runs and commands read and write.
struct PanelOneModel {
  explicit PanelOneModel(ChangeFeed& feed);

  ComboBoxModel project;        // 组合框项目选择
  TextBoxModel keyword;         // 编辑框关键字
  ComboBoxModel platform;       // 组合框平台选择 (the four channels, item 0 chosen)
  CheckBoxModel realCard;       // 选择框实卡 (ticked)
  CheckBoxModel virtualCard;    // 选择框虚拟卡
  TextBoxModel count;           // 编辑框线程 ("1")
  TextBoxModel pollCount;       // 编辑框循环次数 ("100")
  TextBoxModel specifiedPhone;  // 编辑框指定号码
  NumberListModel list;         // 超级列表框
  StatusBarModel status;        // 状态条4
};

// Panel two ("短信接收二").
struct PanelTwoModel {
  explicit PanelTwoModel(ChangeFeed& feed);

  ComboBoxModel project;        // 组合框项目选择1
  TextBoxModel projectKeyword;  // 编辑框项目关键字1
  ComboBoxModel country;        // 组合框国家选择1
  TextBoxModel countryKeyword;  // 编辑框国家关键字1
  TextBoxModel count;           // 编辑框线程1 ("1")
  TextBoxModel pollCount;       // 编辑框循环次数1 ("100")
  NumberListModel list;         // 超级列表框1
  StatusBarModel status;        // 状态条1
};

// Everything of the main window that the rental workflows touch. One feed announces every change.
struct MainModels {
  MainModels() : tab(feed), one(feed), two(feed) {}

  ChangeFeed feed;
  TabModel tab;
  PanelOneModel one;
  PanelTwoModel two;
};

// Status-bar parts.
enum StatusPart : int {
  kStatusAccount = 0,
  kStatusBalance = 1,
  kStatusState = 2,
  kStatusSuccess = 3,
  kStatusFailure = 4
};

}  // namespace jiema
