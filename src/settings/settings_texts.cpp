#include "settings/settings_texts.h"

#include "core/build_settings.h"

namespace hc::settingsTexts {

QString closePreference(const CloseSettings::Snapshot& preference) {
    if (!preference.behavior)
        return QStringLiteral("尚未设置：点击关闭时会先询问");
    if (*preference.behavior == CloseBehavior::Tray)
        return QStringLiteral("最小化到系统托盘（仍在后台运行）");
    return preference.exitConfirm ? QStringLiteral("直接退出程序（退出前确认）")
                                  : QStringLiteral("直接退出程序");
}

QString currentVersion(const BuildSettings& settings) {
    return QStringLiteral("当前版本：v%1（构建 %2）")
        .arg(settings.appVersion)
        .arg(settings.appVersionCode);
}

QString platformLine(const QString& platformId) {
    return QStringLiteral("医生桌面端（%1）").arg(platformName(platformId));
}

} // namespace hc::settingsTexts
