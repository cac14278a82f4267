#pragma once

#include "clinic/order_detail.h"
#include "clinic/sheet_layout.h"
#include "core/result.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>

class QWidget;

namespace hc {

class Clock;
class RequestLayer;
class ScreenDialogs;

// Hands the prescription sheet to the system's print dialog, its preview, or a PDF file. Every
// way draws the same layout; the signature is loaded before it. Each dialog opens over the
// screen's window without a loop of its own and is kept among the screen's dialogs: when the
// screen goes while the doctor looks at one (navigation, an ended session), the dialog goes with
// it and the call ends without a word. The printer belongs to the screen too, so nothing of it is
// touched once the screen is gone.
class SheetPrinter {
public:
    SheetPrinter(RequestLayer& requests, QString apiHost, const Clock& clock);

    // A failure text when the document could not be made or printed; cancelling is no failure.
    QCoro::Task<Status> print(OrderDetail order, SheetPaper paper, QWidget* screen,
                              ScreenDialogs& dialogs);
    QCoro::Task<Status> preview(OrderDetail order, SheetPaper paper, QWidget* screen,
                                ScreenDialogs& dialogs);
    // True when saved, false when the doctor cancelled (or the screen went).
    QCoro::Task<Result<bool>> exportPdf(OrderDetail order, SheetPaper paper, QWidget* screen,
                                        ScreenDialogs& dialogs);

    // The dialog waiting for the doctor: the print dialog, the preview or the save dialog.
    QDialog* openDialog() const { return m_open.data(); }

private:
    RequestLayer& m_requests;
    QString m_apiHost;
    const Clock& m_clock;
    QPointer<QDialog> m_open;
};

} // namespace hc
