#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class PatientList;
class PatientRow;
class StatePage;
class SearchField;
class SkeletonRows;
class StatTiles;
class ViewRegistry;
struct PatientListItem;
struct ViewContext;

// "患者管理": the doctor's patients with search, a time filter and statistics, loaded page by
// page as the list is scrolled. Kept alive: back from a patient the list is as it was left;
// reached from elsewhere it starts over.
class PatientsView : public QWidget {
    Q_OBJECT
public:
    explicit PatientsView(const ViewContext& context, int searchDelayMs = 500,
                          QWidget* parent = nullptr);

    PatientList& list() const { return *m_list; }
    SearchField* searchField() const { return m_search; }
    QPushButton* filterChip(const QString& key) const;
    StatTiles* statistics() const { return m_statistics; }
    QStackedWidget* body() const { return m_body; }
    QScrollArea* rowsArea() const { return m_rowsArea; }
    QList<PatientRow*> rows() const { return m_rows; }
    QWidget* moreSpinner() const { return m_more; }
    StatePage* errorPage() const { return m_error; }
    StatePage* emptyPage() const { return m_empty; }
    SkeletonRows* loadingPage() const { return m_loading; }
    int savedScrollTop() const { return m_savedScrollTop; }

    void openPatient(const PatientListItem& item);

private:
    QWidget* buildToolbar();
    QWidget* buildRowsArea();
    void render();
    void syncRows();
    void onScrolled(int offset);
    void checkPaging();
    void restoreScroll();
    void revisit();

    const ViewContext& m_context;
    PatientList* m_list;
    StatTiles* m_statistics;
    SearchField* m_search = nullptr;
    QButtonGroup* m_chips = nullptr;
    QStackedWidget* m_body = nullptr;
    SkeletonRows* m_loading = nullptr;
    StatePage* m_error = nullptr;
    StatePage* m_empty = nullptr;
    QWidget* m_table = nullptr;
    QScrollArea* m_rowsArea = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QWidget* m_more = nullptr;
    QList<PatientRow*> m_rows;
    int m_shownResets = -1;
    int m_savedScrollTop = 0;
};

// Puts the patient list and the patient detail under their route names.
void registerPatientViews(ViewRegistry& registry);

} // namespace hc
