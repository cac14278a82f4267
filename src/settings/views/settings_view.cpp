#include "settings/views/settings_view.h"

#include "app/app_context.h"
#include "core/build_settings.h"
#include "core/desktop_operations.h"
#include "core/diagnostic_trail.h"
#include "core/feedback.h"
#include "core/secret_store.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/page_header.h"
#include "session/session_navigation.h"
#include "settings/price_multiplier.h"
#include "settings/price_multiplier_store.h"
#include "settings/settings_texts.h"
#include "settings/views/close_button_dialog.h"
#include "settings/views/multiplier_slider.h"
#include "settings/views/settings_entry.h"
#include "ui/spinner.h"
#include "ui/svg_icon.h"
#include "ui/system_desktop_operations.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "update/update_store.h"
#include "window/close_flow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("settingsCard"));
    return frame;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("settingsDivider"));
    line->setFixedHeight(1);
    return line;
}

// A card of entries, one under the other with a line between.
QFrame* entryCard(const QList<SettingsEntry*>& entries, QWidget* parent) {
    QFrame* frame = card(parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            column->addWidget(divider(frame));
        entries.at(i)->setParent(frame);
        column->addWidget(entries.at(i));
    }
    return frame;
}

// The update check outside the program's own run (a test or a tool without one): an answer the
// doctor can act on rather than silence.
const QString updateUnavailable = QStringLiteral("检查更新失败：检查更新失败，请稍后重试");

} // namespace

SettingsView::SettingsView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_ownDesktop(context.desktop ? nullptr : std::make_unique<SystemDesktopOperations>(this)),
      m_desktop(context.desktop ? context.desktop : m_ownDesktop.get()),
      m_multiplier(context.app.priceMultiplier()) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 4, 0, 8);
    sections->setSpacing(10);
    addSection(sections, QStringLiteral("账户设置"), buildAccountSection());
    addSection(sections, QStringLiteral("价格设置"), buildPriceSection());
    addSection(sections, QStringLiteral("窗口"), buildWindowSection());
    addSection(sections, QStringLiteral("关于"), buildAboutSection());
    sections->addSpacing(8);
    sections->addWidget(buildSignOutCard());
    sections->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(16);
    column->addWidget(new PageHeader(QStringLiteral("系统设置"),
                                     QStringLiteral("配置系统参数和个人偏好"),
                                     QStringLiteral("settings"), this));
    column->addWidget(scroll, 1);

    refreshClosePreference();
    loadMultiplier();
}

SettingsView::~SettingsView() {
    m_multiplier.flush();
}

void SettingsView::hideEvent(QHideEvent* event) {
    // Leaving the page saves a change that still waits for the slider to rest.
    m_multiplier.flush();
    QWidget::hideEvent(event);
}

void SettingsView::addSection(QVBoxLayout* column, const QString& title, QWidget* section) {
    auto* heading = new QLabel(title, section->parentWidget());
    heading->setObjectName(QStringLiteral("settingsSectionTitle"));
    if (column->count() > 0)
        column->addSpacing(8);
    column->addWidget(heading);
    column->addWidget(section);
}

QWidget* SettingsView::buildAccountSection() {
    struct Link {
        QString title;
        QString description;
        QString route;
    };
    const QList<Link> links{
        {QStringLiteral("个人信息"), QStringLiteral("修改个人资料和联系方式"),
         routeNames::personalInfo},
        {QStringLiteral("密码安全"), QStringLiteral("修改登录密码"), routeNames::changePassword},
        {QStringLiteral("地址管理"), QStringLiteral("管理收货地址"), routeNames::addresses},
    };
    QList<SettingsEntry*> entries;
    for (const Link& link : links) {
        auto* entry = new SettingsEntry(link.title, link.description);
        const QString route = link.route;
        connect(entry, &SettingsEntry::activated, this,
                [this, route] { m_context.router.push(route); });
        entries.append(entry);
    }
    return entryCard(entries, this);
}

QWidget* SettingsView::buildPriceSection() {
    QFrame* frame = card(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("价格系数"), frame);
    title->setObjectName(QStringLiteral("settingsEntryTitle"));
    m_value = new QLabel(frame);
    m_value->setObjectName(QStringLiteral("multiplierValue"));
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(m_value);
    column->addLayout(top);
    auto* description = new QLabel(priceMultiplier::description, frame);
    description->setObjectName(QStringLiteral("settingsEntryDescription"));
    description->setWordWrap(true);
    column->addWidget(description);
    column->addSpacing(10);

    m_slider = new MultiplierSlider(frame);
    auto* waiting = new QWidget(frame);
    auto* waitingRow = new QHBoxLayout(waiting);
    waitingRow->setContentsMargins(0, 6, 0, 6);
    waitingRow->addWidget(new Spinner(22, waiting), 0, Qt::AlignCenter);
    m_priceStates = new QStackedWidget(frame);
    m_priceStates->addWidget(waiting);
    m_priceStates->addWidget(m_slider);
    m_priceStates->setFixedHeight(m_slider->sizeHint().height());
    column->addWidget(m_priceStates);

    connect(m_slider, &MultiplierSlider::moved, this, [this](double value) {
        m_value->setText(priceMultiplier::valueText(value));
        m_multiplier.change(value);
    });
    showMultiplier(m_multiplier.value());
    return frame;
}

QWidget* SettingsView::buildWindowSection() {
    m_closeEntry = new SettingsEntry(QStringLiteral("关闭按钮行为"), QString());
    connect(m_closeEntry, &SettingsEntry::activated, this, [this] {
        if (m_context.closeFlow)
            closeDialog()->openOnStored();
    });
    QFrame* card = entryCard({m_closeEntry}, this);
    if (m_context.app.preferences().secrets().persistent())
        return card;
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(card);
    auto* hint = new QLabel(settingsTexts::draftsNotKept, section);
    hint->setObjectName(QStringLiteral("draftsNotKeptHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    return section;
}

QWidget* SettingsView::buildAboutSection() {
    m_updateEntry = new SettingsEntry(QStringLiteral("检查更新"),
                                      settingsTexts::currentVersion(m_context.app.settings()));
    connect(m_updateEntry, &SettingsEntry::activated, this, &SettingsView::checkForUpdate);
    auto* version = new SettingsEntry(QStringLiteral("版本信息"),
                                      settingsTexts::platformLine(platformId()), false);
    QList<SettingsEntry*> entries{m_updateEntry, version};
    if (const QString folder = trail::logFolder(); !folder.isEmpty()) {
        auto* logs =
            new SettingsEntry(settingsTexts::openLogFolder, QDir::toNativeSeparators(folder));
        connect(logs, &SettingsEntry::activated, this, &SettingsView::openLogFolder);
        entries.append(logs);
    }
    return entryCard(entries, this);
}

QWidget* SettingsView::buildSignOutCard() {
    auto* button = new QPushButton(QStringLiteral("退出登录"), this);
    button->setObjectName(QStringLiteral("signOutCard"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(svgIcon(QStringLiteral("logout"), theme::danger));
    button->setIconSize(QSize(18, 18));
    connect(button, &QPushButton::clicked, this, &SettingsView::signOut);
    return button;
}

bool SettingsView::multiplierLoading() const {
    return m_priceStates->currentWidget() != m_slider;
}

SettingsEntry* SettingsView::entry(const QString& title) const {
    for (SettingsEntry* candidate : findChildren<SettingsEntry*>()) {
        if (candidate->title() == title)
            return candidate;
    }
    return nullptr;
}

CloseButtonDialog* SettingsView::closeDialog() {
    if (!m_closeDialog) {
        m_closeDialog =
            m_dialogs.keep(new CloseButtonDialog(m_context.closeFlow->settings(), window()));
        connect(m_closeDialog, &CloseButtonDialog::preferenceChanged, this,
                &SettingsView::refreshClosePreference);
    }
    return m_closeDialog;
}

void SettingsView::showMultiplier(double value) {
    m_slider->setValue(value);
    m_value->setText(priceMultiplier::valueText(value));
}

void SettingsView::refreshClosePreference() {
    m_closeEntry->setDescription(
        m_context.closeFlow ? settingsTexts::closePreference(m_context.closeFlow->settings().get())
                            : settingsTexts::closePreference({}));
}

QCoro::Task<> SettingsView::loadMultiplier() {
    QPointer<SettingsView> self(this);
    m_priceStates->setCurrentIndex(0);
    const double value = co_await m_multiplier.load();
    if (!self)
        co_return;
    showMultiplier(value);
    m_priceStates->setCurrentWidget(m_slider);
}

void SettingsView::checkForUpdate() {
    if (!m_updateEntry->isBusy())
        runUpdateCheck();
}

QCoro::Task<> SettingsView::runUpdateCheck() {
    UpdateStore* store = m_context.update;
    if (!store) {
        m_context.feedback.error(updateUnavailable);
        co_return;
    }
    QPointer<SettingsView> self(this);
    m_updateEntry->setBusy(true);
    const std::optional<ManualCheckResult> result = co_await store->checkManually();
    if (!self)
        co_return;
    m_updateEntry->setBusy(false);
    if (!result)
        co_return; // the update prompt has taken over
    if (result->type == u"success")
        m_context.feedback.success(result->message);
    else
        m_context.feedback.error(result->message);
}

QCoro::Task<> SettingsView::openLogFolder() {
    QPointer<SettingsView> self(this);
    const Status opened = co_await m_desktop->openFolder(trail::logFolder());
    if (self && !opened)
        m_context.feedback.error(opened.error());
}

void SettingsView::signOut() {
    if (!m_signingOut)
        runSignOut();
}

QCoro::Task<> SettingsView::runSignOut() {
    if (!m_context.session)
        co_return;
    QPointer<SettingsView> self(this);
    m_signingOut = true;
    co_await m_context.session->confirmSignOut();
    if (self)
        m_signingOut = false;
}

} // namespace hc
