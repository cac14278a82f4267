#pragma once

#include "ui/screen_dialogs.h"

#include "mall/mall_checkout.h"
#include "ui/screen_dialogs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace hc {

class DesktopOperations;
class MallCatalogue;
class MallProductCard;
class MallProductDialog;
class MallRecipientDialog;
class OnlinePaymentDialog;
class PointMallService;
class RefreshButton;
class SearchField;
class SkeletonCards;
class StatePage;
class StatTiles;
class ViewRegistry;
struct ViewContext;

// "积分商城": the doctor's points, the products by category with a search, a product's detail
// and ordering for points or cash.
class MallView : public QWidget, private MallCheckoutPrompts {
    Q_OBJECT
public:
    MallView(const ViewContext& context, QWidget* parent = nullptr);
    ~MallView() override;

    MallCatalogue& catalogue() const { return *m_catalogue; }
    MallCheckout& checkout() const { return *m_checkout; }
    StatTiles* figures() const { return m_figures; }
    SearchField* searchField() const { return m_search; }
    QPushButton* externalButton() const { return m_external; }
    QList<QPushButton*> categoryChips() const;
    QList<MallProductCard*> cards() const { return m_cards; }
    QWidget* currentBody() const;
    MallProductDialog* productDialog() const;
    MallRecipientDialog* recipientDialog() const;
    OnlinePaymentDialog* paymentDialog() const;

    void reload();
    // "原饮片商城": the external shop in the system browser; a failure is said.
    QCoro::Task<> openExternalMall();
    QCoro::Task<> openProduct(MallProduct product);
    QCoro::Task<> placeOrder(MallPaymentMode mode, int quantity);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFilters();
    QWidget* buildBody();
    void render();
    void renderCategories();
    void renderProducts();
    void arrangeCards();
    MallProductDialog* detailDialog();

    QCoro::Task<std::optional<MallRecipient>> askRecipient() override;
    QCoro::Task<bool> pay(OnlinePaymentRequest request) override;

    const ViewContext& m_context;
    std::unique_ptr<PointMallService> m_service;
    std::unique_ptr<DesktopOperations> m_ownDesktop;
    DesktopOperations* m_desktop;
    MallCatalogue* m_catalogue;
    MallCheckout* m_checkout;
    StatTiles* m_figures = nullptr;
    QPushButton* m_external = nullptr;
    SearchField* m_search = nullptr;
    QHBoxLayout* m_chipRow = nullptr;
    QButtonGroup* m_chips = nullptr;
    RefreshButton* m_refresh = nullptr;
    QStackedWidget* m_body = nullptr;
    SkeletonCards* m_skeleton = nullptr;
    QScrollArea* m_skeletonScroll = nullptr;
    StatePage* m_error = nullptr;
    StatePage* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<MallProductCard*> m_cards;
    int m_columns = 0;
    bool m_opening = false;
    QPointer<MallProductDialog> m_detail;
    QPointer<MallRecipientDialog> m_recipient;
    QPointer<OnlinePaymentDialog> m_payment;
    ScreenDialogs m_dialogs; // last: the dialogs go before what they show
};

void registerMallView(ViewRegistry& registry);

} // namespace hc
