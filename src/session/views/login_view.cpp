#include "session/views/login_view.h"

#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "core/auth/login_rules.h"
#include "core/feedback.h"
#include "frame/router.h"
#include "session/views/brand_mark.h"
#include "session/views/login_brand_panel.h"
#include "ui/busy_button.h"
#include "ui/composition_watch.h"
#include "ui/password_input.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/views/window_drag.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

// Reserves its line so that a message appearing never shifts the form.
QLabel* errorLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldError"));
    label->setTextFormat(Qt::PlainText);
    label->setFixedHeight(20);
    return label;
}

QLineEdit* lineField(const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setObjectName(QStringLiteral("loginField"));
    return field;
}

QCoro::Task<bool> signInBy(AuthStore& auth, LoginView::Tab tab, const QString& phone,
                           const QString& secret) {
    return tab == LoginView::Tab::Code ? auth.loginWithSms(phone, secret)
                                       : auth.loginWithPassword(phone, secret);
}

} // namespace

LoginView::LoginView(const ViewContext& context, const RouteLocation&, QWidget* parent)
    : QWidget(parent), m_context(context), m_composition(new CompositionWatch(this)) {
    setObjectName(QStringLiteral("loginView"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(lightTitleBar(context, this));
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    outer->addLayout(layout, 1);
    auto* brand = new LoginBrandPanel(context.app.settings().logoPath, this);
    layout->addWidget(brand, 5);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->addStretch(1);
    sideLayout->addWidget(buildForm(), 0, Qt::AlignHCenter);
    sideLayout->addStretch(1);
    layout->addWidget(side, 6);

    new DragOnPointerMove(brand);
    new DragOnPointerMove(side);
    for (QWidget* field : {static_cast<QWidget*>(m_phone), static_cast<QWidget*>(m_code),
                           static_cast<QWidget*>(m_password)}) {
        m_composition->watch(field);
        field->installEventFilter(this);
    }
    connect(&context.app.auth(), &AuthStore::changed, this, &LoginView::syncWithStore);
    syncWithStore();
}

QWidget* LoginView::buildForm() {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedWidth(420);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(40, 40, 40, 36);
    form->setSpacing(0);

    auto* title = new QLabel(QStringLiteral("欢迎回来"), card);
    title->setObjectName(QStringLiteral("loginTitle"));
    form->addWidget(title);
    form->addSpacing(6);
    auto* subtitle = new QLabel(QStringLiteral("请登录您的医生账号"), card);
    subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    form->addWidget(subtitle);
    form->addSpacing(28);

    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(28);
    m_tabs = new QButtonGroup(card);
    const QString tabTexts[] = {QStringLiteral("验证码登录"), QStringLiteral("密码登录")};
    for (int i = 0; i < 2; ++i) {
        auto* tab = new QPushButton(tabTexts[i], card);
        tab->setObjectName(QStringLiteral("loginTab"));
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        m_tabs->addButton(tab, i);
        tabRow->addWidget(tab);
    }
    tabRow->addStretch(1);
    m_tabs->button(0)->setChecked(true);
    form->addLayout(tabRow);
    auto* divider = new QFrame(card);
    divider->setObjectName(QStringLiteral("loginTabDivider"));
    divider->setFixedHeight(1);
    form->addWidget(divider);
    form->addSpacing(24);

    form->addWidget(fieldLabel(QStringLiteral("手机号"), card));
    form->addSpacing(8);
    m_phone = lineField(QStringLiteral("请输入11位手机号"), card);
    form->addWidget(m_phone);
    m_phoneError = errorLine(card);
    form->addWidget(m_phoneError);
    form->addSpacing(6);

    m_secretStack = new QStackedWidget(card);
    auto* codePage = new QWidget(m_secretStack);
    auto* codeLayout = new QVBoxLayout(codePage);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(0);
    codeLayout->addWidget(fieldLabel(QStringLiteral("验证码"), codePage));
    codeLayout->addSpacing(8);
    codeLayout->addWidget(buildCodeRow(codePage));
    m_codeError = errorLine(codePage);
    codeLayout->addWidget(m_codeError);

    auto* passwordPage = new QWidget(m_secretStack);
    auto* passwordLayout = new QVBoxLayout(passwordPage);
    passwordLayout->setContentsMargins(0, 0, 0, 0);
    passwordLayout->setSpacing(0);
    passwordLayout->addWidget(fieldLabel(QStringLiteral("密码"), passwordPage));
    passwordLayout->addSpacing(8);
    m_password = new PasswordInput(passwordPage);
    m_password->setObjectName(QStringLiteral("loginField"));
    m_password->setPlaceholderText(QStringLiteral("请输入密码"));
    passwordLayout->addWidget(m_password);
    m_passwordError = errorLine(passwordPage);
    passwordLayout->addWidget(m_passwordError);

    m_secretStack->addWidget(codePage);
    m_secretStack->addWidget(passwordPage);
    form->addWidget(m_secretStack);
    form->addSpacing(10);

    m_banner = buildBanner(card);
    form->addWidget(m_banner);
    form->addSpacing(8);

    m_submit = new BusyButton(QStringLiteral("登 录"), card);
    m_submit->setObjectName(QStringLiteral("loginSubmit"));
    m_submit->setProperty("variant", QStringLiteral("primary"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setFixedHeight(46);
    form->addWidget(m_submit);

    connect(m_tabs, &QButtonGroup::idClicked, this,
            [this](int id) { selectTab(static_cast<Tab>(id)); });
    connect(m_submit, &QPushButton::clicked, this, &LoginView::submit);
    connect(m_smsButton, &QPushButton::clicked, this, &LoginView::requestCode);
    keepDigits(m_phone, loginRules::phoneDigits);
    keepDigits(m_code, loginRules::codeDigits);
    return card;
}

QWidget* LoginView::buildCodeRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_code = lineField(QStringLiteral("请输入6位验证码"), row);
    layout->addWidget(m_code, 1);
    m_smsButton = new BusyButton(QStringLiteral("获取验证码"), row);
    m_smsButton->setObjectName(QStringLiteral("smsButton"));
    m_smsButton->setCursor(Qt::PointingHandCursor);
    m_smsButton->setFixedWidth(128);
    layout->addWidget(m_smsButton);
    return row;
}

QFrame* LoginView::buildBanner(QWidget* parent) {
    auto* banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("loginErrorBanner"));
    auto* layout = new QHBoxLayout(banner);
    layout->setContentsMargins(12, 9, 8, 9);
    layout->setSpacing(8);
    auto* icon = new QLabel(banner);
    icon->setPixmap(svgPixmap(QStringLiteral("error"), theme::danger, 16, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);
    m_bannerText = new QLabel(banner);
    m_bannerText->setObjectName(QStringLiteral("loginErrorText"));
    m_bannerText->setTextFormat(Qt::PlainText);
    m_bannerText->setWordWrap(true);
    layout->addWidget(m_bannerText, 1);
    m_bannerClose = new QToolButton(banner);
    m_bannerClose->setObjectName(QStringLiteral("loginErrorClose"));
    m_bannerClose->setIcon(svgIcon(QStringLiteral("close"), theme::danger));
    m_bannerClose->setAccessibleName(QStringLiteral("关闭提示"));
    m_bannerClose->setToolTip(QStringLiteral("关闭提示"));
    m_bannerClose->setCursor(Qt::PointingHandCursor);
    m_bannerClose->setAutoRaise(true);
    layout->addWidget(m_bannerClose, 0, Qt::AlignTop);
    connect(m_bannerClose, &QToolButton::clicked, this,
            [this] { m_context.app.auth().clearError(); });
    return banner;
}

void LoginView::keepDigits(QLineEdit* field, int maxDigits) {
    connect(field, &QLineEdit::textEdited, field, [field, maxDigits](const QString& text) {
        const QString digits = loginRules::digitsOnly(text, maxDigits);
        if (digits != text) {
            const int cursor = field->cursorPosition() - (text.size() - digits.size());
            field->setText(digits);
            field->setCursorPosition(qMax(0, cursor));
        }
    });
}

LoginView::Tab LoginView::tab() const {
    return static_cast<Tab>(m_tabs->checkedId());
}

void LoginView::selectTab(Tab tab) {
    m_tabs->button(static_cast<int>(tab))->setChecked(true);
    m_secretStack->setCurrentIndex(static_cast<int>(tab));
    clearFieldErrors();
}

void LoginView::clearFieldErrors() {
    m_codeFieldError.reset();
    showError(m_phoneError, std::nullopt);
    showError(m_passwordError, std::nullopt);
    syncWithStore();
}

void LoginView::showError(QLabel* label, const std::optional<QString>& error) {
    label->setText(error.value_or(QString()));
    label->setAccessibleName(error.value_or(QString()));
}

void LoginView::submit() {
    // The button is disabled while a sign-in runs; Enter in a field must wait just the same
    // (a second attempt would spend the one-time code).
    if (m_context.app.auth().loginStatus() == AuthStore::LoginStatus::Loading)
        return;
    const Tab current = tab();
    const QString phone = m_phone->text();
    const auto phoneError = loginRules::phoneError(phone);
    showError(m_phoneError, phoneError);
    std::optional<QString> secretError;
    QString secret;
    if (current == Tab::Code) {
        secret = m_code->text();
        secretError = m_codeFieldError = loginRules::codeError(secret);
        syncWithStore();
    } else {
        secret = m_password->text();
        secretError = loginRules::passwordError(secret);
        showError(m_passwordError, secretError);
    }
    if (phoneError || secretError)
        return;
    signIn(current, phone, secret);
}

QCoro::Task<> LoginView::signIn(Tab tab, QString phone, QString secret) {
    QPointer<LoginView> self(this);
    Router& router = m_context.router;
    const bool signedIn = co_await signInBy(m_context.app.auth(), tab, phone, secret);
    if (self && signedIn)
        router.replacePath(QStringLiteral("/"));
}

void LoginView::requestCode() {
    const QString phone = m_phone->text();
    if (!loginRules::isCompletePhone(phone)) {
        m_context.feedback.warning(QStringLiteral("请输入正确的手机号"));
        return;
    }
    m_codeFieldError.reset();
    sendCode(phone);
}

QCoro::Task<> LoginView::sendCode(QString phone) {
    QPointer<LoginView> self(this);
    Feedback& feedback = m_context.feedback;
    const bool sent = co_await m_context.app.auth().sendSmsCode(phone);
    if (self && sent)
        feedback.success(QStringLiteral("验证码已发送"));
}

void LoginView::syncWithStore() {
    const AuthStore& auth = m_context.app.auth();
    const AuthStore::SmsState& sms = auth.sms();
    m_smsButton->setLabel(sms.countdown > 0 ? QStringLiteral("%1s").arg(sms.countdown)
                                            : QStringLiteral("获取验证码"));
    m_smsButton->setBusy(sms.isSending);
    m_smsButton->setEnabled(sms.canSend && !sms.isSending);
    showError(m_codeError, m_codeFieldError ? m_codeFieldError : sms.error);

    const bool loading = auth.loginStatus() == AuthStore::LoginStatus::Loading;
    m_submit->setBusy(loading);
    m_submit->setLabel(loading ? QStringLiteral("登录中") : QStringLiteral("登 录"));
    m_submit->setEnabled(!loading);

    const QString error = auth.errorMessage().value_or(QString());
    m_banner->setVisible(!error.isEmpty());
    m_bannerText->setText(error);
}

bool LoginView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_composition->composing()) {
            submit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace hc
