#include "clinic/views/sheet_printer.h"

#include "clinic/prescription_sheet.h"
#include "clinic/sheet_document.h"
#include "core/clock.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace hc {

namespace {

const QString cannotCreate = QStringLiteral("无法创建打印文档");

QString askPdfPath(QWidget* parent, const QString& suggestedName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出 PDF"),
                                        QDir(folder).filePath(suggestedName),
                                        QStringLiteral("PDF 文件 (*.pdf)"));
}

void setUpPrinter(QPrinter& printer, const SheetLayout& layout, const QString& title) {
    printer.setPageLayout(sheetPageLayout(layout.profile()));
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("禾川云方 医生工作站"));
}

} // namespace

SheetPrinter::SheetPrinter(RequestLayer& requests, QString apiHost, const Clock& clock)
    : m_requests(requests), m_apiHost(std::move(apiHost)), m_clock(clock), m_askPath(askPdfPath) {}

QCoro::Task<Status> SheetPrinter::print(OrderDetail order, SheetPaper paper, QWidget* parent) {
    QPointer<QWidget> owner(parent);
    const QString title = sheetDocumentTitle(order);
    const std::shared_ptr<SheetLayout> layout =
        co_await prepareSheet(m_requests, m_apiHost, order, paper, m_clock.now().date());
    if (!owner)
        co_return okStatus();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, *layout, title);
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("打印处方"));
    if (dialog.exec() != QDialog::Accepted)
        co_return okStatus();
    if (!paintSheet(printer, *layout))
        co_return Status::fail(cannotCreate);
    co_return okStatus();
}

QCoro::Task<Status> SheetPrinter::preview(OrderDetail order, SheetPaper paper, QWidget* parent) {
    QPointer<QWidget> owner(parent);
    const QString title = sheetDocumentTitle(order);
    const std::shared_ptr<SheetLayout> layout =
        co_await prepareSheet(m_requests, m_apiHost, order, paper, m_clock.now().date());
    if (!owner)
        co_return okStatus();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, *layout, title);
    QPrintPreviewDialog dialog(&printer, owner);
    dialog.setWindowTitle(title);
    bool painted = true;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&layout, &painted](QPrinter* target) {
                         painted = paintSheet(*target, *layout) && painted;
                     });
    dialog.resize(900, 1000);
    dialog.exec();
    if (!painted)
        co_return Status::fail(cannotCreate);
    co_return okStatus();
}

QCoro::Task<Result<bool>> SheetPrinter::exportPdf(OrderDetail order, SheetPaper paper,
                                                  QWidget* parent) {
    const QString title = sheetDocumentTitle(order);
    QString path = m_askPath(parent, title + QStringLiteral(".pdf"));
    if (path.isEmpty())
        co_return Result<bool>::ok(false);
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const std::shared_ptr<SheetLayout> layout =
        co_await prepareSheet(m_requests, m_apiHost, order, paper, m_clock.now().date());
    if (!writeSheetPdf(path, *layout, title))
        co_return Result<bool>::fail(cannotCreate);
    co_return Result<bool>::ok(true);
}

} // namespace hc
