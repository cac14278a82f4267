#pragma once

#include "clinic/sheet_layout.h"
#include "ui/base_modal.h"

class QLabel;
class QPushButton;

namespace hc {

class ChoiceCard;

// "选择打印纸张": A4 or A5 for the prescription sheet, then print, preview or save as PDF.
class PaperDialog : public BaseModal {
    Q_OBJECT
public:
    enum class Action { Print, Preview, ExportPdf };

    explicit PaperDialog(QWidget* host);

    void ask(const QString& number, const QString& patient, SheetPaper paper);
    SheetPaper paper() const { return m_paper; }
    ChoiceCard* choice(SheetPaper paper) const;
    QPushButton* printButton() const { return m_print; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void chosen(hc::PaperDialog::Action action, hc::SheetPaper paper);

private:
    void select(SheetPaper paper);
    void choose(Action action);

    QLabel* m_number;
    QLabel* m_patient;
    ChoiceCard* m_a4;
    ChoiceCard* m_a5;
    QPushButton* m_cancel;
    QPushButton* m_preview;
    QPushButton* m_export;
    QPushButton* m_print;
    SheetPaper m_paper = SheetPaper::A4;
};

} // namespace hc
