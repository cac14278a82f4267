#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class QVariantAnimation;

namespace hc {

class RecordsTableModel;

// Draws the record cells: the avatar with name and patient line, the status tag and the two
// actions "查看" and "复诊".
class RecordsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { None, View, FollowUp };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Which action a point of the action cell hits.
    static Action actionAt(const QRect& cell, const QPoint& point);
    void setSpinAngle(int angle) { m_spinAngle = angle; }
    void setHoveredRow(int row) { m_hoveredRow = row; }

private:
    void paintPatient(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
    void paintTag(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
    void paintActions(QPainter* painter, const QRect& cell, const QModelIndex& index) const;

    int m_spinAngle = 0;
    int m_hoveredRow = -1;
};

// The record table: a click on a row opens it, except in the action cell, whose actions are
// their own; Enter opens the current row and Ctrl+C copies its prescription number.
class RecordsTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;

    explicit RecordsTable(RecordsTableModel* model, QWidget* parent = nullptr);

    RecordsTableModel* recordsModel() const { return m_model; }
    // The rectangle of an action in a row, in viewport coordinates.
    QRect actionRect(int row, RecordsDelegate::Action action) const;

Q_SIGNALS:
    void openRequested(qint64 recordId);
    void followUpRequested(qint64 recordId);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateSpinner();
    void hoverRow(int row);

    RecordsTableModel* m_model;
    RecordsDelegate* m_delegate;
    QVariantAnimation* m_spin;
    int m_hoveredRow = -1;
};

} // namespace hc
