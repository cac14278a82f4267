#pragma once

#include <QCoroTask>
#include <QWidget>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace hc {

class BusyButton;
class CompositionWatch;
class PasswordInput;
struct RouteLocation;
struct ViewContext;

// The sign-in screen: by SMS code (first) or by password.
class LoginView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { Code = 0, Password = 1 };

    LoginView(const ViewContext& context, const RouteLocation& location, QWidget* parent = nullptr);

    Tab tab() const;
    void selectTab(Tab tab);
    // Validates the fields of the current tab and signs in when they are valid.
    void submit();

    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* codeField() const { return m_code; }
    PasswordInput* passwordField() const { return m_password; }
    BusyButton* smsButton() const { return m_smsButton; }
    BusyButton* submitButton() const { return m_submit; }
    QLabel* phoneError() const { return m_phoneError; }
    QLabel* codeError() const { return m_codeError; }
    QLabel* passwordError() const { return m_passwordError; }
    QFrame* errorBanner() const { return m_banner; }
    QToolButton* bannerCloseButton() const { return m_bannerClose; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildCodeRow(QWidget* parent);
    QFrame* buildBanner(QWidget* parent);
    void keepDigits(QLineEdit* field, int maxDigits);
    void clearFieldErrors();
    void showError(QLabel* label, const std::optional<QString>& error);
    void requestCode();
    void syncWithStore();
    QCoro::Task<> sendCode(QString phone);
    QCoro::Task<> signIn(Tab tab, QString phone, QString secret);

    const ViewContext& m_context;
    QButtonGroup* m_tabs = nullptr;
    QStackedWidget* m_secretStack = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_code = nullptr;
    PasswordInput* m_password = nullptr;
    BusyButton* m_smsButton = nullptr;
    BusyButton* m_submit = nullptr;
    QLabel* m_phoneError = nullptr;
    QLabel* m_codeError = nullptr;
    QLabel* m_passwordError = nullptr;
    QFrame* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QToolButton* m_bannerClose = nullptr;
    CompositionWatch* m_composition = nullptr;
    std::optional<QString> m_codeFieldError; // the form's own rule; a send failure shows otherwise
};

} // namespace hc
