#pragma once

#include <array>

#include "models/panel_models.h"

// Which control of the main window shows which panel model, by the controls' names.
namespace jiema::ui {

struct TextLink {
  const char* name;
  TextBoxModel* model;
};
struct ChoiceLink {
  const char* name;
  ComboBoxModel* model;
};
struct CheckLink {
  const char* name;
  CheckBoxModel* model;
};
struct StatusLink {
  const char* name;
  StatusBarModel* model;
};

// Keep the array size equal to the rows: with fewer than 8 it still compiles and leaves an entry
// with null pointers.
inline std::array<TextLink, 8> TextLinks(MainModels& m) {
  return {{{"编辑框关键字", &m.one.keyword},
           {"编辑框线程", &m.one.count},
           {"编辑框循环次数", &m.one.pollCount},
           {"编辑框指定号码", &m.one.specifiedPhone},
           {"编辑框项目关键字1", &m.two.projectKeyword},
           {"编辑框国家关键字1", &m.two.countryKeyword},
           {"编辑框线程1", &m.two.count},
           {"编辑框循环次数1", &m.two.pollCount}}};
}

inline std::array<ChoiceLink, 4> ChoiceLinks(MainModels& m) {
  return {{{"组合框项目选择", &m.one.project},
           {"组合框平台选择", &m.one.platform},
           {"组合框项目选择1", &m.two.project},
           {"组合框国家选择1", &m.two.country}}};
}

inline std::array<CheckLink, 2> CheckLinks(MainModels& m) {
  return {{{"选择框实卡", &m.one.realCard}, {"选择框虚拟卡", &m.one.virtualCard}}};
}

inline std::array<StatusLink, 2> StatusLinks(MainModels& m) {
  return {{{"状态条4", &m.one.status}, {"状态条1", &m.two.status}}};
}

}  // namespace jiema::ui
