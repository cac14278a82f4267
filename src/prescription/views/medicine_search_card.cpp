#include "prescription/views/medicine_search_card.h"

#include "prescription/medicine_editor.h"
#include "prescription/views/medicine_hit_list.h"
#include "prescription/views/template_style.h"
#include "ui/search_field.h"
#include "ui/spinner.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

constexpr int imeProcessKey = 229; // what some input methods report for a composing key

} // namespace

MedicineSearchCard::MedicineSearchCard(MedicineEditor& editor, QWidget* parent)
    : QFrame(parent), m_editor(editor),
      m_field(new SearchField(QStringLiteral("输入药材名称搜索..."), this)),
      m_states(new QStackedWidget(this)),
      m_idle(makeEmptyState(QStringLiteral("search"), QStringLiteral("输入药材名称开始搜索"),
                            QStringLiteral("支持拼音、汉字搜索"))),
      m_searching(new QWidget), m_message(plainLabel(QString(), QStringLiteral("emptyTitle"))),
      m_model(new MedicineHitModel(editor, this)), m_hits(new MedicineHitView(*m_model)) {
    setObjectName(QStringLiteral("tplSection"));
    m_field->setObjectName(QStringLiteral("medicineSearch"));
    m_field->setMinimumHeight(44);
    // Window-wide while the editor is shown: from the herb list back to the search.
    auto* focusSearch = new QShortcut(QKeySequence::Find, this, [this] {
        m_field->setFocus(Qt::ShortcutFocusReason);
        m_field->selectAll();
    });
    m_field->setToolTip(QStringLiteral("搜索药材（%1）")
                            .arg(focusSearch->key().toString(QKeySequence::NativeText)));
    m_field->addAction(svgIcon(QStringLiteral("search"), theme::textTertiary),
                       QLineEdit::LeadingPosition);
    m_field->installEventFilter(this);

    auto* spinRow = new QVBoxLayout(m_searching);
    spinRow->addStretch(1);
    spinRow->addWidget(new Spinner(28), 0, Qt::AlignHCenter);
    auto* searchingText = plainLabel(QStringLiteral("搜索中..."), QStringLiteral("emptyHint"));
    spinRow->addWidget(searchingText, 0, Qt::AlignHCenter);
    spinRow->addStretch(2);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);

    m_states->addWidget(m_idle);
    m_states->addWidget(m_searching);
    m_states->addWidget(m_message);
    m_states->addWidget(m_hits);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(12);
    column->addWidget(m_field);
    column->addWidget(m_states, 1);

    connect(m_field, &SearchField::typed, &editor, &MedicineEditor::typeKeyword);
    connect(m_field, &SearchField::submitted, &editor, &MedicineEditor::submitKeyword);
    connect(m_hits, &MedicineHitView::addRequested, this,
            [this](int row) { m_editor.addHit(m_model->hit(row)); });
    connect(m_hits, &MedicineHitView::priceToggled, &editor, &MedicineEditor::toggleRealPrice);
    connect(&editor, &MedicineEditor::searchChanged, this, &MedicineSearchCard::render);
    connect(&editor, &MedicineEditor::linesChanged, m_model, &MedicineHitModel::refresh);
    connect(&editor, &MedicineEditor::stateChanged, m_model, &MedicineHitModel::refresh);
    render();
}

void MedicineSearchCard::render() {
    // A switch empties the keyword: the field follows without typing anew.
    if (m_editor.keyword().isEmpty() && !m_field->typedText().isEmpty())
        m_field->clearQuietly();
    if (m_editor.searching() || m_editor.awaitingSearch()) {
        m_states->setCurrentWidget(m_searching);
    } else if (!m_editor.searchError().isEmpty()) {
        m_message->setText(m_editor.searchError());
        m_states->setCurrentWidget(m_message);
    } else if (m_editor.keyword().trimmed().isEmpty()) {
        m_states->setCurrentWidget(m_idle);
    } else if (m_editor.results().isEmpty()) {
        m_message->setText(QStringLiteral("未找到「%1」相关药材").arg(m_editor.keyword()));
        m_states->setCurrentWidget(m_message);
    } else {
        m_states->setCurrentWidget(m_hits);
    }
    m_model->setHits(m_editor.results());
    if (m_model->rowCount() > 0)
        m_hits->setCurrentIndex(m_model->index(0));
}

bool MedicineSearchCard::hitsShown() const {
    return m_states->currentWidget() == m_hits && m_model->rowCount() > 0;
}

int MedicineSearchCard::highlightedRow() const {
    return hitsShown() ? m_hits->currentIndex().row() : -1;
}

void MedicineSearchCard::moveHighlight(int step) {
    const int row = std::clamp(m_hits->currentIndex().row() + step, 0, m_model->rowCount() - 1);
    m_hits->setCurrentIndex(m_model->index(row));
    m_hits->scrollTo(m_model->index(row));
}

void MedicineSearchCard::takeHighlighted() {
    const MedicineItem hit = m_model->hit(m_hits->currentIndex().row());
    if (!m_editor.isAdded(hit.id))
        m_editor.addHit(hit);
    for (const MedicineEditor::Line& line : m_editor.lines())
        if (line.item.id == hit.id) {
            Q_EMIT dosageWanted(line.key);
            return;
        }
}

void MedicineSearchCard::readyForNext() {
    if (!m_field->typedText().isEmpty())
        m_field->clear(); // reported as typed: the search empties with it
    m_field->setFocus(Qt::OtherFocusReason);
}

QString MedicineSearchCard::stateText() const {
    if (m_states->currentWidget() == m_hits) {
        QStringList names;
        for (int row = 0; row < m_model->rowCount(); ++row)
            names.append(m_model->hit(row).name);
        return names.join(u' ');
    }
    if (m_states->currentWidget() == m_searching)
        return QStringLiteral("搜索中...");
    if (m_states->currentWidget() == m_idle)
        return QStringLiteral("输入药材名称开始搜索");
    return m_message->text();
}

bool MedicineSearchCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_hits->setHighlightShown(event->type() == QEvent::FocusIn);
    if (watched != m_field || event->type() != QEvent::KeyPress || !hitsShown())
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        moveHighlight(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The hits must answer what the field says: an Enter typed ahead of the search searches.
        if (m_field->composing() || key->nativeVirtualKey() == imeProcessKey ||
            m_field->typedText().trimmed() != m_editor.keyword().trimmed())
            break;
        takeHighlighted();
        return true;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace hc
