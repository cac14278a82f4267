#include "mall/mall_catalogue.h"

#include "mall/point_mall_service.h"

#include <QPointer>

namespace hc {

MallCatalogue::MallCatalogue(PointMallService& service, QObject* parent)
    : QObject(parent), m_service(service) {}

QList<MallCategory> MallCatalogue::categories() const {
    return m_summary ? m_summary->categories : QList<MallCategory>();
}

QCoro::Task<> MallCatalogue::chooseCategory(std::optional<qint64> category, QString keyword) {
    m_category = category;
    co_await load(std::move(keyword));
}

QCoro::Task<> MallCatalogue::load(QString keyword) {
    QPointer<MallCatalogue> self(this);
    const int generation = ++m_generation;
    m_keyword = keyword.trimmed();
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();

    std::optional<MallSummary> summary = co_await m_service.getPointMallSummary();
    if (!self || generation != m_generation)
        co_return;
    const Result<QList<MallProduct>> products =
        co_await m_service.getPointMallProducts(m_category, m_keyword);
    if (!self || generation != m_generation)
        co_return;

    m_summary = std::move(summary);
    if (products) {
        m_products = products.value();
    } else {
        m_products.clear();
        m_error = QStringLiteral("积分商城加载失败，请稍后重试");
    }
    m_loading = false;
    Q_EMIT changed();
}

} // namespace hc
