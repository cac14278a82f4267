#include "tour_patients.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "clinic/patient_detail_state.h"
#include "clinic/patient_list.h"
#include "clinic/views/patient_detail_view.h"
#include "clinic/views/patient_rows.h"
#include "clinic/views/patients_view.h"
#include "clinic/views/records_parts.h"
#include "core/preference_store.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "ui/search_field.h"
#include "ui/view_context.h"
#include "workbench/views/workbench_view.h"
#include "workbench/workbench_overview.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

namespace hc::tour {

namespace {

void workbench(TourDriver& d) {
    if (!d.go(routeNames::workbench))
        return;
    auto* view = visibleScreen<WorkbenchView>(d);
    if (!view || !d.waitUntil([&] { return !view->overview().loading(); }))
        return d.complain(QStringLiteral("the workbench did not load its figures"));
    d.settle(600);
    d.shoot(QStringLiteral("workbench-data"));
}

void patientList(TourDriver& d, PatientsView* view) {
    PatientList& list = view->list();
    const auto shootWhen = [&](QWidget* expected, const QString& shot) {
        if (!d.waitUntil(
                [&] { return !list.loading() && view->body()->currentWidget() == expected; }))
            d.complain(QStringLiteral("the patient list did not show %1").arg(shot));
        d.settle(400);
        d.shoot(shot);
    };
    shootWhen(view->rowsArea()->parentWidget(), QStringLiteral("patients-data"));

    QScrollBar* bar = view->rowsArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    d.waitUntil([&] { return view->rows().size() > PatientList::pageSize && !list.loading(); });
    d.settle(400);
    d.shoot(QStringLiteral("patients-next-page"));

    view->searchField()->setText(QStringLiteral("王"));
    d.settle(PatientList::searchDelayMs + 100);
    shootWhen(view->rowsArea()->parentWidget(), QStringLiteral("patients-search"));
    view->searchField()->setText(QStringLiteral("查无此人"));
    d.settle(PatientList::searchDelayMs + 100);
    shootWhen(view->emptyPage(), QStringLiteral("patients-empty"));

    PreferenceStore& preferences = d.context().app.preferences();
    preferences.set(demo::switchKeys::fail, QStringLiteral("/patients"));
    view->searchField()->clear();
    d.settle(PatientList::searchDelayMs + 100);
    shootWhen(view->errorPage(), QStringLiteral("patients-failed"));
    preferences.remove(demo::switchKeys::fail);
    list.refresh();
    d.waitUntil([&] { return !list.loading(); });
    d.settle();
}

void patientDetail(TourDriver& d, PatientsView* list) {
    if (list->rows().isEmpty())
        return d.complain(QStringLiteral("no patient to open"));
    QTest::keyClick(list->rows().first(), Qt::Key_Return);
    auto* view = visibleScreen<PatientDetailView>(d);
    if (!view || !d.waitUntil([&] {
            return !view->state().detailLoading() && !view->state().historyLoading();
        }))
        return d.complain(QStringLiteral("the patient detail did not load"));
    d.settle(600);
    d.shoot(QStringLiteral("patient-detail"));
    if (auto* scroll = view->findChild<QScrollArea*>()) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        d.settle(300);
        d.shoot(QStringLiteral("patient-detail-history"));
    }
    d.context().router.back();
    d.settle();
}

} // namespace

void patientsTour(TourDriver& d) {
    workbench(d);
    if (!d.go(routeNames::patients))
        return;
    auto* view = visibleScreen<PatientsView>(d);
    if (!view)
        return d.complain(QStringLiteral("no patient list"));
    patientList(d, view);
    patientDetail(d, view);
    d.go(routeNames::workbench);
}

} // namespace hc::tour
