#pragma once

#include "prescription/recognition_review.h"
#include "ui/base_modal.h"

#include <QCoroTask>

class QLabel;
class QPushButton;

namespace hc {

class Feedback;
class HerbListEditor;

// "识别结果确认": the recognised herbs for the doctor to correct before they are imported. Closing
// after a change of any name or dosage asks first. "确认填充" hands the rows on and leaves the
// dialog open: its owner closes it once the import succeeded.
class RecognitionConfirmDialog : public BaseModal {
    Q_OBJECT
public:
    RecognitionConfirmDialog(Feedback& feedback, QWidget* host);

    void showResult(const QList<RecognizedMedicine>& herbs, double doses);
    // "取消" and the close button: ask first when something changed.
    QCoro::Task<> requestClose();
    void confirmFill();
    // While the confirmed rows are imported, nothing in the dialog acts.
    void setWorking(bool working);
    bool working() const { return m_working; }

    bool changed() const;
    HerbListEditor* list() const { return m_list; }
    QPushButton* fillButton() const { return m_fill; }
    QString summaryText() const;
    QString noticeText() const;

Q_SIGNALS:
    // The rows to import, blank rows left out.
    void filled(const QList<hc::RecognizedMedicine>& herbs);
    void cancelled();

protected:
    bool acceptDismiss() override;
    void fitToHost() override;

private:
    void refreshSummary();

    Feedback& m_feedback;
    ReviewSnapshot m_snapshot;
    double m_doses = 0;
    bool m_asking = false;
    bool m_working = false;
    QLabel* m_summary;
    QLabel* m_notice;
    HerbListEditor* m_list;
    QPushButton* m_cancel;
    QPushButton* m_fill;
};

} // namespace hc
