#pragma once

#include "window/close_settings.h"

#include <QString>

namespace hc {

struct BuildSettings;

// The descriptions of the settings page's entries that depend on the program's state.
namespace settingsTexts {

// What the close button does now, as the "关闭按钮行为" entry states it.
QString closePreference(const CloseSettings::Snapshot& preference);
// "当前版本：v8.1.23（构建 833）".
QString currentVersion(const BuildSettings& settings);
// "医生桌面端（Windows）".
QString platformLine(const QString& platformId);
// Said where the platform has no credential store, so unsent drafts are not kept on disk.
inline const QString draftsNotKept = QStringLiteral(
    "本机没有可用的系统凭据存储，未提交的处方草稿不会保存到本机，程序意外退出时将丢失。");
// The entry beside the version that shows the diagnostic log's folder.
inline const QString openLogFolder = QStringLiteral("打开日志文件夹");

} // namespace settingsTexts
} // namespace hc
