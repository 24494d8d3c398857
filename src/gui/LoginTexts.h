#pragma once

#include <string_view>

namespace kavindo {

// What the log-in dialog says, caption and text.
inline constexpr std::string_view kLoginCaption = "请登录：";
inline constexpr std::string_view kLoginEmptyCaption = "注意!";
inline constexpr std::string_view kLoginEmptyText = "您必须填写用户名和密码进行登录!";
inline constexpr std::string_view kLoginFailedCaption = "登录失败...";
inline constexpr std::string_view kLoginFailedText = "如果配置错误，请重新配置后再进行登录!";
inline constexpr std::string_view kLoginDatabaseFailedText = "登录时连接数据库失败!\n请检查连接后重试!";
// Under the edits while the staff database is being asked.
inline constexpr std::string_view kLoginCheckingText = "正在验证…";

// Shown at start-up while SERVER, USER or CODE is missing.
inline constexpr std::string_view kLoginSettingsMissingText = "请先配置【登录设置】的内容!";

// The tray icon's tip after the command that changes the operator.
inline constexpr std::string_view kTipSwitchUserDone = "Kavindo----切换用户成功!";
inline constexpr std::string_view kTipSwitchUserFailed = "Kavindo----切换用户失败!";

} // namespace kavindo
