#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace hc {

// "共 23 条记录，第 2/3 页", the previous and next buttons and the page buttons with gaps.
class RecordsPager : public QWidget {
    Q_OBJECT
public:
    explicit RecordsPager(QWidget* parent = nullptr);

    void setPages(qint64 total, int currentPage, int totalPages);
    QString summary() const;
    // The page buttons and gaps as shown: page numbers, "…" for a gap.
    QStringList items() const;
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* pageButton(int page) const;

Q_SIGNALS:
    void pageRequested(int page);
    void previousRequested();
    void nextRequested();

private:
    QLabel* m_summary;
    QPushButton* m_previous;
    QPushButton* m_next;
    QHBoxLayout* m_pages;
};

} // namespace hc
