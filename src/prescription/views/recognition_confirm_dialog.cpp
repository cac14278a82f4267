#include "prescription/views/recognition_confirm_dialog.h"

#include "core/feedback.h"
#include "prescription/views/herb_list_editor.h"
#include "prescription/views/template_style.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {
constexpr double listHeightRatio = 0.46;
}

RecognitionConfirmDialog::RecognitionConfirmDialog(Feedback& feedback, QWidget* host)
    : BaseModal(host), m_feedback(feedback),
      m_summary(plainLabel(QString(), QStringLiteral("summaryLine"))),
      m_notice(plainLabel(QString(), QStringLiteral("summaryNotice"))),
      m_list(new HerbListEditor(HerbListEditor::Options{})),
      m_cancel(new QPushButton(QStringLiteral("取消"))),
      m_fill(new QPushButton(QStringLiteral("确认填充"))) {
    applyTemplateStyle(this);
    setMaskClosable(false);
    setTitle(QStringLiteral("识别结果确认"));
    setSubtitle(QStringLiteral("请对照原方核对药名与每剂用量，可直接修改后再填入"));
    setMaxHeightRatio(0.84);

    auto* summary = new QFrame;
    summary->setObjectName(QStringLiteral("summaryCard"));
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    column->addWidget(m_summary);
    m_notice->setWordWrap(true);
    column->addWidget(m_notice);
    bodyLayout()->addWidget(summary);
    bodyLayout()->addWidget(m_list);

    connect(m_cancel, &QPushButton::clicked, this, [this] { requestClose(); });
    m_fill->setProperty("variant", QStringLiteral("primary"));
    connect(m_fill, &QPushButton::clicked, this, &RecognitionConfirmDialog::confirmFill);
    footerLayout()->addWidget(m_cancel);
    footerLayout()->addWidget(m_fill);
    connect(&m_list->editing(), &HerbListEditing::rowsReset, this,
            &RecognitionConfirmDialog::refreshSummary);
    connect(&m_list->editing(), &HerbListEditing::rowEdited, this,
            &RecognitionConfirmDialog::refreshSummary);
    connect(this, &BaseModal::dismissed, this, &RecognitionConfirmDialog::cancelled);
    setPanelWidth(640);
}

void RecognitionConfirmDialog::showResult(const QList<RecognizedMedicine>& herbs, double doses) {
    setWorking(false);
    m_doses = doses;
    m_snapshot = ReviewSnapshot(herbs);
    m_list->setHerbs(herbs);
    QString notice = QStringLiteral("仅添加药材及每剂用量，不改动患者、剂数和用法");
    if (doses > 0)
        notice += QStringLiteral("（原方共 %1 剂，此入口不修改当前剂数）")
                      .arg(QString::number(doses, 'g', 12));
    notice += QStringLiteral("；制作方式请在开方页手动选择。");
    m_notice->setText(notice);
    refreshSummary();
    open();
    fitToHost();
}

void RecognitionConfirmDialog::fitToHost() {
    if (parentWidget())
        m_list->setMaxListHeight(std::max(160, int(parentWidget()->height() * listHeightRatio)));
    BaseModal::fitToHost();
}

void RecognitionConfirmDialog::refreshSummary() {
    const QList<RecognizedMedicine> herbs = m_list->herbs();
    m_summary->setText(recognitionSummary(herbs, m_doses).join(QStringLiteral(" · ")));
    m_fill->setEnabled(!m_working && !withoutBlankRows(herbs).isEmpty());
}

void RecognitionConfirmDialog::setWorking(bool working) {
    m_working = working;
    m_cancel->setEnabled(!working);
    refreshSummary();
}

bool RecognitionConfirmDialog::changed() const {
    return m_snapshot.differsFrom(m_list->herbs());
}

QString RecognitionConfirmDialog::summaryText() const {
    return m_summary->text();
}

QString RecognitionConfirmDialog::noticeText() const {
    return m_notice->text();
}

bool RecognitionConfirmDialog::acceptDismiss() {
    if (m_working)
        return false;
    if (!changed())
        return true;
    requestClose();
    return false;
}

QCoro::Task<> RecognitionConfirmDialog::requestClose() {
    if (m_asking || m_working || !isOpen())
        co_return;
    if (!changed()) {
        closeModal();
        Q_EMIT cancelled();
        co_return;
    }
    QPointer<RecognitionConfirmDialog> self(this);
    m_asking = true;
    const bool discard = co_await m_feedback.askConfirm(discardReviewConfirmation());
    if (!self)
        co_return;
    m_asking = false;
    if (!discard)
        co_return;
    closeModal();
    Q_EMIT cancelled();
}

void RecognitionConfirmDialog::confirmFill() {
    const QList<RecognizedMedicine> rows = withoutBlankRows(m_list->herbs());
    if (rows.isEmpty() || m_asking || m_working)
        return;
    m_list->dismissUndo();
    Q_EMIT filled(rows);
}

} // namespace hc
