#include "workbench/workbench_greeting.h"

namespace hc {

QString workbenchDateLine(const QDate& date) {
    static const QString weekdays = QStringLiteral("日一二三四五六");
    // Qt counts Monday as 1 and Sunday as 7.
    const QChar weekday = weekdays.at(date.dayOfWeek() % 7);
    return QStringLiteral("%1年%2月%3日 星期%4")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(weekday);
}

QString greetingFor(int hour) {
    if (hour < 6)
        return QStringLiteral("夜深了");
    if (hour < 11)
        return QStringLiteral("早上好");
    if (hour < 13)
        return QStringLiteral("中午好");
    if (hour < 18)
        return QStringLiteral("下午好");
    return QStringLiteral("晚上好");
}

QString workbenchHeading(const QString& greeting, const QString& profileName,
                         const QString& userName) {
    const QString name = !profileName.trimmed().isEmpty() ? profileName.trimmed()
                         : !userName.trimmed().isEmpty()  ? userName.trimmed()
                                                          : QStringLiteral("医生");
    return greeting + QStringLiteral("，") + name;
}

} // namespace hc
