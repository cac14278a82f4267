#pragma once

#include "core/result.h"
#include "prescription/template_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

namespace hc {

class DraftStore;
class TemplateService;

// The list behind the template picker: its own pages of system or personal templates, narrowed
// by department and keyword. Every change of tab, department or keyword starts a fresh first
// page; a page that arrives for an older choice is dropped.
class TemplatePickerModel : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    static constexpr int keywordDelayMs = 300;

    explicit TemplatePickerModel(TemplateService& service, QObject* parent = nullptr);

    // A fresh start: system tab, no department, no keyword; departments and page 1 load.
    void open();
    void setSystemTab(bool system);
    void setCategory(std::optional<qint64> categoryId);
    // Typed text: applied after keywordDelayMs if it is still the text then.
    void typeKeyword(const QString& text);
    // Enter or clearing: applied at once.
    void applyKeyword(const QString& text);
    void retry();
    // The next page, when more exist, nothing is loading and the last next page did not fail.
    void loadMore();
    // The doctor asks again for the next page that failed.
    void retryMore();

    bool systemTab() const { return m_system; }
    std::optional<qint64> category() const { return m_category; }
    QString keyword() const { return m_keyword; }
    const QList<TemplateCategory>& categories() const { return m_categories; }
    const QList<PrescriptionTemplate>& items() const { return m_items; }
    qint64 total() const { return m_total; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_items.size() < m_total; }
    const std::optional<QString>& failure() const { return m_failure; }
    // Why the last next page failed; none once a page arrives or the list starts afresh.
    const std::optional<QString>& moreFailure() const { return m_moreFailure; }
    QString emptyText() const;

    // The template to apply: its detail, or the entry itself when the detail cannot be read.
    QCoro::Task<PrescriptionTemplate> chosenTemplate(PrescriptionTemplate entry);

    void setKeywordDelayMs(int ms) { m_keywordTimer.setInterval(ms); }

Q_SIGNALS:
    void changed();

private:
    TemplateFilter filter(int page) const;
    QCoro::Task<> loadFirst();
    QCoro::Task<> loadNext();
    QCoro::Task<> loadCategories();

    TemplateService& m_service;
    bool m_system = true;
    std::optional<qint64> m_category;
    QString m_keyword;
    QString m_typed;
    QList<TemplateCategory> m_categories;
    QList<PrescriptionTemplate> m_items;
    qint64 m_total = 0;
    int m_page = 0;
    bool m_loading = false;
    bool m_loadingMore = false;
    std::optional<QString> m_failure;
    std::optional<QString> m_moreFailure;
    quint64 m_generation = 0;
    quint64 m_categoryGeneration = 0;
    QTimer m_keywordTimer;
};

// Puts a prescription template into the draft: the draft's pharmacies and dosage forms are loaded
// first when they are not, then the template's herbs are matched at the selected pharmacy.
QCoro::Task<Status> applyTemplateToDraft(DraftStore& draft, PrescriptionTemplate tpl);

} // namespace hc
