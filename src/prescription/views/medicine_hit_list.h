#pragma once

#include "prescription/medicine_item.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace hc {

class MedicineEditor;

// The catalogue hits of the medicine editor, drawn by a delegate so that a long result costs only
// what is on screen.
class MedicineHitModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MedicineHitModel(const MedicineEditor& editor, QObject* parent = nullptr);

    void setHits(const QList<MedicineItem>& hits);
    // Prices or the added marks moved: every row repaints.
    void refresh();
    const MedicineItem& hit(int row) const { return m_hits[row]; }
    bool isAdded(int row) const;
    QString priceText(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const MedicineEditor& m_editor;
    QList<MedicineItem> m_hits;
};

class MedicineHitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect buttonRect(const QRect& row);
    static QRect priceRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list: a click on "添加", Enter or Space on a hit not yet added asks to add it; a double
// click on a price toggles the real price.
class MedicineHitView : public QListView {
    Q_OBJECT
public:
    explicit MedicineHitView(MedicineHitModel& model, QWidget* parent = nullptr);

    // The current hit is drawn highlighted while the list or, through this, the search field
    // that drives it has the focus.
    void setHighlightShown(bool shown);
    bool highlightShown() const { return m_highlightShown; }

Q_SIGNALS:
    void addRequested(int row);
    void priceToggled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void requestAdd(const QModelIndex& index);

    MedicineHitModel& m_model;
    bool m_highlightShown = false;
};

} // namespace hc
