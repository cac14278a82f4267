#include "frame/route_table.h"

namespace hc {

namespace {

RouteRecord top(const QString& path, const QString& name) {
    RouteRecord r;
    r.path = path;
    r.name = name;
    return r;
}

RouteRecord page(const QString& path, const QString& name, const QString& title,
                 bool keepAlive = false) {
    RouteRecord r = top(path, name);
    r.title = title;
    r.auth = true;
    r.inHome = true;
    r.keepAlive = keepAlive;
    return r;
}

RouteRecord subPage(const QString& path, const QString& name, const QString& title,
                    const QString& nav) {
    RouteRecord r = page(path, name, title);
    r.fullscreen = true;
    r.nav = nav;
    return r;
}

QList<RouteRecord> buildRoutes() {
    using namespace routeNames;
    RouteRecord home = top(QStringLiteral("/"), QString());
    home.auth = true;
    home.inHome = true;
    return {
        top(QStringLiteral("/splash"), splash),
        top(QStringLiteral("/login"), login),
        home,
        page(QStringLiteral("/workbench"), workbench, QStringLiteral("工作台")),
        page(QStringLiteral("/mall"), mall, QStringLiteral("积分商城")),
        page(QStringLiteral("/prescription"), prescription, QStringLiteral("新建处方"), true),
        subPage(QStringLiteral("/prescription/medicines"), medicineEditor,
                QStringLiteral("选择药材"), prescription),
        subPage(QStringLiteral("/prescription/detail"), detailEditor,
                QStringLiteral("处方详情设置"), prescription),
        page(QStringLiteral("/records"), records, QStringLiteral("开方记录"), true),
        subPage(QStringLiteral("/orders/:id"), orderDetail, QStringLiteral("处方详情"), records),
        page(QStringLiteral("/templates/prescription"), tplPrescription,
             QStringLiteral("处方模板")),
        page(QStringLiteral("/templates/symptom"), tplSymptom, QStringLiteral("症状模板")),
        page(QStringLiteral("/templates/advice"), tplAdvice, QStringLiteral("医嘱模板")),
        page(QStringLiteral("/ai"), ai, QStringLiteral("AI诊疗助手")),
        page(QStringLiteral("/patients"), patients, QStringLiteral("患者管理"), true),
        subPage(QStringLiteral("/patients/:id"), patientDetail, QStringLiteral("患者详情"),
                patients),
        page(QStringLiteral("/settings"), settings, QStringLiteral("设置")),
        subPage(QStringLiteral("/settings/personal"), personalInfo, QStringLiteral("个人信息"),
                settings),
        subPage(QStringLiteral("/settings/password"), changePassword, QStringLiteral("密码安全"),
                settings),
        subPage(QStringLiteral("/settings/addresses"), addresses, QStringLiteral("地址管理"),
                settings),
    };
}

} // namespace

const QList<RouteRecord>& appRoutes() {
    static const QList<RouteRecord> routes = buildRoutes();
    return routes;
}

} // namespace hc
