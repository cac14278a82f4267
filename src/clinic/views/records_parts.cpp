#include "clinic/views/records_parts.h"

#include "clinic/records_presentation.h"

namespace hc {

RecordsStatisticsStrip::RecordsStatisticsStrip(QWidget* parent)
    : StatTiles({QStringLiteral("处方总数"), QStringLiteral("待支付"), QStringLiteral("制作中"),
                 QStringLiteral("已完成"), QStringLiteral("本月金额")},
                parent) {}

void RecordsStatisticsStrip::setStatistics(const std::optional<RecordsStatistics>& statistics) {
    if (!statistics) {
        setValues(QStringList(values().size(), QStringLiteral("--")));
        return;
    }
    setValues({QString::number(statistics->total), QString::number(statistics->pending),
               QString::number(statistics->processing), QString::number(statistics->completed),
               amountText(statistics->monthlyAmount)});
}

} // namespace hc
