#include "clinic/records_presentation.h"

#include "clinic/order_status.h"
#include "core/coerce.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hc {

const QList<StatusOption>& recordStatusOptions() {
    static const QList<StatusOption> options{
        {QStringLiteral("全部状态"), QString()},
        {QStringLiteral("待支付"), QStringLiteral("1")},
        {QStringLiteral("已支付、待接方"), QStringLiteral("2")},
        {QStringLiteral("制作中"), QStringLiteral("5")},
        {QStringLiteral("已发货"), QStringLiteral("6")},
        {QStringLiteral("已取消"), QStringLiteral("7")},
        {QStringLiteral("已退款"), QStringLiteral("8")},
        {QStringLiteral("已完成"), QStringLiteral("9")},
    };
    return options;
}

int pageCount(qint64 total, int pageSize) {
    if (total <= 0 || pageSize <= 0)
        return 0;
    const qint64 pages = total / pageSize + (total % pageSize != 0 ? 1 : 0);
    return static_cast<int>(std::min<qint64>(pages, maxPageCount));
}

QList<int> pagerItems(int currentPage, int totalPages) {
    if (totalPages <= 0)
        return {};
    // Only the first, the last and the neighbours of the current page are shown: built from
    // these few, never by walking every page of a total the service may state as anything.
    const qint64 current = std::clamp(currentPage, 1, totalPages);
    QList<qint64> candidates{1, current - 1, current, current + 1, totalPages};
    std::sort(candidates.begin(), candidates.end());
    QList<int> items;
    qint64 last = 0;
    for (const qint64 page : candidates) {
        if (page < 1 || page > totalPages || page == last)
            continue;
        if (page > last + 1)
            items.append(0);
        items.append(static_cast<int>(page));
        last = page;
    }
    return items;
}

QString pagerSummary(qint64 total, int currentPage, int totalPages) {
    return QStringLiteral("共 %1 条记录，第 %2/%3 页").arg(total).arg(currentPage).arg(totalPages);
}

QString genderLabel(const QJsonValue& gender) {
    if (!isPresent(gender))
        return QString();
    const QString text = toText(gender).trimmed();
    const QString lower = text.toLower();
    if (lower == u"女" || lower == u"female" || lower == u"2")
        return QStringLiteral("女");
    if (lower == u"男" || lower == u"male" || lower == u"1")
        return QStringLiteral("男");
    return text;
}

QString patientLine(const QJsonValue& gender, const QJsonValue& age) {
    QString line = genderLabel(gender);
    const QString ageText = isPresent(age) ? toText(age).trimmed() : QString();
    if (!ageText.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" · ")) + ageText + u"岁";
    return line;
}

std::optional<QString> searchSummary(const std::optional<QString>& keyword,
                                     const std::optional<QString>& status, qint64 total) {
    QStringList conditions;
    if (keyword && !keyword->isEmpty())
        conditions.append(QStringLiteral("关键词\"%1\"").arg(*keyword));
    if (status && !status->isEmpty()) {
        const auto code = parseInteger(*status);
        const QString label =
            code ? statusCodeBadge(static_cast<int>(*code)).label : QStringLiteral("全部");
        conditions.append(QStringLiteral("状态\"%1\"").arg(label));
    }
    if (conditions.isEmpty())
        return std::nullopt;
    return QStringLiteral("搜索 %1，共找到 %2 条记录")
        .arg(conditions.join(QStringLiteral(" 和 ")))
        .arg(total);
}

QString amountText(double yuan) {
    return u'¥' + QString::number(std::isfinite(yuan) ? yuan : 0, 'f', 2);
}

} // namespace hc
