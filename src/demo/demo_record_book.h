#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>

namespace hc::demo {

// Prescriptions created during the run, newest first. The record routes show them above their
// sample records; the prescription routes add to them.
struct DemoRecordBook {
    QJsonArray created;

    void addNewest(const QJsonObject& record) { created.prepend(record); }
    bool containsId(qint64 id) const {
        for (const QJsonValue& record : created)
            if (record[QStringLiteral("id")].toInteger() == id)
                return true;
        return false;
    }
    // A random id from 9000 to 9899 not yet in the book; once that range is crowded, the next id
    // above every one in it, so the choice always ends.
    qint64 freshId() const {
        for (int attempt = 0; attempt < 32; ++attempt) {
            const qint64 id = QRandomGenerator::global()->bounded(9000, 9900);
            if (!containsId(id))
                return id;
        }
        qint64 highest = 9899;
        for (const QJsonValue& record : created)
            highest = std::max(highest, record[QStringLiteral("id")].toInteger());
        return highest + 1;
    }
};

} // namespace hc::demo
