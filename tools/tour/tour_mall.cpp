#include "tour_mall.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "clinic/views/online_payment_dialog.h"
#include "core/preference_store.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "mall/mall_catalogue.h"
#include "mall/views/mall_product_card.h"
#include "mall/views/mall_product_dialog.h"
#include "mall/views/mall_recipient_dialog.h"
#include "mall/views/mall_view.h"
#include "mall/views/product_picture.h"
#include "ui/activatable_row.h"
#include "ui/busy_button.h"
#include "ui/view_context.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hc::tour {

namespace {

MallView* shownMall(TourDriver& d) {
    for (MallView* view : d.window()->findChildren<MallView*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

bool loaded(TourDriver& d, MallView* view) {
    return d.waitUntil([view] { return !view->catalogue().loading(); });
}

// A state the demo switches bring about, photographed and undone.
void switchedState(TourDriver& d, MallView* view, QLatin1String key, const QString& value,
                   const QString& shot) {
    PreferenceStore& preferences = d.context().app.preferences();
    preferences.set(key, value);
    view->reload();
    loaded(d, view);
    d.settle(300);
    d.shoot(shot);
    preferences.remove(key);
    view->reload();
    loaded(d, view);
}

MallProductDialog* openProduct(TourDriver& d, MallView* view, const QString& name) {
    for (MallProductCard* card : view->cards()) {
        if (card->product().name != name)
            continue;
        card->setFocus();
        QCoro::waitFor(view->openProduct(card->product()));
        MallProductDialog* dialog = view->productDialog();
        if (dialog && d.waitUntil([dialog] { return dialog->isOpen(); }, 3000)) {
            d.settle(500);
            return dialog;
        }
    }
    d.complain(QStringLiteral("the product %1 did not open").arg(name));
    return nullptr;
}

void cashOrder(TourDriver& d, MallView* view) {
    MallProductDialog* detail = openProduct(d, view, QStringLiteral("经方临证精讲（线上课）"));
    if (!detail)
        return;
    detail->modeChoice(MallPaymentMode::Cash)->setFocus();
    detail->chooseMode(MallPaymentMode::Cash);
    d.settle(200);
    d.shoot(QStringLiteral("mall-detail-cash"));
    detail->orderButton()->click();
    if (!d.waitUntil([view] { return view->paymentDialog() && view->paymentDialog()->isOpen(); }))
        return d.complain(QStringLiteral("the mall payment did not open"));
    OnlinePaymentDialog* payment = view->paymentDialog();
    d.settle(500);
    d.shoot(QStringLiteral("mall-payment"));
    payment->mainButton()->click();
    d.waitUntil([payment] { return payment->flow().state().started; });
    d.settle(600);
    d.shoot(QStringLiteral("mall-payment-qr"));
    payment->laterButton()->click();
    d.settle(400);
    d.shoot(QStringLiteral("mall-payment-later"));
    detail->closeModal();
    loaded(d, view);
}

void recipientDialog(TourDriver& d, MallView* view) {
    auto* dialog = new MallRecipientDialog(d.window());
    QCoro::Task<std::optional<MallRecipient>> asked = dialog->run();
    dialog->nameField()->setText(QStringLiteral("王某"));
    dialog->phoneField()->setText(QStringLiteral("13812345678"));
    d.settle(400);
    d.shoot(QStringLiteral("mall-recipient"));
    dialog->closeModal();
    QCoro::waitFor(std::move(asked));
    dialog->deleteLater();
    Q_UNUSED(view);
}

// A product that offers neither points nor cash cannot be ordered.
void unavailableProduct(TourDriver& d, MallView* view) {
    MallProductDialog* detail = openProduct(d, view, QStringLiteral("定制保温杯"));
    if (!detail)
        return;
    MallProduct offered = detail->product();
    offered.paymentModes = QStringLiteral("gift");
    detail->showProduct(offered, d.context().app.requests(), d.context().app.settings().apiHost);
    if (detail->orderButton()->isEnabled())
        d.complain(QStringLiteral("a product offering no payment mode could be ordered"));
    d.settle(300);
    d.shoot(QStringLiteral("mall-detail-unavailable"));
    detail->closeModal();
    loaded(d, view);
}

} // namespace

void mallTour(TourDriver& d) {
    if (!d.go(routeNames::mall))
        return d.complain(QStringLiteral("the mall did not open"));
    MallView* view = nullptr;
    d.waitUntil([&] { return (view = shownMall(d)) != nullptr; });
    if (!view)
        return d.complain(QStringLiteral("the mall page is missing"));
    loaded(d, view);
    PreferenceStore& preferences = d.context().app.preferences();
    preferences.set(demo::switchKeys::slow, QStringLiteral("1"));
    view->reload();
    d.settle(300);
    d.shoot(QStringLiteral("mall-loading"));
    preferences.remove(demo::switchKeys::slow);
    loaded(d, view);
    d.waitUntil([view] {
        for (MallProductCard* card : view->cards())
            if (card->isVisible() && card->picture()->hasPicture())
                return true;
        return false;
    });
    d.settle(500);
    d.shoot(QStringLiteral("mall"));

    const QList<QPushButton*> chips = view->categoryChips();
    if (chips.size() > 2) {
        chips.at(2)->click();
        loaded(d, view);
        d.settle(600);
        d.shoot(QStringLiteral("mall-category"));
        chips.at(0)->click();
        loaded(d, view);
    }
    switchedState(d, view, demo::switchKeys::fail, QStringLiteral("point-mall/products"),
                  QStringLiteral("mall-failed"));
    switchedState(d, view, demo::switchKeys::empty, QStringLiteral("1"),
                  QStringLiteral("mall-empty"));
    d.settle(400);

    // For points the stepper stops at what the 3860 points cover (2 × 1600); for cash at the
    // stock of 3; back to points, the count comes back within the points.
    if (MallProductDialog* detail = openProduct(d, view, QStringLiteral("艾灸温养礼盒"))) {
        for (int i = 0; i < 4; ++i)
            detail->plusButton()->click();
        if (detail->quantity() != 2 || detail->plusButton()->isEnabled())
            d.complain(QStringLiteral("the stepper passed the points at hand"));
        d.settle(200);
        d.shoot(QStringLiteral("mall-detail"));
        detail->chooseMode(MallPaymentMode::Cash);
        for (int i = 0; i < 4; ++i)
            detail->plusButton()->click();
        if (detail->quantity() != 3 || detail->plusButton()->isEnabled())
            d.complain(QStringLiteral("the stepper passed a stock of 3"));
        d.settle(200);
        d.shoot(QStringLiteral("mall-detail-stock"));
        detail->chooseMode(MallPaymentMode::Points);
        if (detail->quantity() != 2)
            d.complain(QStringLiteral("the count did not come back within the points"));
        detail->orderButton()->click();
        d.waitUntil([detail] { return !detail->isOpen(); });
        d.settle(300);
        d.shoot(QStringLiteral("mall-exchanged"));
        loaded(d, view);
    }
    cashOrder(d, view);
    unavailableProduct(d, view);
    recipientDialog(d, view);
    view->externalButton()->click();
    d.settle(300);
}

} // namespace hc::tour
