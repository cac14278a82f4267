#pragma once

#include "clinic/order_detail.h"
#include "clinic/sheet_layout.h"
#include "core/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace hc {

class Clock;
class RequestLayer;

// Hands the prescription sheet to the system's print dialog, its preview, or a PDF file. Every
// way draws the same layout; the signature is loaded before it.
class SheetPrinter {
public:
    // Where to save the PDF; empty when the doctor cancelled.
    using PathAsker = std::function<QString(QWidget* parent, const QString& suggestedName)>;

    SheetPrinter(RequestLayer& requests, QString apiHost, const Clock& clock);

    void setPathAsker(PathAsker asker) { m_askPath = std::move(asker); }

    // A failure text when the document could not be made or printed; cancelling is no failure.
    QCoro::Task<Status> print(OrderDetail order, SheetPaper paper, QWidget* parent);
    QCoro::Task<Status> preview(OrderDetail order, SheetPaper paper, QWidget* parent);
    // True when saved, false when the doctor cancelled.
    QCoro::Task<Result<bool>> exportPdf(OrderDetail order, SheetPaper paper, QWidget* parent);

private:
    RequestLayer& m_requests;
    QString m_apiHost;
    const Clock& m_clock;
    PathAsker m_askPath;
};

} // namespace hc
