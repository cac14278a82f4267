#pragma once

#include "settings/password_form.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class BusyButton;
class CompositionWatch;
class PasswordInput;
class SubPageHeader;
struct ViewContext;

// "修改登录密码" or "设置登录密码": the doctor changes their password, or sets one when they
// have none (also when the service could not tell). After success the page goes back.
class ChangePasswordView : public QWidget {
    Q_OBJECT
public:
    static constexpr int returnDelayMs = 1000;

    explicit ChangePasswordView(const ViewContext& context, QWidget* parent = nullptr);

    // Nothing while the service is asked.
    std::optional<passwordForm::Mode> mode() const { return m_mode; }
    SubPageHeader* header() const { return m_header; }
    QLabel* heading() const { return m_heading; }
    PasswordInput* oldField() const { return m_old; }
    PasswordInput* newField() const { return m_new; }
    PasswordInput* confirmField() const { return m_confirm; }
    QLabel* oldError() const { return m_oldError; }
    QLabel* newError() const { return m_newError; }
    QLabel* confirmError() const { return m_confirmError; }
    BusyButton* submitButton() const { return m_submit; }
    QLabel* tips() const { return m_tips; }
    // Tests shorten the pause before going back.
    void setReturnDelay(int ms) { m_returnDelay = ms; }

    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildForm();
    PasswordInput* addField(QVBoxLayout* form, const QString& label, const QString& placeholder,
                            QLabel** error);
    void applyMode(passwordForm::Mode mode);
    void showErrors(const passwordForm::Errors& errors);
    void goBack();
    QCoro::Task<> askMode();
    QCoro::Task<> send(passwordForm::Mode mode, QString oldPassword, QString newPassword);

    const ViewContext& m_context;
    SubPageHeader* m_header;
    QStackedWidget* m_states;
    QLabel* m_heading = nullptr;
    QLabel* m_line = nullptr;
    QWidget* m_oldRow = nullptr;
    PasswordInput* m_old = nullptr;
    PasswordInput* m_new = nullptr;
    PasswordInput* m_confirm = nullptr;
    QLabel* m_oldError = nullptr;
    QLabel* m_newError = nullptr;
    QLabel* m_confirmError = nullptr;
    BusyButton* m_submit = nullptr;
    QLabel* m_tips = nullptr;
    CompositionWatch* m_composition = nullptr;
    std::optional<passwordForm::Mode> m_mode;
    bool m_sending = false;
    bool m_done = false;
    int m_returnDelay = returnDelayMs;
};

} // namespace hc
