#include "clinic/views/records_table.h"

#include "clinic/order_status.h"
#include "clinic/views/records_table_model.h"
#include "ui/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace hc {

namespace {

using FollowUpState = RecordsTableModel::FollowUpState;

constexpr int cellPadding = 16;
constexpr int avatarSize = 34;
constexpr int actionGap = 18;

struct TagColours {
    QColor text;
    QColor fill;
};

TagColours coloursOf(TagStyle style) {
    switch (style) {
    case TagStyle::Success:
        return {theme::success, theme::successSoft};
    case TagStyle::Warning:
        return {theme::warning, theme::warningSoft};
    case TagStyle::Danger:
        return {theme::danger, theme::dangerSoft};
    case TagStyle::Info:
        return {theme::info, theme::infoSoft};
    case TagStyle::Primary:
        return {theme::primary, theme::primarySoft};
    case TagStyle::Neutral:
        break;
    }
    return {theme::textSecondary, theme::surfaceMuted};
}

QFont withSize(QFont font, int pixels, bool bold = false) {
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString viewText() {
    return QStringLiteral("查看");
}

QString followUpText(FollowUpState state) {
    return state == FollowUpState::Running ? QStringLiteral("加载中") : QStringLiteral("复诊");
}

// The two link rectangles of an action cell, laid out from its left edge.
std::pair<QRect, QRect> actionRects(const QRect& cell, const QFont& font) {
    const QFontMetrics metrics(font);
    const int height = metrics.height() + 8;
    const int top = cell.center().y() - height / 2;
    const int viewWidth = metrics.horizontalAdvance(viewText()) + 8;
    // Room for the spinner and "加载中", so the links never shift.
    const int followWidth = metrics.horizontalAdvance(QStringLiteral("加载中")) + 8 + 18;
    const QRect view(cell.left() + cellPadding - 4, top, viewWidth, height);
    const QRect follow(view.right() + actionGap, top, followWidth, height);
    return {view, follow};
}

QFont linkFont() {
    return withSize(QApplication::font(), 14);
}

} // namespace

void RecordsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    if (index.row() == m_hoveredRow)
        painter->fillRect(cell, theme::surfaceMuted);
    painter->setPen(theme::border);
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());

    const QRect text = cell.adjusted(cellPadding, 0, -cellPadding, 0);
    const QString display = index.data(Qt::DisplayRole).toString();
    switch (index.column()) {
    case RecordsTableModel::PatientColumn:
        paintPatient(painter, cell, index);
        break;
    case RecordsTableModel::StatusColumn:
        paintTag(painter, cell, index);
        break;
    case RecordsTableModel::ActionColumn:
        paintActions(painter, cell, index);
        break;
    default: {
        const bool amount = index.column() == RecordsTableModel::AmountColumn;
        painter->setFont(withSize(option.font, 14, amount));
        painter->setPen(index.column() == RecordsTableModel::SyndromeColumn ||
                                index.column() == RecordsTableModel::DateColumn
                            ? theme::textSecondary
                            : theme::textPrimary);
        const QString elided =
            painter->fontMetrics().elidedText(display, Qt::ElideRight, text.width());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, elided);
    }
    }
    painter->restore();
}

void RecordsDelegate::paintPatient(QPainter* painter, const QRect& cell,
                                   const QModelIndex& index) const {
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString line = index.data(RecordsTableModel::PatientLineRole).toString();
    const QRect avatar(cell.left() + cellPadding, cell.center().y() - avatarSize / 2, avatarSize,
                       avatarSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme::primarySoft);
    painter->drawEllipse(avatar);
    painter->setPen(theme::primary);
    painter->setFont(withSize(QApplication::font(), 15, true));
    painter->drawText(avatar, Qt::AlignCenter, name.left(1));

    const QRect texts(avatar.right() + 10, cell.top(),
                      cell.right() - avatar.right() - 10 - cellPadding, cell.height());
    const QFont nameFont = withSize(QApplication::font(), 14, true);
    const QFont lineFont = withSize(QApplication::font(), 12);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int lineHeight = line.isEmpty() ? 0 : QFontMetrics(lineFont).height() + 2;
    const int top = texts.center().y() - (nameHeight + lineHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(theme::textPrimary);
    painter->drawText(QRect(texts.left(), top, texts.width(), nameHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(name, Qt::ElideRight, texts.width()));
    if (line.isEmpty())
        return;
    painter->setFont(lineFont);
    painter->setPen(theme::textTertiary);
    painter->drawText(QRect(texts.left(), top + nameHeight + 2, texts.width(), lineHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(line, Qt::ElideRight, texts.width()));
}

void RecordsDelegate::paintTag(QPainter* painter, const QRect& cell,
                               const QModelIndex& index) const {
    const QString label = index.data(Qt::DisplayRole).toString();
    const TagColours colours =
        coloursOf(static_cast<TagStyle>(index.data(RecordsTableModel::TagStyleRole).toInt()));
    const QFont font = withSize(QApplication::font(), 12);
    const QFontMetrics metrics(font);
    const int width = std::min(metrics.horizontalAdvance(label) + 16, cell.width() - cellPadding);
    const QRect tag(cell.left() + cellPadding, cell.center().y() - 11, width, 22);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colours.fill);
    painter->drawRoundedRect(tag, 4, 4);
    painter->setPen(colours.text);
    painter->setFont(font);
    painter->drawText(tag, Qt::AlignCenter,
                      metrics.elidedText(label, Qt::ElideRight, tag.width() - 8));
}

void RecordsDelegate::paintActions(QPainter* painter, const QRect& cell,
                                   const QModelIndex& index) const {
    const auto state =
        static_cast<FollowUpState>(index.data(RecordsTableModel::FollowUpRole).toInt());
    const QFont font = linkFont();
    const auto [view, follow] = actionRects(cell, font);
    painter->setFont(font);
    painter->setPen(theme::primary);
    painter->drawText(view, Qt::AlignCenter, viewText());

    QRect label = follow;
    if (state == FollowUpState::Running) {
        const QRectF arc(follow.left() + 2, follow.center().y() - 6, 12, 12);
        painter->setPen(QPen(theme::primarySoft, 2));
        painter->drawEllipse(arc);
        painter->setPen(QPen(theme::primary, 2, Qt::SolidLine, Qt::RoundCap));
        painter->drawArc(arc, (90 - m_spinAngle) * 16, -100 * 16);
        label.setLeft(follow.left() + 18);
    }
    painter->setPen(state == FollowUpState::Ready ? theme::primary : theme::textTertiary);
    painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter, followUpText(state));
}

QSize RecordsDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    return QStyledItemDelegate::sizeHint(option, index)
        .expandedTo(QSize(0, RecordsTable::rowHeight));
}

RecordsDelegate::Action RecordsDelegate::actionAt(const QRect& cell, const QPoint& point) {
    const auto [view, follow] = actionRects(cell, linkFont());
    if (view.contains(point))
        return Action::View;
    if (follow.contains(point))
        return Action::FollowUp;
    return Action::None;
}

RecordsTable::RecordsTable(RecordsTableModel* model, QWidget* parent)
    : QTableView(parent), m_model(model), m_delegate(new RecordsDelegate(this)),
      m_spin(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("recordsTable"));
    setModel(model);
    setItemDelegate(m_delegate);
    setMouseTracking(true);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("开方记录"));
    verticalHeader()->hide();
    // Fixed row heights: nothing is measured per row, so a long page costs what is on screen.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(80);
    header->setFixedHeight(44);
    const int widths[] = {180, 170, 0, 100, 150, 130, 130};
    for (int column = 0; column < RecordsTableModel::ColumnCount; ++column) {
        if (widths[column] > 0) {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, widths[column]);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }

    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_delegate->setSpinAngle(value.toInt());
        viewport()->update();
    });
    connect(model, &QAbstractItemModel::dataChanged, this, &RecordsTable::updateSpinner);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordsTable::updateSpinner);
}

void RecordsTable::updateSpinner() {
    bool running = false;
    for (int row = 0; row < m_model->rowCount() && !running; ++row)
        running = m_model->index(row, RecordsTableModel::ActionColumn)
                      .data(RecordsTableModel::FollowUpRole)
                      .toInt() == static_cast<int>(FollowUpState::Running);
    if (running && m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    else if (!running)
        m_spin->stop();
}

QRect RecordsTable::actionRect(int row, RecordsDelegate::Action action) const {
    const QRect cell = visualRect(m_model->index(row, RecordsTableModel::ActionColumn));
    const auto [view, follow] = actionRects(cell, linkFont());
    return action == RecordsDelegate::Action::View ? view : follow;
}

void RecordsTable::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const qint64 id = m_model->record(index.row()).id;
    if (index.column() != RecordsTableModel::ActionColumn) {
        Q_EMIT openRequested(id);
        return;
    }
    // The action cell never opens the row itself.
    switch (RecordsDelegate::actionAt(visualRect(index), event->position().toPoint())) {
    case RecordsDelegate::Action::View:
        Q_EMIT openRequested(id);
        break;
    case RecordsDelegate::Action::FollowUp:
        if (index.data(RecordsTableModel::FollowUpRole).toInt() ==
            static_cast<int>(FollowUpState::Ready))
            Q_EMIT followUpRequested(id);
        break;
    case RecordsDelegate::Action::None:
        break;
    }
}

void RecordsTable::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool onLink = index.column() != RecordsTableModel::ActionColumn ||
                        RecordsDelegate::actionAt(visualRect(index), event->position().toPoint()) !=
                            RecordsDelegate::Action::None;
    viewport()->setCursor(index.isValid() && onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    hoverRow(index.isValid() ? index.row() : -1);
}

void RecordsTable::leaveEvent(QEvent* event) {
    QTableView::leaveEvent(event);
    hoverRow(-1);
}

void RecordsTable::hoverRow(int row) {
    if (row == m_hoveredRow)
        return;
    m_hoveredRow = row;
    m_delegate->setHoveredRow(row);
    viewport()->update();
}

void RecordsTable::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                              event->key() == Qt::Key_Space)) {
        Q_EMIT openRequested(m_model->record(current.row()).id);
        return;
    }
    if (current.isValid() && event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(m_model->record(current.row()).prescriptionNo);
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace hc
