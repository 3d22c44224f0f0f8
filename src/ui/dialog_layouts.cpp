#include "ui/layout_table.h"

namespace jiema::ui {
namespace {

using K = ControlKind;

// What an account box shows whole at least, in any font: an e-mail address of ordinary length.
constexpr const char* kAccountSample = "someone.name@example.com";

constexpr ControlSpec kLoginControls[] = {
    {K::kLabel, "透明标签1", "账号：", {49, 19, 64, 32}},
    {K::kLabel, "透明标签2", "密码：", {49, 61, 64, 32}},
    {K::kEdit, "编辑框1", "", {112, 24, 128, 24}, kOnWindow, kAccountSample},
    {K::kPassword, "编辑框2", "", {112, 64, 128, 24}, kOnWindow, kAccountSample},
    {K::kButton, "按钮2", "注册", {48, 114, 72, 32}},
    {K::kButton, "按钮1", "登录", {192, 112, 72, 32}},
};

constexpr ControlSpec kRegisterControls[] = {
    {K::kLabel, "透明标签1", "用户名必须为邮箱 任意邮箱均可", {34, 8, 200, 18}},
    {K::kLabel, "标签1", "用户名：", {12, 37, 44, 24}},
    {K::kEdit, "编辑框1", "", {76, 35, 160, 24}, kOnWindow, kAccountSample},
    {K::kLabel, "标签2", "密码：", {10, 79, 30, 24}},
    {K::kPassword, "编辑框2", "", {76, 78, 160, 24}, kOnWindow, kAccountSample},
    {K::kLabel, "标签3", "重复密码：", {8, 118, 56, 24}},
    {K::kPassword, "编辑框3", "", {75, 118, 160, 24}, kOnWindow, kAccountSample},
    {K::kButton, "按钮2", "重置", {13, 157, 96, 32}},
    {K::kButton, "按钮1", "注册", {150, 157, 96, 32}},
};

}  // namespace

const WindowSpec& LoginWindowLayout() {
  static const WindowSpec spec{"LoginWindow", "登录", {50, 50, 326, 190}, kLoginControls, "按钮1"};
  return spec;
}

// The registration window has no designed place: it opens over the login window.
const WindowSpec& RegisterWindowLayout() {
  static const WindowSpec spec{"RegisterWindow", "", {-1, -1, 271, 230}, kRegisterControls, "按钮1"};
  return spec;
}

}  // namespace jiema::ui
