#include "clinic/views/sheet_printer.h"

#include "clinic/prescription_sheet.h"
#include "clinic/sheet_document.h"
#include "core/async.h"
#include "core/clock.h"
#include "ui/screen_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <memory>
#include <optional>

namespace hc {

namespace {

const QString cannotCreate = QStringLiteral("无法创建打印文档");

void setUpPrinter(QPrinter& printer, const SheetLayout& layout, const QString& title) {
    printer.setPageLayout(sheetPageLayout(layout.profile()));
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("禾川云方 医生工作站"));
}

// Opens the dialog without a loop of its own and waits for the doctor: the dialog's result, or
// nothing when the dialog was deleted first (its screen went). Where the platform runs its own
// dialog inside open() and finishes it there, the answer is caught as well.
QCoro::Task<std::optional<int>> answerOf(QDialog* dialog) {
    const QPointer<QDialog> watched(dialog);
    auto answer = std::make_shared<std::optional<int>>();
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer](int result) { *answer = result; });
    dialog->open();
    if (!*answer && watched)
        co_await nextEmission(dialog, &QDialog::finished);
    co_return *answer;
}

} // namespace

SheetPrinter::SheetPrinter(RequestLayer& requests, QString apiHost, const Clock& clock)
    : m_requests(requests), m_apiHost(std::move(apiHost)), m_clock(clock) {}

QCoro::Task<Status> SheetPrinter::print(OrderDetail order, SheetPaper paper, QWidget* screen,
                                        ScreenDialogs& dialogs) {
    const QPointer<QWidget> owner(screen);
    const QString title = sheetDocumentTitle(order);
    const std::shared_ptr<SheetLayout> layout =
        co_await prepareSheet(m_requests, m_apiHost, order, paper, m_clock.now().date());
    if (!owner)
        co_return okStatus();
    // Declared before the dialog, which points at it until it is deleted.
    const auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setUpPrinter(*printer, *layout, title);
    const QPointer<QDialog> dialog = dialogs.keep(new QPrintDialog(printer.get(), owner->window()));
    dialog->setWindowTitle(QStringLiteral("打印处方"));
    m_open = dialog;
    const std::optional<int> answer = co_await answerOf(dialog);
    if (!owner)
        co_return okStatus(); // the dialog went with the screen, and so did this printer
    delete dialog.data();
    if (answer != QDialog::Accepted)
        co_return okStatus();
    if (!paintSheet(*printer, *layout))
        co_return Status::fail(cannotCreate);
    co_return okStatus();
}

QCoro::Task<Status> SheetPrinter::preview(OrderDetail order, SheetPaper paper, QWidget* screen,
                                          ScreenDialogs& dialogs) {
    const QPointer<QWidget> owner(screen);
    const QString title = sheetDocumentTitle(order);
    const std::shared_ptr<SheetLayout> layout =
        co_await prepareSheet(m_requests, m_apiHost, order, paper, m_clock.now().date());
    if (!owner)
        co_return okStatus();
    const auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setUpPrinter(*printer, *layout, title);
    auto* preview = new QPrintPreviewDialog(printer.get(), owner->window());
    const QPointer<QDialog> dialog = dialogs.keep(preview);
    preview->setWindowTitle(title);
    auto painted = std::make_shared<bool>(true);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [layout, painted](QPrinter* target) {
                         *painted = paintSheet(*target, *layout) && *painted;
                     });
    preview->resize(900, 1000);
    m_open = dialog;
    co_await answerOf(dialog);
    if (!owner)
        co_return okStatus();
    delete dialog.data();
    if (!*painted)
        co_return Status::fail(cannotCreate);
    co_return okStatus();
}

QCoro::Task<Result<bool>> SheetPrinter::exportPdf(OrderDetail order, SheetPaper paper,
                                                  QWidget* screen, ScreenDialogs& dialogs) {
    const QPointer<QWidget> owner(screen);
    const QString title = sheetDocumentTitle(order);
    auto* files = new QFileDialog(screen->window(), QStringLiteral("导出 PDF"));
    const QPointer<QFileDialog> dialog = dialogs.keep(files);
    files->setAcceptMode(QFileDialog::AcceptSave);
    files->setFileMode(QFileDialog::AnyFile);
    files->setNameFilter(QStringLiteral("PDF 文件 (*.pdf)"));
    files->setDefaultSuffix(QStringLiteral("pdf"));
    files->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    files->selectFile(title + QStringLiteral(".pdf"));
    m_open = files;
    const std::optional<int> answer = co_await answerOf(files);
    if (!owner)
        co_return Result<bool>::ok(false);
    const QStringList chosen = dialog ? dialog->selectedFiles() : QStringList();
    delete dialog.data();
    if (answer != QDialog::Accepted || chosen.isEmpty())
        co_return Result<bool>::ok(false);
    QString path = chosen.first();
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const std::shared_ptr<SheetLayout> layout =
        co_await prepareSheet(m_requests, m_apiHost, order, paper, m_clock.now().date());
    // The doctor chose the file: it is written even when the screen went meanwhile.
    if (!writeSheetPdf(path, *layout, title))
        co_return Result<bool>::fail(cannotCreate);
    co_return Result<bool>::ok(true);
}

} // namespace hc
