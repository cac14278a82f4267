#include "mall/views/mall_view.h"

#include "app/app_context.h"
#include "clinic/views/online_payment_dialog.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/views/page_header.h"
#include "frame/views/view_registry.h"
#include "mall/mall_catalogue.h"
#include "mall/views/mall_product_card.h"
#include "mall/views/mall_product_dialog.h"
#include "mall/views/mall_recipient_dialog.h"
#include "mall/views/mall_style.h"
#include "settings/address_store.h"
#include "ui/refresh_button.h"
#include "ui/search_field.h"
#include "ui/skeleton_cards.h"
#include "ui/stat_tiles.h"
#include "ui/state_page.h"
#include "ui/svg_icon.h"
#include "ui/system_desktop_operations.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

constexpr int cardGap = 16;
constexpr int cardMinWidth = 200;
constexpr int placeholderCards = 8;

} // namespace

MallView::MallView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_service(std::make_unique<PointMallService>(context.app.service())),
      m_ownDesktop(context.desktop ? nullptr : std::make_unique<SystemDesktopOperations>(this)),
      m_desktop(context.desktop ? context.desktop : m_ownDesktop.get()),
      m_catalogue(new MallCatalogue(*m_service, this)),
      m_checkout(
          new MallCheckout(*m_service, context.app.addressStore(), context.feedback, *this, this)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    applyMallStyle(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    column->addWidget(buildHeader());

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("mallCard"));
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(20, 16, 20, 16);
    inside->setSpacing(14);
    inside->addWidget(buildFilters());
    inside->addWidget(buildBody(), 1);
    column->addWidget(card, 1);

    connect(m_catalogue, &MallCatalogue::changed, this, &MallView::render);
    connect(m_checkout, &MallCheckout::busyChanged, this, [this](bool busy) {
        if (m_detail)
            m_detail->setBusy(busy);
    });
    render();
}

MallView::~MallView() = default;

QWidget* MallView::buildHeader() {
    auto* header = new PageHeader(
        QStringLiteral("积分商城"),
        QStringLiteral("积分优先兑换，也支持单独现金购买。原饮片商城入口已保留为外部商城。"),
        QStringLiteral("mall"), this);
    m_external = new QPushButton(QStringLiteral("原饮片商城"), header);
    m_external->setObjectName(QStringLiteral("mallExternal"));
    m_external->setIcon(svgIcon(QStringLiteral("external-link"), theme::textSecondary));
    m_external->setLayoutDirection(Qt::RightToLeft);
    m_external->setCursor(Qt::PointingHandCursor);
    header->actionsLayout()->addWidget(m_external);
    connect(m_external, &QPushButton::clicked, this, &MallView::openExternalMall);
    m_figures = new StatTiles(
        {QStringLiteral("当前积分"), QStringLiteral("会员等级"), QStringLiteral("处方优惠")},
        header);
    header->belowLayout()->addWidget(m_figures);
    return header;
}

QWidget* MallView::buildFilters() {
    auto* filters = new QWidget(this);
    auto* row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_search = new SearchField(QStringLiteral("搜索礼品、课程、诊所物料"), filters);
    m_search->setFixedWidth(280);
    row->addWidget(m_search);
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(8);
    row->addLayout(m_chipRow);
    row->addStretch(1);
    m_refresh = new RefreshButton(filters);
    row->addWidget(m_refresh);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);

    connect(m_search, &SearchField::submitted, this, [this] { reload(); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            reload(); // cleared
    });
    connect(m_refresh, &QToolButton::clicked, this, &MallView::reload);
    connect(m_chips, &QButtonGroup::idClicked, this, [this](int index) {
        const QList<MallCategory> categories = m_catalogue->categories();
        const std::optional<qint64> category =
            index > 0 && index <= categories.size()
                ? std::optional<qint64>(categories.at(index - 1).id)
                : std::nullopt;
        if (category != m_catalogue->category())
            m_catalogue->chooseCategory(category, m_search->text()); // runs on by itself
    });
    return filters;
}

QWidget* MallView::buildBody() {
    m_body = new QStackedWidget(this);
    m_skeleton = new SkeletonCards(placeholderCards, MallProductCard::cardHeight, true, m_body);
    m_skeleton->setColumns(4);
    m_error = new StatePage(QStringLiteral("error"), theme::danger,
                            QStringLiteral("积分商城加载失败，请稍后重试"),
                            QStringLiteral("重新加载"), m_body);
    connect(m_error->button(), &QPushButton::clicked, this, &MallView::reload);
    m_empty = new StatePage(QStringLiteral("package"), theme::textTertiary,
                            QStringLiteral("暂无可兑换商品"), QString(), m_body);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("mallScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("mallGrid"));
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(cardGap);
    m_grid->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(grid);

    m_skeletonScroll = new QScrollArea(m_body);
    m_skeletonScroll->setObjectName(QStringLiteral("mallScroll"));
    m_skeletonScroll->setWidgetResizable(true);
    m_skeletonScroll->setFrameShape(QFrame::NoFrame);
    m_skeletonScroll->setWidget(m_skeleton);

    m_body->addWidget(m_skeletonScroll);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_scroll);
    return m_body;
}

QList<QPushButton*> MallView::categoryChips() const {
    QList<QPushButton*> chips;
    for (QAbstractButton* button : m_chips->buttons())
        chips.append(static_cast<QPushButton*>(button));
    return chips;
}

QWidget* MallView::currentBody() const {
    QWidget* shown = m_body->currentWidget();
    return shown == m_skeletonScroll ? m_skeleton : shown;
}

MallProductDialog* MallView::productDialog() const {
    return m_detail;
}

MallRecipientDialog* MallView::recipientDialog() const {
    return m_recipient;
}

OnlinePaymentDialog* MallView::paymentDialog() const {
    return m_payment;
}

void MallView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_context.app.addressStore().loadAddresses(); // runs on by itself
    reload();
}

void MallView::reload() {
    m_catalogue->load(m_search->text()); // runs on by itself
}

void MallView::render() {
    const std::optional<MallSummary>& summary = m_catalogue->summary();
    const MallSummary shown = summary.value_or(MallSummary());
    m_figures->setLoading(m_catalogue->loading() && !summary);
    m_figures->setValues(
        {QString::number(shown.currentPoints()), shown.levelName(), shown.discountText()});
    m_refresh->setLoading(m_catalogue->loading());
    renderCategories();
    if (m_catalogue->loading())
        m_body->setCurrentWidget(m_skeletonScroll);
    else if (!m_catalogue->error().isEmpty())
        m_body->setCurrentWidget(m_error);
    else if (m_catalogue->products().isEmpty())
        m_body->setCurrentWidget(m_empty);
    else
        m_body->setCurrentWidget(m_scroll);
    if (!m_catalogue->loading())
        renderProducts();
}

void MallView::renderCategories() {
    const QList<MallCategory> categories = m_catalogue->categories();
    QStringList names{QStringLiteral("全部")};
    for (const MallCategory& category : categories)
        names.append(category.name);
    QList<QAbstractButton*> chips = m_chips->buttons();
    if (chips.size() != names.size()) {
        for (QAbstractButton* chip : chips) {
            m_chips->removeButton(chip);
            chip->hide();
            chip->deleteLater();
        }
        chips.clear();
        for (int i = 0; i < names.size(); ++i) {
            auto* chip = new QPushButton(this);
            chip->setObjectName(QStringLiteral("optionChip"));
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            m_chips->addButton(chip, i);
            m_chipRow->addWidget(chip);
            chips.append(chip);
        }
    }
    // "全部" only when no category filters the list; a chosen category that is not among the
    // chips (the summary came without it) leaves every chip plain.
    int chosen = m_catalogue->category() ? -1 : 0;
    for (int i = 0; i < categories.size(); ++i)
        if (m_catalogue->category() == categories.at(i).id)
            chosen = i + 1;
    m_chips->setExclusive(false);
    for (int i = 0; i < names.size(); ++i) {
        // A category name is text: an "&" must not become a shortcut.
        chips.at(i)->setText(QString(names.at(i)).replace(u'&', QStringLiteral("&&")));
        chips.at(i)->setChecked(i == chosen);
    }
    m_chips->setExclusive(true);
}

void MallView::renderProducts() {
    for (MallProductCard* card : std::as_const(m_cards)) {
        m_grid->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    for (const MallProduct& product : m_catalogue->products()) {
        auto* card = new MallProductCard(product, m_grid->parentWidget());
        card->loadPicture(m_context.app.requests(), m_context.app.settings().apiHost);
        connect(card, &MallProductCard::triggered, this,
                [this, card] { openProduct(card->product()); });
        m_cards.append(card);
    }
    m_columns = 0;
    arrangeCards();
}

void MallView::arrangeCards() {
    const int width = m_scroll->viewport()->width();
    const int columns = std::max(2, (width + cardGap) / (cardMinWidth + cardGap));
    if (columns == m_columns && m_grid->count() == m_cards.size())
        return;
    m_columns = columns;
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c, 1);
    m_skeleton->setColumns(columns);
}

void MallView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeCards();
}

QCoro::Task<> MallView::openExternalMall() {
    QPointer<MallView> self(this);
    Feedback& feedback = m_context.feedback;
    const Status opened =
        co_await m_desktop->openExternal(m_context.app.settings().externalMallUrl);
    if (self && !opened)
        feedback.error(QStringLiteral("无法打开外部商城：") + opened.error());
}

MallProductDialog* MallView::detailDialog() {
    if (!m_detail) {
        m_detail = m_dialogs.keep(new MallProductDialog(window()));
        connect(m_detail, &MallProductDialog::orderRequested, this,
                [this](MallPaymentMode mode, int quantity) { placeOrder(mode, quantity); });
        connect(m_detail, &BaseModal::closed, this, &MallView::reload);
    }
    return m_detail;
}

QCoro::Task<> MallView::openProduct(MallProduct product) {
    if (m_opening)
        co_return;
    QPointer<MallView> self(this);
    m_opening = true;
    const std::optional<MallProduct> detail =
        co_await m_service->getPointMallProductDetail(product.id);
    if (!self)
        co_return;
    m_opening = false;
    MallProductDialog* dialog = detailDialog();
    const std::optional<MallSummary>& summary = m_catalogue->summary();
    dialog->setAvailablePoints(summary ? std::optional(summary->currentPoints()) : std::nullopt);
    dialog->showProduct(detail.value_or(product), m_context.app.requests(),
                        m_context.app.settings().apiHost);
    dialog->open();
}

QCoro::Task<> MallView::placeOrder(MallPaymentMode mode, int quantity) {
    if (!m_detail || m_checkout->busy())
        co_return;
    QPointer<MallView> self(this);
    const MallCheckoutOutcome outcome =
        co_await m_checkout->order(m_detail->product(), mode, quantity);
    if (!self)
        co_return;
    if (outcome == MallCheckoutOutcome::Settled && m_detail)
        m_detail->closeModal(); // reloads the page
}

QCoro::Task<std::optional<MallRecipient>> MallView::askRecipient() {
    if (!m_recipient)
        m_recipient = m_dialogs.keep(new MallRecipientDialog(window()));
    QPointer<MallRecipientDialog> dialog(m_recipient);
    co_return co_await dialog->run();
}

QCoro::Task<bool> MallView::pay(OnlinePaymentRequest request) {
    if (!m_payment)
        m_payment = m_dialogs.keep(new OnlinePaymentDialog(m_context, window()));
    QPointer<OnlinePaymentDialog> dialog(m_payment);
    co_return co_await dialog->run(std::move(request));
}

void registerMallView(ViewRegistry& registry) {
    registry.add(routeNames::mall, [](const ViewContext& context, const RouteLocation&,
                                      QWidget* parent) { return new MallView(context, parent); });
}

} // namespace hc
