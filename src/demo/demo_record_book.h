#pragma once

#include <QJsonArray>
#include <QJsonObject>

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
};

} // namespace hc::demo
