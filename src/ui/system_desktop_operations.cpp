#include "ui/system_desktop_operations.h"

#include "core/async.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace hc {

QCoro::Task<Status> SystemDesktopOperations::openExternal(QString address) {
    const std::optional<QUrl> url = browserAddress(address);
    if (!url)
        co_return Status::fail(QStringLiteral("只能在浏览器中打开 http 或 https 地址"));
    if (!QDesktopServices::openUrl(*url))
        co_return Status::fail(QStringLiteral("系统没有可用的浏览器"));
    co_return okStatus();
}

QCoro::Task<Status> SystemDesktopOperations::openFolder(QString folder) {
    if (!QFileInfo(folder).isDir())
        co_return Status::fail(QStringLiteral("文件夹不存在：") + folder);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        co_return Status::fail(QStringLiteral("系统无法打开文件夹：") + folder);
    co_return okStatus();
}

QCoro::Task<Status> SystemDesktopOperations::copyText(QString text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard)
        clipboard->setText(text);
    // Another program may hold the clipboard: only what reads back counts as copied.
    if (!clipboard || clipboard->text() != text)
        co_return Status::fail(QStringLiteral("无法写入剪贴板"));
    co_return okStatus();
}

QCoro::Task<Result<bool>>
SystemDesktopOperations::savePngImage(QByteArray bytes, QString defaultName, QString title) {
    QPointer<QFileDialog> dialog = new QFileDialog(m_parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PNG (*.png)"));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->selectFile(defaultName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_await nextEmission(dialog.data(), &QFileDialog::finished);
    if (!dialog)
        co_return Result<bool>::ok(false);
    const bool accepted = dialog->result() == QDialog::Accepted;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (!accepted || chosen.isEmpty())
        co_return Result<bool>::ok(false);
    co_return writeWholeFile(chosen.first(), bytes);
}

Result<bool> writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Result<bool>::fail(file.errorString());
    return Result<bool>::ok(true);
}

} // namespace hc
