#pragma once

#include <QJsonObject>
#include <QString>

namespace hc {

class Clock;

namespace demo {

struct DemoSwitches;

// The one demo doctor every demo sign-in leads to.
inline constexpr int kDemoDoctorId = 1001;
inline constexpr char kDemoDoctorPhone[] = "13800000000";
// The fixed refresh token of every demo sign-in (12 characters).
inline constexpr char kDemoRefreshToken[] = "demo-refresh";

// The name the demo doctor signs with, on the profile and on every order.
QString demoDoctorName();
// The signed-in user record as the service sends it, flags set by the switches.
QJsonObject demoDoctorUser(const DemoSwitches& switches);
// The practitioner profile as GET /profile answers it.
QJsonObject demoDoctorProfile(const Clock& clock);
// A token of the three-part form without signature algorithm, valid for 7 days from now.
QString demoAccessToken(const Clock& clock);
// What both sign-in paths and the refresh answer.
QJsonObject demoSignIn(const DemoSwitches& switches, const Clock& clock);

} // namespace demo
} // namespace hc
