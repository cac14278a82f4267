#pragma once

#include <QCoroTask>
#include <QWidget>

namespace hc {

struct RouteLocation;
struct ViewContext;

// The first screen: restores the stored sign-in, stays at least 700 ms so it never flickers, then
// goes on to the requested screen or to sign-in.
class SplashView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumShowMs = 700;

    SplashView(const ViewContext& context, const RouteLocation& location,
               QWidget* parent = nullptr);

private:
    QCoro::Task<> restoreAndContinue(QString redirect);
    void continueTo(const QString& redirect);

    const ViewContext& m_context;
};

} // namespace hc
