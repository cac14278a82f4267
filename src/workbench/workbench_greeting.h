#pragma once

#include <QDate>
#include <QString>

namespace hc {

// "2026年3月3日 星期二": no leading zeros, the weekday from Sunday.
QString workbenchDateLine(const QDate& date);
// By the local hour: 夜深了 before 6, then 早上好, 中午好 from 11, 下午好 from 13, 晚上好 from 18.
QString greetingFor(int hour);
// The greeting and the doctor's name: the profile's, else the signed-in user's, else "医生".
QString workbenchHeading(const QString& greeting, const QString& profileName,
                         const QString& userName);

} // namespace hc
