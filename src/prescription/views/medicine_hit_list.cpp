#include "prescription/views/medicine_hit_list.h"

#include "core/formats.h"
#include "prescription/medicine_editor.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace hc {

MedicineHitModel::MedicineHitModel(const MedicineEditor& editor, QObject* parent)
    : QAbstractListModel(parent), m_editor(editor) {}

void MedicineHitModel::setHits(const QList<MedicineItem>& hits) {
    beginResetModel();
    m_hits = hits;
    endResetModel();
}

void MedicineHitModel::refresh() {
    if (!m_hits.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_hits.size()) - 1));
}

bool MedicineHitModel::isAdded(int row) const {
    return m_editor.isAdded(m_hits[row].id);
}

QString MedicineHitModel::priceText(int row) const {
    const MedicineItem& item = m_hits[row];
    return hc::priceText(m_editor.shownPrice(item), item.unit);
}

int MedicineHitModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant MedicineHitModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const int row = index.row();
    if (role == Qt::DisplayRole)
        return m_hits[row].name;
    if (role == Qt::AccessibleTextRole)
        return QStringLiteral("%1 %2 %3")
            .arg(m_hits[row].name, priceText(row),
                 isAdded(row) ? QStringLiteral("已添加") : QStringLiteral("添加"));
    return {};
}

QRect MedicineHitDelegate::buttonRect(const QRect& row) {
    return QRect(row.right() - 16 - 64, row.center().y() - 14, 64, 28);
}

QRect MedicineHitDelegate::priceRect(const QRect& row) {
    const QRect button = buttonRect(row);
    return QRect(button.left() - 12 - 104, row.top(), 104, row.height());
}

void MedicineHitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const auto* model = static_cast<const MedicineHitModel*>(index.model());
    const int row = index.row();
    const MedicineItem& hit = model->hit(row);
    const bool added = model->isAdded(row);
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const auto* view = qobject_cast<const MedicineHitView*>(option.widget);
    const bool current = (option.state & QStyle::State_HasFocus) ||
                         (view && view->highlightShown() && view->currentIndex() == index);
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (current || hovered)
        painter->fillRect(rect, current ? theme::primarySoft : theme::surfaceMuted);
    painter->setPen(QColor(0xEE, 0xF0, 0xF2));
    painter->drawLine(rect.left() + 16, rect.bottom(), rect.right() - 16, rect.bottom());

    const QRect price = priceRect(rect);
    const int textLeft = rect.left() + 16;
    const int textWidth = price.left() - 12 - textLeft;

    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    const QString name = nameMetrics.elidedText(hit.name, Qt::ElideRight, textWidth);
    painter->setFont(nameFont);
    painter->setPen(theme::textPrimary);
    // Without a description the name sits in the middle of the row.
    const bool described = !hit.description.trimmed().isEmpty();
    const QRect nameRect(textLeft, described ? rect.top() + 10 : rect.center().y() - 11,
                         nameMetrics.horizontalAdvance(name), 22);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);

    QFont smallFont = option.font;
    smallFont.setPixelSize(12);
    const QFontMetrics smallMetrics(smallFont);
    painter->setFont(smallFont);
    if (!hit.category.trimmed().isEmpty() && nameRect.right() + 80 < price.left()) {
        const QString tag = smallMetrics.elidedText(hit.category, Qt::ElideRight, 96);
        QRect tagRect(nameRect.right() + 8, nameRect.center().y() - 9,
                      smallMetrics.horizontalAdvance(tag) + 12, 18);
        QPainterPath path;
        path.addRoundedRect(tagRect, 4, 4);
        painter->fillPath(path, theme::primarySoft);
        painter->setPen(theme::primary);
        painter->drawText(tagRect, Qt::AlignCenter, tag);
    }
    painter->setPen(theme::textTertiary);
    if (described)
        painter->drawText(QRect(textLeft, rect.top() + 34, textWidth, 20),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(hit.description, Qt::ElideRight, textWidth));

    QFont priceFont = option.font;
    priceFont.setPixelSize(13);
    painter->setFont(priceFont);
    painter->setPen(theme::danger);
    painter->drawText(price, Qt::AlignRight | Qt::AlignVCenter, model->priceText(row));

    const QRect button = buttonRect(rect);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (added) {
        painter->fillPath(pill, theme::surfaceMuted);
        painter->setPen(theme::textTertiary);
    } else {
        painter->fillPath(pill, theme::primary);
        painter->setPen(Qt::white);
    }
    painter->setFont(priceFont);
    painter->drawText(button, Qt::AlignCenter,
                      added ? QStringLiteral("已添加") : QStringLiteral("添加"));
    painter->restore();
}

QSize MedicineHitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

MedicineHitView::MedicineHitView(MedicineHitModel& model, QWidget* parent)
    : QListView(parent), m_model(model) {
    setObjectName(QStringLiteral("medicineHits"));
    setModel(&model);
    setItemDelegate(new MedicineHitDelegate(this));
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    setAccessibleName(QStringLiteral("搜索结果"));
}

void MedicineHitView::setHighlightShown(bool shown) {
    if (std::exchange(m_highlightShown, shown) != shown)
        viewport()->update();
}

void MedicineHitView::requestAdd(const QModelIndex& index) {
    if (index.isValid() && !m_model.isAdded(index.row()))
        Q_EMIT addRequested(index.row());
}

void MedicineHitView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        requestAdd(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void MedicineHitView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() &&
        MedicineHitDelegate::buttonRect(visualRect(index)).contains(event->position().toPoint()))
        requestAdd(index);
}

void MedicineHitView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() &&
        MedicineHitDelegate::priceRect(visualRect(index)).contains(event->position().toPoint())) {
        Q_EMIT priceToggled();
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

} // namespace hc
