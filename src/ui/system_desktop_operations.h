#pragma once

#include "core/desktop_operations.h"

#include <QPointer>
#include <QWidget>

namespace hc {

// The desktop operations of the running system: the default browser, the clipboard and a save
// dialog over the given window.
class SystemDesktopOperations final : public DesktopOperations {
public:
    explicit SystemDesktopOperations(QWidget* dialogParent = nullptr) : m_parent(dialogParent) {}

    void setDialogParent(QWidget* parent) { m_parent = parent; }

    QCoro::Task<Status> openExternal(QString address) override;
    QCoro::Task<Status> copyText(QString text) override;
    QCoro::Task<Status> openFolder(QString folder) override;
    QCoro::Task<Result<bool>> savePngImage(QByteArray bytes, QString defaultName,
                                           QString title) override;

private:
    QPointer<QWidget> m_parent;
};

// Writes the whole file or leaves what was there untouched; true when written.
Result<bool> writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace hc
