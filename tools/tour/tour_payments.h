#pragma once

#include "core/desktop_operations.h"

#include <QStringList>

namespace hc::tour {

class TourDriver;

// The desktop during the tour: addresses are noted instead of opening a browser, and the save
// dialog is answered "cancelled", so the tour never leaves the window or writes a file.
class TourDesktop final : public DesktopOperations {
public:
    QCoro::Task<Status> openExternal(QString address) override;
    QCoro::Task<Status> copyText(QString text) override;
    QCoro::Task<Status> openFolder(QString folder) override;
    QCoro::Task<Result<bool>> savePngImage(QByteArray bytes, QString defaultName,
                                           QString title) override;

    const QStringList& opened() const { return m_opened; }

private:
    QStringList m_opened;
};

// The online payment in its three modes and the payment handed to the patient, each in the
// states the demo backend can bring about.
void paymentDialogs(TourDriver& driver);

} // namespace hc::tour
