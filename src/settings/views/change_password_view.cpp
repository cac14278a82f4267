#include "settings/views/change_password_view.h"

#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/sub_page_header.h"
#include "ui/busy_button.h"
#include "ui/composition_watch.h"
#include "ui/password_input.h"
#include "ui/spinner.h"
#include "ui/view_context.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace hc {

namespace {

QWidget* centredSpinner() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch(2);
    column->addWidget(new Spinner(32, page), 0, Qt::AlignHCenter);
    column->addStretch(3);
    return page;
}

void showError(QLabel* label, const std::optional<QString>& error) {
    label->setText(error.value_or(QString()));
}

} // namespace

ChangePasswordView::ChangePasswordView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_header(new SubPageHeader(passwordForm::askingTitle, QString(), QStringLiteral("shield"),
                                 context.router, this)),
      m_states(new QStackedWidget(this)), m_composition(new CompositionWatch(this)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    m_states->addWidget(centredSpinner());
    m_states->addWidget(buildForm());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_states, 1);
    askMode();
}

QWidget* ChangePasswordView::buildForm() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 32, 24, 24);

    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("settingsCard"));
    card->setFixedWidth(480);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(32, 28, 32, 28);
    form->setSpacing(0);
    m_heading = new QLabel(card);
    m_heading->setObjectName(QStringLiteral("formHeading"));
    m_line = new QLabel(card);
    m_line->setObjectName(QStringLiteral("settingsEntryDescription"));
    form->addWidget(m_heading);
    form->addSpacing(6);
    form->addWidget(m_line);
    form->addSpacing(22);

    m_oldRow = new QWidget(card);
    auto* oldForm = new QVBoxLayout(m_oldRow);
    oldForm->setContentsMargins(0, 0, 0, 0);
    oldForm->setSpacing(0);
    m_old =
        addField(oldForm, QStringLiteral("旧密码"), QStringLiteral("请输入旧密码"), &m_oldError);
    form->addWidget(m_oldRow);
    m_new = addField(form, QStringLiteral("新密码"), QStringLiteral("请输入新密码（至少6位）"),
                     &m_newError);
    m_confirm = addField(form, QStringLiteral("确认新密码"), QStringLiteral("请再次输入新密码"),
                         &m_confirmError);
    form->addSpacing(8);
    m_submit = new BusyButton(QString(), card);
    m_submit->setObjectName(QStringLiteral("passwordSubmit"));
    m_submit->setProperty("variant", QStringLiteral("primary"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setMinimumHeight(40);
    connect(m_submit, &QPushButton::clicked, this, &ChangePasswordView::submit);
    form->addWidget(m_submit);
    form->addSpacing(20);
    m_tips = new QLabel(card);
    m_tips->setObjectName(QStringLiteral("passwordTips"));
    m_tips->setTextFormat(Qt::PlainText);
    form->addWidget(m_tips);

    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

PasswordInput* ChangePasswordView::addField(QVBoxLayout* form, const QString& label,
                                            const QString& placeholder, QLabel** error) {
    QWidget* parent = form->parentWidget();
    auto* caption = new QLabel(label, parent);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    auto* field = new PasswordInput(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(label);
    field->setMinimumHeight(36);
    field->installEventFilter(this);
    m_composition->watch(field);
    // The line is reserved so that a message appearing never shifts the form.
    *error = new QLabel(parent);
    (*error)->setObjectName(QStringLiteral("fieldError"));
    (*error)->setTextFormat(Qt::PlainText);
    (*error)->setFixedHeight(22);
    form->addWidget(caption);
    form->addSpacing(8);
    form->addWidget(field);
    form->addWidget(*error);
    form->addSpacing(4);
    return field;
}

QCoro::Task<> ChangePasswordView::askMode() {
    QPointer<ChangePasswordView> self(this);
    const bool hasPassword = co_await m_context.app.auth().hasPassword();
    if (!self)
        co_return;
    // A question that failed counts as no password: the doctor can still set one.
    applyMode(hasPassword ? passwordForm::Mode::Change : passwordForm::Mode::Set);
}

void ChangePasswordView::applyMode(passwordForm::Mode mode) {
    m_mode = mode;
    const passwordForm::Texts texts = passwordForm::textsFor(mode);
    m_header->setTitle(texts.title);
    m_heading->setText(texts.heading);
    m_line->setText(texts.line);
    m_submit->setLabel(texts.button);
    m_tips->setText(texts.tips.join(u'\n'));
    m_oldRow->setVisible(mode == passwordForm::Mode::Change);
    m_states->setCurrentIndex(1);
    (mode == passwordForm::Mode::Change ? m_old : m_new)->setFocus();
}

bool ChangePasswordView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !m_composition->composing()) {
            submit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChangePasswordView::submit() {
    if (!m_mode || m_sending || m_done)
        return;
    const passwordForm::Fields fields{m_old->text(), m_new->text(), m_confirm->text()};
    const passwordForm::Errors errors = passwordForm::validate(*m_mode, fields);
    showErrors(errors);
    if (!errors.any())
        send(*m_mode, fields.oldPassword, fields.newPassword);
}

void ChangePasswordView::showErrors(const passwordForm::Errors& errors) {
    showError(m_oldError, errors.oldPassword);
    showError(m_newError, errors.newPassword);
    showError(m_confirmError, errors.confirmation);
}

QCoro::Task<> ChangePasswordView::send(passwordForm::Mode mode, QString oldPassword,
                                       QString newPassword) {
    QPointer<ChangePasswordView> self(this);
    AuthStore& auth = m_context.app.auth();
    Feedback& feedback = m_context.feedback;
    m_sending = true;
    m_submit->setBusy(true);
    QCoro::Task<bool> action = mode == passwordForm::Mode::Change
                                   ? auth.changePassword(oldPassword, newPassword)
                                   : auth.setPassword(newPassword);
    const bool done = co_await std::move(action);
    if (!self)
        co_return;
    m_sending = false;
    m_submit->setBusy(false);
    if (!done) {
        const QString message = auth.errorMessage().value_or(QString());
        feedback.error(message.isEmpty() ? QStringLiteral("操作失败") : message);
        co_return;
    }
    m_done = true;
    feedback.success(passwordForm::textsFor(mode).success);
    QTimer::singleShot(m_returnDelay, this, &ChangePasswordView::goBack);
}

void ChangePasswordView::goBack() {
    Router& router = m_context.router;
    if (router.canGoBack())
        router.back();
    else
        router.replace(routeNames::settings);
}

} // namespace hc
