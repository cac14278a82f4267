#pragma once

#include "core/async.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace hc {

// One administrative division. Codes are kept exactly as the table gives them: some third-level
// entries are 9-digit town codes, and some counties do not share their city's code prefix.
struct Region {
    QString code;
    QString name;
    QList<Region> children;
};

using RegionList = QList<Region>;

// The national province / city / county table, loaded once per run and shared by every caller.
// Until the load has finished every query answers empty; await ready() first.
class RegionData {
public:
    static QString defaultPath() { return QStringLiteral(":/config/pca-code.json"); }

    explicit RegionData(QString path = defaultPath());
    RegionData(const RegionData&) = delete;
    RegionData& operator=(const RegionData&) = delete;

    // Starts the load when it has not started; every caller waits for that same load.
    QCoro::Task<> ready();
    // Starts the load without waiting for it.
    void start();
    bool isLoaded() const { return m_table->loaded; }

    const RegionList& provinces() const { return m_table->provinces; }
    RegionList cities(const QString& province) const;
    RegionList districts(const QString& province, const QString& city) const;

    std::optional<Region> findProvince(const QString& name) const;
    std::optional<Region> findCity(const QString& province, const QString& city) const;
    std::optional<Region> findDistrict(const QString& province, const QString& city,
                                       const QString& district) const;

    // The two municipalities used when the table cannot be read.
    static RegionList fallbackTable();
    // A JSON array of regions; nothing for any other value.
    static std::optional<RegionList> parseTable(const QJsonValue& value);

private:
    // Kept apart so that a load still under way when its owner goes never writes into freed memory.
    struct Table {
        RegionList provinces;
        bool loaded = false;
    };
    static QCoro::Task<bool> load(QString path, std::shared_ptr<Table> table);
    const Region* provinceEntry(const QString& province) const;
    const Region* cityEntry(const QString& province, const QString& city) const;

    QString m_path;
    std::shared_ptr<Table> m_table = std::make_shared<Table>();
    SharedTask<bool> m_loading;
};

} // namespace hc
