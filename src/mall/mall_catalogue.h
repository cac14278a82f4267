#pragma once

#include "mall/mall_records.h"

#include <QCoroTask>
#include <QObject>

namespace hc {

class PointMallService;

// What the mall page shows: the summary with its categories and the products of the chosen
// category and search. Loads start from many places (showing the page, a category, the search,
// refresh, retry, a closed detail) and may overlap; only the newest one's answer is kept.
class MallCatalogue : public QObject {
    Q_OBJECT
public:
    explicit MallCatalogue(PointMallService& service, QObject* parent = nullptr);

    const std::optional<MallSummary>& summary() const { return m_summary; }
    QList<MallCategory> categories() const;
    const QList<MallProduct>& products() const { return m_products; }
    std::optional<qint64> category() const { return m_category; }
    bool loading() const { return m_loading; }
    const QString& error() const { return m_error; }

    // Choosing a category loads it with the search text as it stands.
    QCoro::Task<> chooseCategory(std::optional<qint64> category, QString keyword);
    // Loads with the chosen category and this search text.
    QCoro::Task<> load(QString keyword);

Q_SIGNALS:
    void changed();

private:
    PointMallService& m_service;
    std::optional<MallSummary> m_summary;
    QList<MallProduct> m_products;
    std::optional<qint64> m_category;
    QString m_keyword;
    bool m_loading = false;
    QString m_error;
    int m_generation = 0;
};

} // namespace hc
