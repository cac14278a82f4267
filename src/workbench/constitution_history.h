#pragma once

#include "workbench/constitution_records.h"

#include <QCoroTask>
#include <QObject>

namespace hc {

class ConstitutionService;
class Feedback;

// The past assessments of the history dialog: the list, one assessment's detail, deleting.
class ConstitutionHistory : public QObject {
    Q_OBJECT
public:
    ConstitutionHistory(ConstitutionService& service, Feedback& feedback,
                        QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    const QString& error() const { return m_error; }
    const QList<ConstitutionSessionSummary>& items() const { return m_items; }
    qint64 total() const { return m_total; }
    const std::optional<ConstitutionSessionDetail>& detail() const { return m_detail; }

    // Starts over: loading, an empty list and no detail.
    QCoro::Task<> load();
    QCoro::Task<> openDetail(qint64 id);
    void backToList();
    // Asks first.
    QCoro::Task<> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    ConstitutionService& m_service;
    Feedback& m_feedback;
    bool m_loading = false;
    QString m_error;
    QList<ConstitutionSessionSummary> m_items;
    qint64 m_total = 0;
    std::optional<ConstitutionSessionDetail> m_detail;
    int m_generation = 0;
};

} // namespace hc
