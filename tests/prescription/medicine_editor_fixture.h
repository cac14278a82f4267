#pragma once

#include "draft_fixture.h"
#include "prescription/medicine_editor.h"
#include "prescription/prescription_service.h"

#include <QUrl>
#include <QUrlQuery>

#include <functional>

// A draft on scripted replies whose catalogue answers every search: each pharmacy holds the same
// herbs under its own ids (pharmacy × 100 + position), at 0.5 per gram.
namespace hc::test {

inline const QStringList catalogueNames{
    QStringLiteral("当归"), QStringLiteral("黄芪"), QStringLiteral("党参"), QStringLiteral("白术"),
    QStringLiteral("茯苓"), QStringLiteral("甘草"), QStringLiteral("川芎")};

inline qint64 catalogueId(qint64 pharmacyId, const QString& name) {
    return pharmacyId * 100 + catalogueNames.indexOf(name);
}

struct MedicineEditorFixture : DraftFixture {
    std::shared_ptr<Notifier> exactGate; // when set, exact searches wait for it
    QList<std::function<void()>> deferred;
    QList<int> delays;

    MedicineEditorFixture() {
        priceEverything();
        transport().setFallback([this](const HttpRequest& request) {
            if (FakeTransport::pathOf(request.url) != searchPath)
                return FakeTransport::json(QJsonObject(), 404);
            const QUrlQuery query(QUrl(request.url).query());
            const QString keyword = query.queryItemValue(QStringLiteral("keyword"));
            const qint64 pharmacy =
                query.queryItemValue(QStringLiteral("pharmacy_id")).toLongLong();
            const bool exact = query.queryItemValue(QStringLiteral("exact_name")) == u"true";
            QJsonArray hits;
            for (const QString& name : catalogueNames)
                if (exact ? name == keyword : name.contains(keyword))
                    hits.append(QJsonObject{{QStringLiteral("id"), catalogueId(pharmacy, name)},
                                            {QStringLiteral("name"), name},
                                            {QStringLiteral("unit"), QStringLiteral("g")},
                                            {QStringLiteral("price"), 0.5},
                                            {QStringLiteral("category"), QStringLiteral("补虚药")},
                                            {QStringLiteral("pharmacy_id"), pharmacy}});
            FakeTransport::Reply reply =
                FakeTransport::envelope(QJsonObject{{QStringLiteral("list"), hits}});
            if (exact && exactGate)
                reply.gate = exactGate;
            return reply;
        });
        initialize();
    }

    // Searches made so far (exact ones of the matching included).
    int searches() { return ctx.transport().count("GET", searchPath); }
    // The editor's pause is run by hand: fireDeferred() ends every pause begun so far.
    void holdPauses(MedicineEditor& editor) {
        editor.setDeferral([this](int ms, QObject*, std::function<void()> fire) {
            delays.append(ms);
            deferred.append(std::move(fire));
        });
    }
    void fireDeferred() {
        const auto pending = std::exchange(deferred, {});
        for (const auto& fire : pending)
            fire();
        drain();
    }
    MedicineItem line(const QString& name, double dosage, qint64 pharmacyId = 1) {
        MedicineItem item = herb(catalogueId(pharmacyId, name), name, dosage);
        item.price = 0.5;
        return item;
    }
};

} // namespace hc::test
