#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace hc {

class CompositionWatch;
class RecordFollowUp;
class RecordsPager;
class RefreshButton;
class StatePage;
class RecordsStatisticsStrip;
class RecordsStore;
class RecordsTable;
class RecordsTableModel;
class SkeletonRows;
class ViewRegistry;
struct ViewContext;

// "开方记录": the doctor's orders page by page, with search, a status filter, statistics and the
// follow-up visit from a row. Kept alive; the store keeps its page and filters meanwhile.
class RecordsView : public QWidget {
    Q_OBJECT
public:
    explicit RecordsView(const ViewContext& context, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QComboBox* statusSelector() const { return m_status; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* clearButton() const { return m_clearButton; }
    RefreshButton* refreshButton() const { return m_refresh; }
    QLabel* resultBar() const { return m_resultText; }
    QPushButton* resultClearButton() const { return m_resultClear; }
    RecordsTable* table() const { return m_table; }
    RecordsPager* pager() const { return m_pager; }
    RecordsStatisticsStrip* statistics() const { return m_statistics; }
    StatePage* errorPage() const { return m_error; }
    StatePage* emptyPage() const { return m_empty; }
    QStackedWidget* body() const { return m_body; }

    void search();
    void clear();
    void refresh();
    void openRecord(qint64 recordId);
    void startFollowUp(qint64 recordId);

private:
    QWidget* buildFilterCard();
    void render();
    void resetFilterFields();
    void revisit();
    bool searchAskedFor();

    const ViewContext& m_context;
    RecordsStore& m_store;
    RecordFollowUp* m_followUp;
    RefreshButton* m_refresh;
    RecordsStatisticsStrip* m_statistics;
    QLineEdit* m_search = nullptr;
    CompositionWatch* m_composition;
    QComboBox* m_status = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QWidget* m_resultRow = nullptr;
    QLabel* m_resultText = nullptr;
    QPushButton* m_resultClear = nullptr;
    QStackedWidget* m_body = nullptr;
    SkeletonRows* m_loading = nullptr;
    StatePage* m_error = nullptr;
    StatePage* m_empty = nullptr;
    RecordsTableModel* m_model;
    RecordsTable* m_table = nullptr;
    RecordsPager* m_pager = nullptr;
};

// Puts the screen under its route name.
void registerRecordsViews(ViewRegistry& registry);

} // namespace hc
