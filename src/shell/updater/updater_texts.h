#pragma once

#include <QStringView>

// The texts the updater answers with; the interface shows them to the doctor unchanged.
namespace hc::updaterText {

inline constexpr QStringView cancelled = u"CANCELLED";
inline constexpr QStringView badAddress = u"安装包下载链接格式无效";
inline constexpr QStringView httpsOnly = u"安装包必须使用 HTTPS 安全下载地址";
inline constexpr QStringView downloadFailed = u"安装包下载失败：";
inline constexpr QStringView networkTimeout = u"网络超时，请检查网络后重试";
inline constexpr QStringView networkFailure = u"网络连接异常";
inline constexpr QStringView serverStatus = u"服务器返回 HTTP ";
inline constexpr QStringView tooLarge = u"安装包超过 %1 MB，已停止下载"; // the bound in MiB
inline constexpr QStringView notFound = u"下载完成后未找到安装包";
inline constexpr QStringView badSize = u"下载的安装包大小异常，请重试";
inline constexpr QStringView notProgram = u"下载文件不是有效的 Windows 安装程序";
inline constexpr QStringView badLocation = u"安装包位置无效";
inline constexpr QStringView versionNotHigher = u"发布的版本名称必须高于当前版本，请联系管理员核对";
inline constexpr QStringView unreadable = u"无法读取安装包：";
inline constexpr QStringView productMismatch =
    u"安装包产品或版本与后台发布记录不一致，请联系管理员核对下载地址和版本名称";
inline constexpr QStringView damaged =
    u"安装包不完整或格式有误，请重新下载新版医生 PC 端 NSIS 安装包";
inline constexpr QStringView signatureRefused = u"安装包签名校验失败，请联系管理员";
inline constexpr QStringView startFailed = u"无法启动安装程序：";

} // namespace hc::updaterText
