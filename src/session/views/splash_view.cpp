#include "session/views/splash_view.h"

#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "frame/router.h"
#include "session/views/brand_mark.h"
#include "ui/spinner.h"
#include "ui/view_context.h"
#include "window/views/window_drag.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace hc {

SplashView::SplashView(const ViewContext& context, const RouteLocation& location, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("splashView"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(lightTitleBar(context, this));
    auto* body = new QWidget(this);
    outer->addWidget(body, 1);

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 64);
    layout->addStretch(1);

    auto* logo = brandLogo(context.app.settings().logoPath, 88, this);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(22);

    auto* name = new QLabel(productName(), this);
    name->setObjectName(QStringLiteral("splashTitle"));
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    auto* tagline = new QLabel(QStringLiteral("医生 PC 端 · 专业的中医诊疗管理系统"), this);
    tagline->setObjectName(QStringLiteral("splashTagline"));
    layout->addWidget(tagline, 0, Qt::AlignHCenter);
    layout->addSpacing(40);

    auto* status = new QWidget(this);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    statusRow->addWidget(new Spinner(18, status));
    auto* statusText = new QLabel(QStringLiteral("正在检查登录状态..."), status);
    statusText->setObjectName(QStringLiteral("splashStatus"));
    statusRow->addWidget(statusText);
    layout->addWidget(status, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    new DragOnPointerMove(body);

    const QString redirect = location.queryValue(QStringLiteral("redirect"));
    restoreAndContinue(redirect);
}

QCoro::Task<> SplashView::restoreAndContinue(QString redirect) {
    QPointer<SplashView> self(this);
    QElapsedTimer shown;
    shown.start();

    co_await m_context.app.auth().initializeAuth();
    if (!self)
        co_return;
    // The splash stays up a moment; the wait belongs to the view, so nothing is left waiting
    // when it goes.
    const qint64 left = std::max<qint64>(0, minimumShowMs - shown.elapsed());
    QTimer::singleShot(std::chrono::milliseconds(left), this,
                       [this, redirect] { continueTo(redirect); });
}

void SplashView::continueTo(const QString& redirect) {
    Router& router = m_context.router;
    router.markInitialized();
    if (m_context.app.auth().isLoggedIn())
        router.replacePath(redirect.isEmpty() ? QStringLiteral("/") : redirect);
    else
        router.replace(routeNames::login);
}

} // namespace hc
