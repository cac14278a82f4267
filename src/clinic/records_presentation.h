#pragma once

#include <limits>

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The texts and page buttons of the record list, kept apart from its widgets.
namespace hc {

struct StatusOption {
    QString label;
    QString value; // sent as `status`; empty for every status
};

// "全部状态" first, then the statuses a doctor filters by.
const QList<StatusOption>& recordStatusOptions();

// The pages of `total` records, `pageSize` to a page; at most maxPageCount, so that a page
// number always fits the request, whatever total the service states.
inline constexpr int maxPageCount = std::numeric_limits<int>::max();
int pageCount(qint64 total, int pageSize);
// The page buttons: 1, the last page and the pages next to the current one; every other run of
// pages becomes one gap, written as 0.
QList<int> pagerItems(int currentPage, int totalPages);
QString pagerSummary(qint64 total, int currentPage, int totalPages);

// "女", "男", or the text as sent; empty when nothing was sent.
QString genderLabel(const QJsonValue& gender);
// "女 · 45岁", "男", "45岁"; empty when neither is known.
QString patientLine(const QJsonValue& gender, const QJsonValue& age);

// "搜索 关键词"张" 和 状态"待支付"，共找到 3 条记录"; nothing without a keyword or status.
std::optional<QString> searchSummary(const std::optional<QString>& keyword,
                                     const std::optional<QString>& status, qint64 total);

QString amountText(double yuan);

} // namespace hc
