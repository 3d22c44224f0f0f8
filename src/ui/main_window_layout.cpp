#include "ui/layout_table.h"

namespace jiema::ui {
namespace {

using K = ControlKind;
// Positions in kPages. MainWindow passes its loop index over the pages to CreateControls and
// PlaceControls, so moving a tab title without changing these would put the controls under the
// wrong tab.
constexpr int kOne = 0;    // "短信接收一"
constexpr int kTwo = 1;    // "短信接收二"
constexpr int kTopUp = 2;  // "充值"

constexpr const char* kTopUpGuidance =
    "1.自助充值必须输入正确卡密完成充值。\r\n\r\n"
    "2.点击下方“购买卡密”按钮，，进入购买卡密界面。\r\n\r\n"
    "3.付款后上方卡密处输入收到的卡密，并点击“充值”按钮完成充值。\r\n\r\n"
    "4.购买卡密请联系客服。";

// Rectangles are the designed ones: x, y, width, height on the tab control (its tab row included).
constexpr ControlSpec kMainControls[] = {
    // Panel one.
    {K::kLabel, "透明标签10", "请注意选择的平台，切换通道请重新搜索项目", {255, 0, 352, 24}, kOne},
    {K::kSpare, "编辑框数量", "1", {695, 1, 16, 24}, kOne},
    {K::kLabel, "项目列表", "项目选择", {8, 43, 63, 24}, kOne},
    {K::kCombo, "组合框项目选择", "", {63, 45, 176, 300}, kOne},
    {K::kLabel, "透明标签1", "关键字：", {253, 43, 47, 24}, kOne},
    {K::kEdit, "编辑框关键字", "", {303, 45, 88, 20}, kOne},
    {K::kButton, "按钮搜索", "搜索", {403, 41, 56, 29}, kOne},
    {K::kCheck, "选择框实卡", "实卡", {476, 42, 51, 24}, kOne, "ticked"},
    {K::kCheck, "选择框虚拟卡", "虚拟卡", {535, 42, 74, 24}, kOne},
    {K::kLabel, "透明标签2", "取号数量", {613, 43, 47, 24}, kOne},
    {K::kDigits, "编辑框线程", "1", {671, 45, 40, 25}, kOne},
    {K::kButton, "按钮获取指定号码", "获取指定号码", {6, 77, 97, 25}, kOne},
    {K::kEdit, "编辑框指定号码", "", {114, 77, 124, 25}, kOne},
    {K::kLabel, "项目列表1", "选择平台", {244, 76, 63, 24}, kOne},
    {K::kCombo,
     "组合框平台选择",
     "香港 通道一\n香港 通道二\n美国 通道一\n马来 通道一",
     {303, 77, 92, 20},
     kOne},
    {K::kButton, "按钮取号", "取号", {403, 75, 56, 29}, kOne},
    {K::kButton, "按钮拉黑", "拉黑", {476, 74, 56, 29}, kOne, kMouseOnly},
    {K::kButton, "按钮释放", "全部释放", {547, 74, 56, 29}, kOne, kMouseOnly},
    {K::kLabel, "透明标签3", "循环次数", {613, 75, 47, 24}, kOne},
    {K::kDigits, "编辑框循环次数", "100", {671, 77, 40, 25}, kOne},
    {K::kList, "超级列表框", "", {3, 110, 720, 244}, kOne},
    {K::kStatusBar, "状态条4", "账号：\n余额：\n当前状态：\n成功数量：\n失败数量：", {0, 354, 728, 27}, kOne},

    // Panel two.
    {K::kLabel, "透明标签11", "请先选择项目与国家", {304, 0, 167, 24}, kTwo},
    {K::kLabel, "项目列表2", "项目选择", {8, 43, 63, 24}, kTwo},
    {K::kCombo, "组合框项目选择1", "", {63, 45, 186, 300}, kTwo},
    {K::kLabel, "透明标签6", "搜索项目：", {256, 43, 61, 24}, kTwo},
    {K::kEdit, "编辑框项目关键字1", "", {318, 45, 68, 20}, kTwo},
    {K::kButton, "按钮项目搜索1", "搜索", {398, 41, 45, 29}, kTwo},
    {K::kButton, "按钮拉黑1", "拉黑", {458, 40, 56, 29}, kTwo, kMouseOnly},
    {K::kLabel, "标签1", "剩余卡数：", {535, 45, 82, 16}, kTwo},
    {K::kLabel, "透明标签7", "取号数量", {630, 43, 47, 24}, kTwo},
    {K::kDigits, "编辑框线程1", "1", {688, 45, 32, 25}, kTwo},
    {K::kLabel, "项目列表3", "国家选择", {8, 75, 63, 24}, kTwo},
    {K::kCombo, "组合框国家选择1", "", {63, 77, 186, 300}, kTwo},
    {K::kLabel, "透明标签9", "搜索国家：", {256, 75, 61, 24}, kTwo},
    {K::kEdit, "编辑框国家关键字1", "", {318, 77, 68, 20}, kTwo},
    {K::kButton, "按钮国家搜索1", "搜索", {398, 75, 45, 29}, kTwo},
    {K::kButton, "按钮取号1", "取号", {458, 74, 56, 29}, kTwo},
    {K::kButton, "按钮释放1", "全部释放", {535, 74, 76, 29}, kTwo, kMouseOnly},
    {K::kLabel, "透明标签8", "循环次数", {630, 75, 47, 24}, kTwo},
    {K::kDigits, "编辑框循环次数1", "100", {688, 77, 32, 25}, kTwo},
    {K::kList, "超级列表框1", "", {3, 110, 720, 244}, kTwo},
    {K::kStatusBar, "状态条1", "账号：\n余额：\n当前状态：\n成功数量：\n失败数量：", {0, 354, 728, 27}, kTwo},

    // Top-up.
    {K::kLabel, "透明标签4", "卡密：", {108, 81, 50, 32}, kTopUp},
    {K::kEdit, "编辑框卡密", "", {174, 81, 264, 32}, kTopUp},
    {K::kButton, "按钮充值", "充值", {471, 81, 112, 32}, kTopUp},
    {K::kNote, "透明标签5", kTopUpGuidance, {159, 129, 344, 119}, kTopUp},
    {K::kButton, "按钮打开卡密网址", "购买卡密", {174, 265, 114, 32}, kTopUp},
    {K::kButton, "按钮添加客服", "添加客服", {320, 264, 114, 32}, kTopUp},

    // On the window itself, never shown and never read.
    {K::kHidden, "编辑框1", "", {824, 160, 0, 8}, kOnWindow},
};

// The number of titles decides how many pages MainWindow creates. A further tab needs its own page
// constant above for its controls.
constexpr const char* kPages[] = {"短信接收一", "短信接收二", "充值"};

// Each row gives title, designed width, alignment (negative left, zero centred, positive right),
// sample text and the fill mark. A column's position is also the index of the cell drawn in it, so
// reordering the rows shows other cells under the titles. The widths add up to 717 of the list's
// 720; order_id, 1 px wide, is kept at that width and so stays out of sight.
constexpr ListColumnSpec kColumns[] = {
    {"序号", 38, -1, "999"},       {"运营商", 85, 0, "香港"},     {"手机号", 115, 0, "+8613800000000"},
    {"状态", 80, 0, "已超时释放"}, {"验证码", 70, 0, "12345678"}, {"短信内容", 328, -1, "", true},
    {"order_id", 1, -1},
};

// What the parts show at most, in the usual case: an account name of ordinary length, a balance
// below a million, the longest state text but the one-time warning, five-digit counts.
constexpr std::array<const char*, 5> kStatusSamples = {
    "账号：someone.name@example.com", "余额:100000.00 点击刷新", "当前状态：短信文本复制成功",
    "成功数量：99999", "失败数量：99999"};

// Both bars divide the same total among their five parts: 200 + 130 + 160 + 120 + 120 and 200 + 90
// + 160 + 140 + 140 are each 730, close to the bar's designed 728.
constexpr StatusBarSpec kStatusBars[] = {
    {"状态条4", {200, 130, 160, 120, 120}, kStatusSamples},
    {"状态条1", {200, 90, 160, 140, 140}, kStatusSamples},
};

// The position sets the command id, so an item inserted in the middle shifts the ids of those
// after it: 拉黑手机号 is FirstMenuId() + 3 only while it stays fourth.
constexpr const char* kMenuItems[] = {"复制手机号", "复制验证码", "复制短信全文本", "拉黑手机号",
                                      "释放手机号"};

}  // namespace

// The spec is built on the first call and lives until the program ends, so callers may keep
// references into it. The 738 by 418 given here is also the floor below which LeastSize never
// goes.
const MainWindowSpec& MainWindowLayout() {
  static const MainWindowSpec spec{
      {"MainWindow", "telegram客服：", {50, 50, 738, 418}, kMainControls},
      "高级选择夹2",
      {1, 0, 727, 385},
      kPages,
      kColumns,
      kStatusBars,
      "功能",
      kMenuItems,
  };
  return spec;
}

}  // namespace jiema::ui
