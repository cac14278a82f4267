#include "frame/views/coming_soon_view.h"

#include "frame/router.h"
#include "frame/sidebar_menu.h"
#include "frame/views/page_header.h"
#include "frame/views/sub_page_header.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/views/title_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hc {

ComingSoonView::ComingSoonView(const ViewContext& context, const RouteLocation& location,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    const RouteRecord& route = *location.route;
    const QString icon = sectionIcon(route.activeNav());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 20, 24, 24);
    body->setSpacing(16);
    if (!route.inHome) {
        // A top-level screen brings its own light title bar.
        auto* bar = new TitleBar(context, this);
        bar->setTone(TitleBar::Tone::Light);
        bar->setBrand(false);
        layout->addWidget(bar);
    } else if (route.fullscreen) {
        layout->addWidget(new SubPageHeader(route.title, QString(), icon, context.router, this));
    } else {
        body->addWidget(new PageHeader(route.title, QString(), icon, this));
    }
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("emptyCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 48, 24, 48);
    cardLayout->setSpacing(14);
    cardLayout->addStretch(1);
    auto* picture = new QLabel(card);
    picture->setObjectName(QStringLiteral("emptyIcon"));
    picture->setFixedSize(72, 72);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(
        svgPixmap(QStringLiteral("construction"), theme::textTertiary, 34, devicePixelRatioF()));
    cardLayout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("此功能即将上线"), card);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(text);
    cardLayout->addStretch(1);
    body->addWidget(card, 1);
    layout->addLayout(body, 1);
}

} // namespace hc
