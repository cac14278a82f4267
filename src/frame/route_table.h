#pragma once

#include <QList>
#include <QString>

namespace hc {

// One screen of the interface: its address, name and the properties the frame reads.
struct RouteRecord {
    QString path;  // may hold ":id" segments
    QString name;  // empty for the home frame itself
    QString title; // shown in the title bar while the route is shown
    QString nav;   // sidebar entry that counts as active; empty means the route's own name
    bool auth = false;
    bool fullscreen = false;
    bool keepAlive = false; // one view per route name, kept when the doctor leaves it
    bool inHome = false;    // shown inside the home frame

    bool isHomeRoot() const { return inHome && name.isEmpty(); }
    QString activeNav() const { return nav.isEmpty() ? name : nav; }
};

namespace routeNames {
inline const QString splash = QStringLiteral("splash");
inline const QString login = QStringLiteral("login");
inline const QString workbench = QStringLiteral("workbench");
inline const QString mall = QStringLiteral("mall");
inline const QString prescription = QStringLiteral("prescription");
inline const QString medicineEditor = QStringLiteral("medicine-editor");
inline const QString detailEditor = QStringLiteral("detail-editor");
inline const QString records = QStringLiteral("records");
inline const QString orderDetail = QStringLiteral("order-detail");
inline const QString tplPrescription = QStringLiteral("tpl-prescription");
inline const QString tplSymptom = QStringLiteral("tpl-symptom");
inline const QString tplAdvice = QStringLiteral("tpl-advice");
inline const QString ai = QStringLiteral("ai");
inline const QString patients = QStringLiteral("patients");
inline const QString patientDetail = QStringLiteral("patient-detail");
inline const QString settings = QStringLiteral("settings");
inline const QString personalInfo = QStringLiteral("personal-info");
inline const QString changePassword = QStringLiteral("change-password");
inline const QString addresses = QStringLiteral("addresses");
} // namespace routeNames

// The workstation's screens, in the order of their addresses.
const QList<RouteRecord>& appRoutes();

} // namespace hc
