#pragma once

#include <QStackedWidget>

class QLabel;
class QVBoxLayout;

namespace hc {

// A list area that is loading, empty or filled, a page each: a spinner, one centred line, or the
// column the screen fills with its rows (parented to list()).
class ListStates : public QStackedWidget {
    Q_OBJECT
public:
    ListStates(const QString& emptyText, int rowSpacing, QWidget* parent = nullptr);

    QWidget* list() const { return m_list; }
    QVBoxLayout* column() const { return m_column; }
    QLabel* emptyLine() const { return m_empty; }

    void showLoading();
    void showEmpty();
    void showList();

private:
    QWidget* m_loading;
    QLabel* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_column;
};

// A spinner centred in a row with room above and below: the loading page of an area.
QWidget* centredSpinner(QWidget* parent);

} // namespace hc
