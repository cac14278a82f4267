#include "prescription/views/dosage_dialog.h"

#include "core/formats.h"
#include "prescription/medicine_editor.h"
#include "ui/composition_watch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

constexpr int imeProcessKey = 229; // what some input methods report for a composing key

} // namespace

DosageDialog::DosageDialog(MedicineEditor& editor, QWidget* host)
    : BaseModal(host), m_editor(editor), m_field(new QLineEdit), m_unit(new QLabel),
      m_confirm(new QPushButton(QStringLiteral("确定"))),
      m_composition(new CompositionWatch(this)) {
    setTitle(QStringLiteral("设置用量"));
    setPanelWidth(380);
    m_field->setObjectName(QStringLiteral("dosageInput"));
    m_field->setPlaceholderText(QStringLiteral("请输入用量"));
    m_field->setAccessibleName(QStringLiteral("请输入用量"));
    m_field->setMinimumHeight(44);
    QFont big = m_field->font();
    big.setPixelSize(20);
    m_field->setFont(big);
    m_unit->setTextFormat(Qt::PlainText);
    m_composition->watch(m_field);
    m_field->installEventFilter(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_field, 1);
    row->addWidget(m_unit);
    bodyLayout()->addLayout(row);

    auto* cancel = new QPushButton(QStringLiteral("取消"));
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    footerLayout()->addStretch(1);
    footerLayout()->addWidget(cancel);
    footerLayout()->addWidget(m_confirm);
    connect(cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    connect(m_confirm, &QPushButton::clicked, this, &DosageDialog::confirm);
}

void DosageDialog::openFor(quint64 key) {
    const auto index = m_editor.lineIndex(key);
    if (!index)
        return;
    const MedicineItem& item = m_editor.lines()[*index].item;
    m_key = key;
    setSubtitle(item.name);
    m_unit->setText(item.unit);
    m_shown = item.dosage > 0 ? formatDose(item.dosage) : QString();
    m_field->setText(m_shown);
    m_field->selectAll();
    open();
    m_field->setFocus(Qt::OtherFocusReason);
}

void DosageDialog::confirm() {
    if (!isOpen())
        return;
    // The shown text is not written back: the dosage stays the one the line holds.
    if (!m_shown.isEmpty() && m_field->text().trimmed() == m_shown) {
        closeModal();
        return;
    }
    if (m_editor.commitDosageText(m_key, m_field->text()))
        closeModal();
}

bool DosageDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!m_composition->composing() && key->nativeVirtualKey() != imeProcessKey)
                confirm();
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // An empty field moves on unchanged; anything else must be a dosage to be left.
            if (m_field->text().trimmed().isEmpty() ||
                m_editor.commitDosageText(m_key, m_field->text()))
                Q_EMIT moveRequested(m_key, key->key() == Qt::Key_Tab ? 1 : -1);
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            Q_EMIT removeRequested(m_key);
            return true;
        }
    }
    return BaseModal::eventFilter(watched, event);
}

} // namespace hc
