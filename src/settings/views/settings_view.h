#pragma once

#include "ui/screen_dialogs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class CloseButtonDialog;
class DesktopOperations;
class MultiplierSlider;
class PriceMultiplierStore;
class SettingsEntry;
struct ViewContext;

// "系统设置": the doctor's account pages, the price multiplier, the close button's behaviour,
// the update check, the diagnostic log's folder and sign-out.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(const ViewContext& context, QWidget* parent = nullptr);
    ~SettingsView() override;

    MultiplierSlider* multiplierSlider() const { return m_slider; }
    QLabel* multiplierValue() const { return m_value; }
    bool multiplierLoading() const;
    SettingsEntry* entry(const QString& title) const;
    // Built on first use over the window; it goes with the page.
    CloseButtonDialog* closeDialog();

    void checkForUpdate();
    // Shows the diagnostic log's folder in the system's file manager.
    QCoro::Task<> openLogFolder();
    void signOut();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildAccountSection();
    QWidget* buildPriceSection();
    QWidget* buildWindowSection();
    QWidget* buildAboutSection();
    QWidget* buildSignOutCard();
    void addSection(QVBoxLayout* column, const QString& title, QWidget* card);
    void showMultiplier(double value);
    void refreshClosePreference();
    QCoro::Task<> loadMultiplier();
    QCoro::Task<> runUpdateCheck();
    QCoro::Task<> runSignOut();

    const ViewContext& m_context;
    // The folder is opened through the screen's own operations when the program lends none.
    std::unique_ptr<DesktopOperations> m_ownDesktop;
    DesktopOperations* m_desktop;
    PriceMultiplierStore& m_multiplier;
    QStackedWidget* m_priceStates = nullptr;
    MultiplierSlider* m_slider = nullptr;
    QLabel* m_value = nullptr;
    SettingsEntry* m_closeEntry = nullptr;
    SettingsEntry* m_updateEntry = nullptr;
    QPointer<CloseButtonDialog> m_closeDialog;
    bool m_signingOut = false;
    ScreenDialogs m_dialogs; // last: the dialogs go before what they show
};

} // namespace hc
