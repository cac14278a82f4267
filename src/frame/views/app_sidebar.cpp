#include "frame/views/app_sidebar.h"

#include "core/request_layer.h"
#include "frame/router.h"
#include "ui/plain_label.h"
#include "ui/popup_menu.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace hc {

namespace {

constexpr int avatarSize = 40;
enum MenuItem { Profile, Settings, SignOut = 3 };

QPixmap roundPixmap(const QImage& image, qreal dpr) {
    QPixmap pm(QSize(avatarSize, avatarSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, avatarSize, avatarSize));
    p.setClipPath(clip);
    const QImage scaled = image.scaled(QSize(avatarSize, avatarSize) * dpr,
                                       Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QRectF(0, 0, avatarSize, avatarSize), scaled);
    return pm;
}

QPixmap initialBadge(const QString& initial, const QFont& base, qreal dpr) {
    QPixmap pm(QSize(avatarSize, avatarSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::primary);
    p.drawEllipse(QRectF(0, 0, avatarSize, avatarSize));
    QFont font = base;
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(theme::surface);
    p.drawText(QRectF(0, 0, avatarSize, avatarSize), Qt::AlignCenter, initial);
    return pm;
}

// Clicks go through to the entry the label sits on.
QLabel* passiveLabel(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* label = plainLabel(text, objectName, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

AppSidebar::AppSidebar(Router& router, RequestLayer& requests, QWidget* parent)
    : QFrame(parent), m_router(router), m_requests(requests) {
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(0);
    setMaximumWidth(expandedWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildUserBlock());
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildEntries());
    layout->addWidget(scroll, 1);
    auto* footer = passiveLabel(QStringLiteral("专业中医诊疗 · 安全开方"),
                                QStringLiteral("sidebarFooter"), this);
    footer->setAlignment(Qt::AlignCenter);
    layout->addWidget(footer);

    m_menu = new PopupMenu(this);
    m_menu->setAccessibleName(QStringLiteral("用户菜单"));
    m_menu->addItem(QStringLiteral("个人资料"));
    m_menu->addItem(QStringLiteral("设置"));
    m_menu->addSeparator();
    m_menu->addItem(QStringLiteral("退出登录"), QString(), true);
    connect(m_menu, &PopupMenu::triggered, this, &AppSidebar::onMenuChosen);
    setUser(sidebarUserOf(nullptr, QString(), QString()));
}

QWidget* AppSidebar::buildUserBlock() {
    m_userBlock = new QPushButton(this);
    m_userBlock->setObjectName(QStringLiteral("userBlock"));
    m_userBlock->setCursor(Qt::PointingHandCursor);
    m_userBlock->setFixedHeight(76);
    auto* row = new QHBoxLayout(m_userBlock);
    row->setContentsMargins(16, 14, 14, 14);
    row->setSpacing(12);
    m_avatar = new QLabel(m_userBlock);
    m_avatar->setFixedSize(avatarSize, avatarSize);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = passiveLabel(QString(), QStringLiteral("userName"), m_userBlock);
    m_title = passiveLabel(QString(), QStringLiteral("userTitle"), m_userBlock);
    texts->addWidget(m_name);
    texts->addWidget(m_title);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(m_userBlock);
    chevron->setPixmap(
        svgPixmap(QStringLiteral("chevron-down"), theme::textTertiary, 16, devicePixelRatioF()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    connect(m_userBlock, &QPushButton::clicked, this, &AppSidebar::openUserMenu);
    return m_userBlock;
}

QWidget* AppSidebar::buildEntries() {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("sidebarEntries"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(2);
    for (const SidebarGroup& group : sidebarGroups()) {
        if (!group.heading.isEmpty()) {
            auto* heading = passiveLabel(group.heading, QStringLiteral("sidebarHeading"), list);
            layout->addSpacing(10);
            layout->addWidget(heading);
        }
        for (const SidebarEntry& entry : group.entries)
            layout->addWidget(buildEntry(entry, list));
    }
    layout->addStretch(1);
    return list;
}

QPushButton* AppSidebar::buildEntry(const SidebarEntry& entry, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("sidebarEntry"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(entry.label);
    if (!entry.shortcut.isEmpty()) {
        button->setShortcut(QKeySequence(entry.shortcut, QKeySequence::PortableText));
        button->setToolTip(entry.label + QStringLiteral("（%1）").arg(button->shortcut().toString(
                                             QKeySequence::NativeText)));
    }
    button->setFixedHeight(40);
    button->setProperty("iconName", entry.icon);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(button);
    icon->setObjectName(QStringLiteral("entryIcon"));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(passiveLabel(entry.label, QStringLiteral("entryLabel"), button), 1);
    if (!entry.badge.isEmpty()) {
        auto* badge = passiveLabel(entry.badge, QStringLiteral("entryBadge"), button);
        badge->setFixedHeight(18);
        badge->setAlignment(Qt::AlignCenter);
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
    m_entries.insert(entry.route, button);
    paintEntry(button, false);
    const QString route = entry.route;
    connect(button, &QPushButton::clicked, this, [this, route] {
        paintEntry(m_entries.value(route), route == m_active); // a click never toggles by itself
        m_router.push(route);
    });
    return button;
}

void AppSidebar::paintEntry(QPushButton* button, bool active) {
    button->setChecked(active);
    auto* icon = button->findChild<QLabel*>(QStringLiteral("entryIcon"));
    icon->setPixmap(svgPixmap(button->property("iconName").toString(),
                              active ? theme::primary : theme::textSecondary, 18,
                              devicePixelRatioF()));
    // Style sheets do not see the button's checked state from its children.
    auto* label = button->findChild<QLabel*>(QStringLiteral("entryLabel"));
    label->setProperty("active", active);
    label->style()->unpolish(label);
    label->style()->polish(label);
}

void AppSidebar::setActive(const QString& nav) {
    m_active = m_entries.contains(nav) ? nav : QString();
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        paintEntry(it.value(), it.key() == m_active);
}

void AppSidebar::setUser(const SidebarUser& user) {
    m_user = user;
    m_name->setText(user.displayName);
    m_title->setText(user.title);
    m_userBlock->setAccessibleName(user.displayName);
    ++m_avatarGeneration;
    showInitial();
    if (!user.avatarUrl.isEmpty())
        loadAvatar(user.avatarUrl);
}

void AppSidebar::showInitial() {
    m_avatar->setPixmap(initialBadge(m_user.initial(), font(), devicePixelRatioF()));
}

QCoro::Task<> AppSidebar::loadAvatar(QString url) {
    QPointer<AppSidebar> self(this);
    const int generation = m_avatarGeneration;
    const auto image = co_await m_requests.fetchImage(url);
    if (!self || generation != m_avatarGeneration || !image)
        co_return;
    const QImage picture = QImage::fromData(image->bytes);
    if (!picture.isNull())
        m_avatar->setPixmap(roundPixmap(picture, devicePixelRatioF()));
}

void AppSidebar::openUserMenu() {
    const QPoint below = m_userBlock->mapToGlobal(QPoint(12, m_userBlock->height() - 4));
    m_menu->setFixedWidth(m_userBlock->width() - 24);
    m_menu->popup(below, window()->geometry(), 6);
}

void AppSidebar::onMenuChosen(int index) {
    switch (index) {
    case Profile:
        m_router.push(routeNames::personalInfo);
        break;
    case Settings:
        m_router.push(routeNames::settings);
        break;
    case SignOut:
        if (m_signOut)
            m_signOut();
        break;
    default:
        break;
    }
}

} // namespace hc
