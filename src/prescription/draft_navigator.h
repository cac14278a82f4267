#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace hc {

// What the follow-up entry needs of the frame, so that the draft store stays free of widgets:
// the one confirmation dialog, a warning notice and a change of route. A QObject, so that a flow
// that waits can tell when the navigator went away meanwhile.
class DraftNavigator : public QObject {
public:
    struct Confirmation {
        QString title;
        QString content;
        QString confirmText;
        QString cancelText;
    };

    ~DraftNavigator() override = default;
    // True when the doctor confirmed.
    virtual QCoro::Task<bool> askConfirm(Confirmation confirmation) = 0;
    virtual void notifyWarning(const QString& message) = 0;
    virtual void navigateTo(const QString& routeName) = 0;
};

} // namespace hc
