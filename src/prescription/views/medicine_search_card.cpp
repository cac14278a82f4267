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
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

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
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        m_states->currentWidget() == m_hits) {
        m_hits->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace hc
