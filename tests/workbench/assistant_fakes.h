/*
 * Test doubles for the workbench assistant. ScriptedModel overrides AssistantModel::complete to
 * log each call and return answers from a queue, optionally held back until a gate notifier fires.
 * FakeCatalogue overrides HerbCatalogue::searchExact with an in-memory map of herbs by name and
 * records every key searched. Tests fill answers or herbs first, then read calls or searched
 * afterwards.
 */
#pragma once

#include "core/async.h"
#include "prescription/herb_matcher.h"
#include "workbench/assistant_model.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQueue>

#include <memory>

namespace hc::test {

// A language model that answers from a script and remembers what it was asked. With a gate, an
// answer waits until the gate fires.
class ScriptedModel : public AssistantModel {
public:
    using AssistantModel::AssistantModel;

    struct Call {
        QList<ModelMessage> messages;
        double temperature = 0;
        bool wantJson = false;
    };

    QQueue<Result<QString>> answers;
    QList<Call> calls;
    std::shared_ptr<Notifier> gate;

    QCoro::Task<Result<QString>> complete(QList<ModelMessage> messages, double temperature,
                                          bool wantJson) override {
        calls.append({messages, temperature, wantJson});
        // The local shared_ptr keeps the notifier alive for the whole wait, even if the test
        // resets gate meanwhile.
        std::shared_ptr<Notifier> waitFor = gate;
        if (waitFor)
            co_await nextEmission(waitFor.get(), &Notifier::fired);
        // The call is logged before the wait. An empty queue yields a "no answer" failure, not an
        // exception.
        co_return answers.isEmpty() ? Result<QString>::fail(QStringLiteral("no answer"))
                                    : answers.dequeue();
    }

    // Serialises the object as compact JSON text and queues it as a successful answer.
    void answerJson(const QJsonObject& json) {
        answers.enqueue(Result<QString>::ok(
            QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))));
    }
};

// A pharmacy catalogue of a few herbs in grams, by name key.
class FakeCatalogue : public HerbCatalogue {
public:
    QHash<QString, MedicineItem> herbs;
    QStringList searched;
    bool failing = false;

    // Herbs are keyed by name, so adding a name again replaces the earlier item; the unit defaults
    // to "g".
    void add(qint64 id, const QString& name, double price,
             const QString& unit = QStringLiteral("g")) {
        MedicineItem item;
        item.id = id;
        item.name = name;
        item.price = price;
        item.unit = unit;
        herbs.insert(name, item);
    }

    // The second argument is ignored. Every key is recorded, even when failing returns a timeout,
    // and an exact name match gives at most one hit.
    QCoro::Task<Outcome<QList<MedicineItem>>> searchExact(QString key, qint64) override {
        searched.append(key);
        if (failing)
            co_return Outcome<QList<MedicineItem>>::fail(Failure::timeout());
        QList<MedicineItem> hits;
        if (herbs.contains(key))
            hits.append(herbs.value(key));
        co_return Outcome<QList<MedicineItem>>::ok(hits);
    }
};

} // namespace hc::test
