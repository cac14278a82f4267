#include "prescription/medicine_item.h"

#include "core/coerce.h"
#include "prescription/record_reading.h"

#include <QHash>
#include <QStringList>

namespace hc {

MedicineItem MedicineItem::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    MedicineItem item;
    item.id = toInt(firstPresent(record, {u"medicine_id", u"herb_id", u"id"}));
    item.name = toText(firstPresent(record, {u"medicine_name", u"herb_name", u"name"}));
    item.description =
        toText(firstPresent(record, {u"medicine_description", u"description", u"effects"}));
    item.price = toNumber(firstPresent(record, {u"price", u"unit_price"}));
    item.unit = toText(record.value(u"unit"), QStringLiteral("g"));
    item.category = toText(firstPresent(record, {u"medicine_category", u"category"}));
    item.dosage = toNumber(firstPresent(record, {u"dosage", u"quantity"}));
    item.pharmacyName = toText(record.value(u"pharmacy_name"));
    item.pharmacyId = toInt(record.value(u"pharmacy_id"));
    const QJsonValue note = record.value(u"note");
    if (note.isString())
        item.note = cleanNote(note.toString());
    return item;
}

QList<MedicineItem> readMedicineItems(const QJsonValue& list) {
    QList<MedicineItem> items;
    for (const QJsonValue& entry : asList(list))
        items.append(MedicineItem::fromJson(entry));
    return items;
}

std::optional<QString> cleanNote(const std::optional<QString>& note) {
    if (!note)
        return std::nullopt;
    const QString trimmed = note->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

namespace {

// Ids and names live in separate key spaces, so a herb named "12" never meets id 12.
std::optional<QString> mergeKey(const MedicineItem& item) {
    if (item.id > 0)
        return QStringLiteral("id:") + QString::number(item.id);
    const QString name = item.name.trimmed();
    if (!name.isEmpty())
        return QStringLiteral("name:") + name;
    return std::nullopt;
}

void keepFirstText(QString& kept, const QString& next) {
    if (kept.isEmpty())
        kept = next;
}

struct Group {
    MedicineItem merged;
    QStringList notes;
};

void addToGroup(Group& group, const MedicineItem& item) {
    group.merged.dosage += item.dosage;
    keepFirstText(group.merged.description, item.description);
    keepFirstText(group.merged.unit, item.unit);
    keepFirstText(group.merged.category, item.category);
    keepFirstText(group.merged.pharmacyName, item.pharmacyName);
    if (group.merged.price <= 0)
        group.merged.price = item.price;
    if (group.merged.pharmacyId <= 0)
        group.merged.pharmacyId = item.pharmacyId;
}

void collectNote(Group& group, const MedicineItem& item) {
    const auto note = cleanNote(item.note);
    if (note && !group.notes.contains(*note))
        group.notes.append(*note);
}

} // namespace

QList<MedicineItem> mergeMedicineItems(const QList<MedicineItem>& items) {
    QList<Group> groups;
    QHash<QString, qsizetype> indexByKey;
    for (const MedicineItem& item : items) {
        const auto key = mergeKey(item);
        const auto found = key ? indexByKey.constFind(*key) : indexByKey.constEnd();
        if (found == indexByKey.constEnd()) {
            if (key)
                indexByKey.insert(*key, groups.size());
            groups.append({item, {}});
            collectNote(groups.last(), item);
            continue;
        }
        addToGroup(groups[*found], item);
        collectNote(groups[*found], item);
    }
    QList<MedicineItem> merged;
    for (Group& group : groups) {
        group.merged.note = group.notes.isEmpty()
                                ? std::nullopt
                                : std::optional<QString>(group.notes.join(QStringLiteral("；")));
        merged.append(group.merged);
    }
    return merged;
}

} // namespace hc
