#include "update/views/update_dialog.h"

#include "shell/commands/shell_commands.h"
#include "ui/confirm_dialog.h"
#include "ui/theme.h"
#include "update/update_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace hc {

namespace {

QLabel* bodyLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

UpdateDialog::UpdateDialog(QWidget* host, UpdateStore& store, ShellCommands& commands)
    : BaseModal(host), m_store(store), m_commands(commands) {
    setPanelWidth(480);
    setClosable(false);
    setMaskClosable(false);
    m_badge =
        makeIconBadge({QStringLiteral("download"), theme::primary, theme::primarySoft}, panel());
    iconLayout()->addWidget(m_badge, 0, Qt::AlignTop);

    m_lead = bodyLabel(QStringLiteral("updateLead"));
    auto* section = bodyLabel(QStringLiteral("updateSection"));
    section->setText(QStringLiteral("更新内容"));
    m_content = bodyLabel(QStringLiteral("updateContent"));
    m_content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_state = bodyLabel(QStringLiteral("updateState"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("updateProgress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    QVBoxLayout* body = bodyLayout();
    body->setSpacing(10);
    body->addWidget(m_lead);
    body->addSpacing(4);
    body->addWidget(section);
    body->addWidget(m_content);
    body->addSpacing(4);
    body->addWidget(m_state);
    body->addWidget(m_progress);

    footerLayout()->addStretch();
    m_ignore = addButton(QStringLiteral("updateIgnore"), false);
    m_ignore->setText(QStringLiteral("忽略此版本"));
    m_exit = addButton(QStringLiteral("updateExit"), false);
    m_exit->setText(QStringLiteral("关闭应用"));
    m_later = addButton(QStringLiteral("updateLater"), false);
    m_cancel = addButton(QStringLiteral("updateCancel"), false);
    m_cancel->setText(QStringLiteral("取消下载"));
    m_primary = addButton(QStringLiteral("updatePrimary"), true);

    connect(m_ignore, &QPushButton::clicked, this, &UpdateDialog::skipVersion);
    connect(m_later, &QPushButton::clicked, this, &UpdateDialog::hideLater);
    connect(m_exit, &QPushButton::clicked, this, &UpdateDialog::exitApplication);
    connect(m_cancel, &QPushButton::clicked, &m_store, &UpdateStore::cancelDownload);
    connect(m_primary, &QPushButton::clicked, this, [this] {
        // The store outlives the prompt and guards its own operations.
        if (m_store.status() == UpdateStatus::Launched || m_store.status() == UpdateStatus::Error)
            (void)m_store.relaunchInstaller();
        else
            (void)m_store.startUpdate();
    });
    connect(&m_store, &UpdateStore::changed, this, &UpdateDialog::render);
    render();
}

QPushButton* UpdateDialog::addButton(const QString& objectName, bool primary) {
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(88);
    if (primary)
        button->setProperty("variant", QStringLiteral("primary"));
    footerLayout()->addWidget(button);
    return button;
}

void UpdateDialog::render() {
    const auto& info = m_store.versionInfo();
    if (!m_store.dialogVisible() || !info) {
        m_shownStatus.reset();
        if (isOpen())
            closeModal();
        return;
    }
    const UpdateStatus status = m_store.status();
    // Progress arrives many times a second: only the state line, the bar and the button change.
    if (status == UpdateStatus::Downloading && m_shownStatus == status && isOpen()) {
        renderProgress();
        return;
    }
    m_shownStatus = status;
    const bool forced = info->isForceUpdate;
    setTitle(forced ? QStringLiteral("检测到重要更新") : QStringLiteral("发现新版本"));
    setSubtitle(u"最新版本：v" + info->latestVersion);
    m_lead->setText(forced ? QStringLiteral("当前版本需要尽快升级后继续使用。")
                           : QStringLiteral("建议升级到最新版本以获得更稳定的体验。"));
    const QString content = info->updateContent.trimmed();
    m_content->setText(content.isEmpty() ? QStringLiteral("修复已知问题，优化桌面端使用体验。")
                                         : content);

    m_progress->setVisible(status == UpdateStatus::Downloading);
    m_state->setProperty("tone",
                         status == UpdateStatus::Error ? QStringLiteral("error") : QString());
    m_state->style()->unpolish(m_state);
    m_state->style()->polish(m_state);
    switch (status) {
    case UpdateStatus::Downloading:
        break; // renderProgress

    case UpdateStatus::Launching:
        m_state->setText(QStringLiteral("安装包已下载完成，正在启动安装程序…"));
        break;
    case UpdateStatus::Launched:
        m_state->setText(QStringLiteral("安装程序已启动，安装完成后将重新打开医生工作站。"));
        break;
    case UpdateStatus::Error:
        m_state->setText(m_store.errorMessage().value_or(QStringLiteral("更新失败，请稍后重试。")));
        break;
    case UpdateStatus::Checking:
    case UpdateStatus::Idle:
    case UpdateStatus::Available:
        m_state->setText(
            QStringLiteral("请先保存当前工作。下载安装包后，工作站将退出，更新完成后自动"
                           "重新打开。"));
        break;
    }
    renderFooter(forced);
    renderProgress();
    if (!isOpen())
        open();
    fitBody();
}

void UpdateDialog::renderProgress() {
    const int percent = downloadPercent(m_store.downloadProgress());
    m_progress->setValue(percent);
    if (m_store.status() != UpdateStatus::Downloading)
        return;
    m_state->setText(u"正在应用内下载安装包：" + QString::number(percent) + u'%');
    m_primary->setText(u"下载中 " + QString::number(percent) + u'%');
}

// The frame sizes its scrolling body by the body's hint, which ignores wrapped lines; the notes
// and the state line wrap, so the body asks for its real height (up to half the window).
void UpdateDialog::fitBody() {
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("modalScroll"));
    if (!scroll || !scroll->widget() || !parentWidget())
        return;
    const int wanted = scroll->widget()->layout()->totalHeightForWidth(panel()->width());
    scroll->setMinimumHeight(std::min(wanted, parentWidget()->height() / 2));
    setPanelWidth(480); // places the panel anew
    panel()->layout()->activate();
    footerLayout()->activate();
}

void UpdateDialog::renderFooter(bool forced) {
    const UpdateStatus status = m_store.status();
    bool ignore = false, later = false, exit = false, cancel = false, primaryEnabled = true;
    QString primary;
    switch (status) {
    case UpdateStatus::Checking:
        primary = QStringLiteral("正在重新检查版本…");
        primaryEnabled = false;
        break;
    case UpdateStatus::Downloading:
        cancel = true; // the label follows the progress (renderProgress)
        primaryEnabled = false;
        break;
    case UpdateStatus::Launching:
        exit = forced;
        primary = QStringLiteral("正在启动安装程序...");
        primaryEnabled = false;
        break;
    case UpdateStatus::Launched:
        later = !forced;
        exit = forced;
        m_later->setText(QStringLiteral("稍后安装"));
        primary = QStringLiteral("重新启动安装程序");
        break;
    case UpdateStatus::Error:
        later = !forced;
        exit = forced;
        m_later->setText(QStringLiteral("稍后提醒"));
        primary = QStringLiteral("重试");
        break;
    case UpdateStatus::Idle:
    case UpdateStatus::Available:
        ignore = later = !forced;
        exit = forced;
        m_later->setText(QStringLiteral("稍后提醒"));
        primary = QStringLiteral("下载并安装");
        break;
    }
    m_ignore->setVisible(ignore);
    m_later->setVisible(later);
    m_exit->setVisible(exit);
    m_cancel->setVisible(cancel);
    if (status != UpdateStatus::Downloading)
        m_primary->setText(primary);
    m_primary->setEnabled(primaryEnabled);
}

void UpdateDialog::hideLater() {
    m_store.remindLater();
    m_store.setDialogVisible(false);
}

void UpdateDialog::skipVersion() {
    m_store.ignoreThisVersion();
    m_store.setDialogVisible(false);
}

void UpdateDialog::exitApplication() {
    if (m_commands.isHosted())
        (void)m_commands.invoke(QStringLiteral("exit_app"));
}

} // namespace hc
