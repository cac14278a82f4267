#include "settings/region_data.h"

#include "core/coerce.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace hc {

namespace {

Q_LOGGING_CATEGORY(lcRegions, "hc.regions")

const Region* findByName(const RegionList& list, const QString& name) {
    for (const Region& region : list) {
        if (region.name == name)
            return &region;
    }
    return nullptr;
}

Region readRegion(const QJsonObject& record) {
    Region region{toText(record.value(u"code")), toText(record.value(u"name")), {}};
    for (const QJsonValue& child : asList(record.value(u"children")))
        region.children.append(readRegion(asRecord(child)));
    return region;
}

Region municipality(const QString& code, const QString& name,
                    std::initializer_list<std::pair<const char*, const char*>> counties) {
    Region city{code + QStringLiteral("01"), name, {}};
    for (const auto& [countyCode, countyName] : counties)
        city.children.append({QString::fromUtf8(countyCode), QString::fromUtf8(countyName), {}});
    return {code, name, {city}};
}

} // namespace

RegionData::RegionData(QString path) : m_path(std::move(path)) {}

QCoro::Task<> RegionData::ready() {
    if (m_table->loaded)
        co_return;
    co_await m_loading.join([this] { return load(m_path, m_table); });
}

void RegionData::start() {
    if (!m_table->loaded && !m_loading.inFlight())
        ready(); // runs on by itself
}

QCoro::Task<bool> RegionData::load(QString path, std::shared_ptr<Table> target) {
    // Let the caller's screen paint before the table is parsed.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));

    std::optional<RegionList> table;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error == QJsonParseError::NoError)
            table = parseTable(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue());
    }
    if (!table)
        qCInfo(lcRegions) << "region table unreadable, using the built-in municipalities:" << path;
    target->provinces = table ? *table : fallbackTable();
    target->loaded = true; // a failed load is not retried during the run
    co_return true;
}

std::optional<RegionList> RegionData::parseTable(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    RegionList provinces;
    for (const QJsonValue& entry : value.toArray())
        provinces.append(readRegion(asRecord(entry)));
    return provinces;
}

// The lookups walk the table itself: a pointer found in a copy would point into that copy.
const Region* RegionData::provinceEntry(const QString& province) const {
    return findByName(m_table->provinces, province);
}

const Region* RegionData::cityEntry(const QString& province, const QString& city) const {
    const Region* found = provinceEntry(province);
    return found ? findByName(found->children, city) : nullptr;
}

RegionList RegionData::cities(const QString& province) const {
    const Region* found = provinceEntry(province);
    return found ? found->children : RegionList();
}

RegionList RegionData::districts(const QString& province, const QString& city) const {
    const Region* found = cityEntry(province, city);
    return found ? found->children : RegionList();
}

std::optional<Region> RegionData::findProvince(const QString& name) const {
    const Region* found = provinceEntry(name);
    return found ? std::optional<Region>(*found) : std::nullopt;
}

std::optional<Region> RegionData::findCity(const QString& province, const QString& city) const {
    const Region* found = cityEntry(province, city);
    return found ? std::optional<Region>(*found) : std::nullopt;
}

std::optional<Region> RegionData::findDistrict(const QString& province, const QString& city,
                                               const QString& district) const {
    const Region* parent = cityEntry(province, city);
    const Region* found = parent ? findByName(parent->children, district) : nullptr;
    return found ? std::optional<Region>(*found) : std::nullopt;
}

RegionList RegionData::fallbackTable() {
    return {municipality(QStringLiteral("11"), QStringLiteral("北京市"),
                         {{"110101", "东城区"},
                          {"110102", "西城区"},
                          {"110105", "朝阳区"},
                          {"110106", "丰台区"},
                          {"110107", "石景山区"},
                          {"110108", "海淀区"}}),
            municipality(QStringLiteral("31"), QStringLiteral("上海市"),
                         {{"310101", "黄浦区"},
                          {"310104", "徐汇区"},
                          {"310105", "长宁区"},
                          {"310106", "静安区"},
                          {"310107", "普陀区"},
                          {"310115", "浦东新区"}})};
}

} // namespace hc
