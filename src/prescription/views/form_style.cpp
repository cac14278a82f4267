#include "prescription/views/form_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hc {

namespace {

const char* const formSheet = R"(
#rxCard { background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 12px; }
#rxCard:hover { border-color: #9FCDB9; }
#rxCard:focus { border-color: #1F8A65; }
#rxCard[done="true"] { border-color: #BFE0D1; }
#rxCardTitle { font-size: 15px; font-weight: 600; color: #1F2329; }
#rxCardIndex { background: #F2F4F6; color: #5C646E; border-radius: 11px; font-size: 12px; font-weight: 600; }
#rxCardIndex[done="true"] { background: #1F8A65; color: #FFFFFF; }
#rxStatus { border-radius: 4px; padding: 1px 8px; font-size: 12px; background: #FDF4E4; color: #D98B1A; }
#rxStatus[done="true"] { background: #E7F4EE; color: #1F8A65; }
#rxPrimary { font-size: 14px; font-weight: 600; color: #1F2329; }
#rxLine { font-size: 13px; color: #5C646E; }
#rxCaption { font-size: 13px; color: #8F959E; }
#rxEmpty { font-size: 13px; color: #8F959E; }
#rxChip { background: #F3FAF6; color: #1F2329; border: 1px solid #D6ECE2; border-radius: 12px; padding: 2px 10px; font-size: 13px; }
#rxFigure { font-size: 18px; font-weight: 600; color: #1F2329; }
#rxProgressText { font-size: 13px; color: #5C646E; }
#rxProgress { background: #E9ECEF; border: none; border-radius: 3px; }
#rxProgress::chunk { background: #1F8A65; border-radius: 3px; }
#rxAlert { background: #FDF4E4; color: #B5700F; border: 1px solid #F5DDB3; border-radius: 8px; padding: 8px 12px; font-size: 13px; }
#rxPanel { background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 12px; }
#rxFeeCaption { font-size: 12px; color: #8F959E; }
#rxFeeValue { font-size: 16px; font-weight: 600; color: #1F2329; }
#rxPayBar { background: #FFFFFF; border-top: 1px solid #E4E7EB; }
#rxTotalCaption { font-size: 14px; color: #5C646E; }
#rxTotal { font-size: 22px; font-weight: 700; color: #D93F3F; }
#rxHint { font-size: 13px; color: #D98B1A; }
#rxMuted { font-size: 13px; color: #8F959E; }
#rxSubmit { padding: 9px 26px; font-size: 15px; font-weight: 600; }
QPushButton#rxSubmit:disabled { background: #8CC4AF; border-color: #8CC4AF; color: #FFFFFF; }
QPushButton#rxMethod { padding: 6px 16px; }
QPushButton#rxMethod:checked { background: #E7F4EE; border-color: #1F8A65; color: #1F8A65; font-weight: 600; }
QPushButton#rxGender { padding: 6px 22px; }
QPushButton#rxGender:checked { background: #E7F4EE; border-color: #1F8A65; color: #1F8A65; font-weight: 600; }
#rxSheetRow { border-bottom: 1px solid #F0F2F4; }
#rxSheetCaption { font-size: 14px; color: #5C646E; }
#rxSheetValue { font-size: 14px; color: #1F2329; }
#rxSheetTotal { font-size: 20px; font-weight: 700; color: #D93F3F; }
#rxSheetNote { background: #FDF4E4; color: #B5700F; border-radius: 4px; padding: 1px 6px; font-size: 12px; }
#rxSheetAdvice { font-size: 13px; color: #1F2329; }
#rxNote { background: #E7F4EE; color: #1F8A65; border-radius: 8px; padding: 8px 12px; font-size: 13px; }
#rxWarnNote { background: #FDF4E4; color: #B5700F; border-radius: 8px; padding: 8px 12px; font-size: 13px; }
#rxChoice { background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 8px; }
#rxChoice:hover { border-color: #9FCDB9; }
#rxChoice:focus { border-color: #1F8A65; }
#rxChoice[selected="true"] { border-color: #1F8A65; background: #F3FAF6; }
#rxChoice:disabled { background: #F7F8FA; }
#rxDefaultTag { background: #E7F4EE; color: #1F8A65; border-radius: 4px; padding: 1px 8px; font-size: 12px; }
#fieldCaption { color: #5C646E; font-size: 13px; }
#fieldError { font-size: 12px; color: #D93F3F; }
)";

} // namespace

void applyFormStyle(QWidget* root) {
    root->setStyleSheet(QString::fromUtf8(formSheet));
}

FormField captionedField(const QString& caption, bool required, QWidget* field) {
    FormField result;
    result.box = new QWidget;
    auto* column = new QVBoxLayout(result.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* label = new QLabel(required ? QStringLiteral("<span style=\"color:#D93F3F\">*</span> ") +
                                            caption.toHtmlEscaped()
                                      : caption.toHtmlEscaped(),
                             result.box);
    label->setObjectName(QStringLiteral("fieldCaption"));
    label->setTextFormat(Qt::RichText);
    label->setBuddy(field);
    field->setAccessibleName(caption);
    result.error = plainLabel(QString(), QStringLiteral("fieldError"), result.box);
    result.error->hide();
    column->addWidget(label);
    column->addWidget(field);
    column->addWidget(result.error);
    return result;
}

void showFieldError(const FormField& field, const QString& error) {
    field.error->setText(error);
    field.error->setVisible(!error.isEmpty());
}

} // namespace hc
