#include "tour_orders.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "clinic/prescription_sheet.h"
#include "clinic/sheet_document.h"
#include "clinic/views/image_viewer.h"
#include "clinic/views/online_payment_dialog.h"
#include "clinic/views/order_detail_cards.h"
#include "clinic/views/order_detail_view.h"
#include "clinic/views/paper_dialog.h"
#include "clinic/views/sheet_printer.h"
#include "core/clock.h"
#include "core/feedback.h"
#include "core/preference_store.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "ui/busy_button.h"
#include "ui/confirm_dialog.h"
#include "ui/view_context.h"

#include <QCoroTask>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace hc::tour {

namespace {

// Sample orders of the demo backend by what they show.
const QString unpaidOrder = QStringLiteral("5022");
const QString inProduction = QStringLiteral("5020"); // with decoction photos
const QString paidOrder = QStringLiteral("5021");    // open for a refund application
const QString completedOrder = QStringLiteral("5018");
const QString refundedOrder = QStringLiteral("5015");

OrderDetailView* openOrder(TourDriver& d, const QString& id) {
    if (!d.go(routeNames::orderDetail, {{QStringLiteral("id"), id}}))
        return nullptr;
    OrderDetailView* view = nullptr;
    d.waitUntil([&] {
        for (OrderDetailView* candidate : d.window()->findChildren<OrderDetailView*>())
            if (candidate->isVisible() && candidate->model().reference() == id)
                view = candidate;
        return view && view->states()->currentWidget() == view->contentPage();
    });
    if (!view || view->states()->currentWidget() != view->contentPage()) {
        d.complain(QStringLiteral("order %1 did not show").arg(id));
        return nullptr;
    }
    d.settle(600);
    return view;
}

void states(TourDriver& d) {
    PreferenceStore& preferences = d.context().app.preferences();
    preferences.set(demo::switchKeys::slow, QStringLiteral("1"));
    if (d.go(routeNames::orderDetail, {{QStringLiteral("id"), unpaidOrder}})) {
        d.settle(250);
        d.shoot(QStringLiteral("order-detail-loading"));
    }
    preferences.remove(demo::switchKeys::slow);
    d.settle(1500);
    preferences.set(demo::switchKeys::fail, QStringLiteral("/records/"));
    d.go(routeNames::workbench);
    if (d.go(routeNames::orderDetail, {{QStringLiteral("id"), unpaidOrder}})) {
        d.settle(900);
        d.shoot(QStringLiteral("order-detail-failed"));
    }
    preferences.remove(demo::switchKeys::fail);
    d.go(routeNames::workbench);
    if (d.go(routeNames::orderDetail, {{QStringLiteral("id"), QStringLiteral("404404")}})) {
        d.settle(900);
        d.shoot(QStringLiteral("order-detail-missing"));
    }
    d.go(routeNames::workbench);
}

void viewer(TourDriver& d, OrderDetailView* view) {
    if (view->thumbs().isEmpty())
        return d.complain(QStringLiteral("the order in production shows no photos"));
    view->openImage(view->thumbs().first()->address());
    ImageViewer* viewer = view->imageViewer();
    if (!d.waitUntil([&] { return viewer->hasImage(); }, 3000))
        d.complain(QStringLiteral("the photo did not load"));
    d.settle(400);
    d.shoot(QStringLiteral("order-detail-photo"));
    QTest::mouseDClick(viewer, Qt::LeftButton, {}, viewer->rect().center());
    d.settle(200);
    d.shoot(QStringLiteral("order-detail-photo-zoomed"));
    viewer->close();
    d.settle(200);
}

// One of the sheet's dialogs as the screen opens it, pictured and then cancelled.
void sheetDialog(TourDriver& d, OrderDetailView* view, QPushButton* (PaperDialog::*button)() const,
                 const QString& name) {
    view->printButton()->click();
    d.settle(300);
    (view->paperDialog()->*button)()->click();
    if (!d.waitUntil([view] { return view->printer().openDialog() != nullptr; }, 5000))
        return d.complain(QStringLiteral("%1 did not open").arg(name));
    QDialog* dialog = view->printer().openDialog();
    if (qobject_cast<QPrintPreviewDialog*>(dialog))
        dialog->resize(900, 1000);
    d.settle(900);
    d.shootWidget(dialog, name);
    dialog->reject();
    if (!d.waitUntil([view] { return !view->printing(); }, 3000))
        d.complain(QStringLiteral("%1 did not close").arg(name));
    d.settle(200);
}

void paperAndPreview(TourDriver& d, OrderDetailView* view) {
    view->printButton()->click();
    d.settle(700);
    d.shoot(QStringLiteral("dialog-print-paper"));
    view->paperDialog()->cancelButton()->click();
    d.settle(200);
    // The preview as the doctor sees it, drawn by the same routine that prints; then the
    // system's print dialog and the PDF save dialog.
    sheetDialog(d, view, &PaperDialog::previewButton, QStringLiteral("print-preview"));
    sheetDialog(d, view, &PaperDialog::printButton, QStringLiteral("dialog-print-system"));
    sheetDialog(d, view, &PaperDialog::exportButton, QStringLiteral("dialog-print-pdf-save"));
}

// "继续支付" on a sample order of the demo: the code is created for it like for a new one.
void continuePayment(TourDriver& d, OrderDetailView* view) {
    view->payButton()->click();
    OnlinePaymentDialog* dialog = nullptr;
    d.waitUntil(
        [&] {
            // Over the window the screen sits in.
            for (OnlinePaymentDialog* candidate :
                 view->window()->findChildren<OnlinePaymentDialog*>())
                if (candidate->isOpen())
                    dialog = candidate;
            return dialog != nullptr;
        },
        3000);
    if (!dialog)
        return d.complain(QStringLiteral("the payment of the sample order did not open"));
    dialog->mainButton()->click();
    if (!d.waitUntil([dialog] { return dialog->flow().state().started; }, 5000))
        d.complain(QStringLiteral("the sample order could not be paid"));
    d.settle(400);
    d.shoot(QStringLiteral("dialog-payment-sample-order"));
    dialog->laterButton()->click();
    d.settle(300);
}

// The sheet as files beside the pictures: PDFs with real text and one PNG per paper.
void sheetFiles(TourDriver& d, OrderDetailView* view) {
    AppContext& app = d.context().app;
    const std::optional<OrderDetail>& order = view->model().state().order;
    if (!order)
        return;
    for (SheetPaper paper : {SheetPaper::A4, SheetPaper::A5}) {
        const QString name = QStringLiteral("prescription-") + sheetPaperChoice(paper);
        const std::shared_ptr<SheetLayout> layout = QCoro::waitFor(prepareSheet(
            app.requests(), app.settings().apiHost, *order, paper, app.clock().now().date()));
        if (!writeSheetPdf(d.folder().filePath(name + QStringLiteral(".pdf")), *layout,
                           sheetDocumentTitle(*order)))
            d.complain(QStringLiteral("the %1 sheet was not written").arg(name));
        d.saveImage(renderSheetPage(*layout, 0, 110), name);
    }
}

void refundQuestion(TourDriver& d) {
    OrderDetailView* view = openOrder(d, paidOrder);
    if (!view)
        return;
    d.shoot(QStringLiteral("order-detail-paid"));
    Feedback& feedback = d.context().feedback;
    view->refundButton()->click();
    if (!d.waitUntil([&] { return feedback.confirmOpen(); }, 3000))
        return d.complain(QStringLiteral("the refund question did not open"));
    d.settle(900);
    d.shoot(QStringLiteral("dialog-order-refund"));
    // "再想想": nothing is sent.
    for (ConfirmDialog* dialog : d.window()->findChildren<ConfirmDialog*>())
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == u"再想想")
                button->click();
    if (!d.waitUntil([&] { return !feedback.confirmOpen(); }, 3000))
        d.complain(QStringLiteral("the refund question did not close"));
    d.settle(400);
}

} // namespace

void orderDetailTour(TourDriver& d) {
    states(d);
    if (openOrder(d, unpaidOrder))
        d.shoot(QStringLiteral("order-detail-unpaid"));
    if (OrderDetailView* view = openOrder(d, inProduction)) {
        d.shoot(QStringLiteral("order-detail-production"));
        viewer(d, view);
        paperAndPreview(d, view);
        sheetFiles(d, view);
    }
    refundQuestion(d);
    if (openOrder(d, completedOrder))
        d.shoot(QStringLiteral("order-detail-completed"));
    if (openOrder(d, refundedOrder))
        d.shoot(QStringLiteral("order-detail-refunded"));
    // Last: the sample then holds a pending payment.
    if (OrderDetailView* view = openOrder(d, unpaidOrder))
        continuePayment(d, view);
    d.go(routeNames::workbench);
}

} // namespace hc::tour
