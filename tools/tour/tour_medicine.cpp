#include "tour_medicine.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "prescription/draft_store.h"
#include "prescription/medicine_editor.h"
#include "prescription/views/dosage_dialog.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/medicine_search_card.h"
#include "prescription/views/selected_herbs_card.h"
#include "ui/popup_menu.h"
#include "ui/search_field.h"
#include "ui/view_context.h"

#include <QApplication>
#include <QCoroTask>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace hc::tour {

namespace {

MedicineEditorView* shownEditor(TourDriver& d) {
    for (MedicineEditorView* candidate : d.window()->findChildren<MedicineEditorView*>())
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

PendingMedicine pendingHerb(const QString& name, double dosage, const QString& reason) {
    PendingMedicine herb;
    herb.name = name;
    herb.dosage = dosage;
    herb.reason = reason;
    return herb;
}

} // namespace

void medicineEditor(TourDriver& d) {
    DraftStore& store = d.context().app.prescription();
    if (!store.state().initialized)
        QCoro::waitFor(store.initialize());
    store.setPendingOcrMedicines(
        {pendingHerb(QStringLiteral("龙骨"), 30, QStringLiteral("药库没有匹配「龙骨」")),
         pendingHerb(QStringLiteral("炙甘草"), 0, QStringLiteral("「甘草」无法唯一匹配"))});
    if (!d.go(routeNames::medicineEditor))
        return d.complain(QStringLiteral("the medicine editor did not open"));
    MedicineEditorView* view = shownEditor(d);
    if (!view)
        return d.complain(QStringLiteral("no medicine editor"));
    MedicineEditor& editor = view->editor();
    d.settle(600);
    d.shoot(QStringLiteral("medicine-editor-pending"));

    view->searchCard()->field()->insert(QStringLiteral("黄"));
    if (!d.waitUntil([&] { return !editor.results().isEmpty(); }))
        d.complain(QStringLiteral("the medicine search found nothing"));
    d.settle(300);
    d.shoot(QStringLiteral("medicine-editor-hits"));

    // By keys: Down moves the highlight, Enter adds the herb and asks its dosage.
    SearchField* field = view->searchCard()->field();
    field->setFocus();
    press(field, Qt::Key_Down);
    d.settle(200);
    d.shoot(QStringLiteral("medicine-editor-keyboard-highlight"));
    press(field, Qt::Key_Return);
    d.settle(300);
    if (DosageDialog* dosage = view->dosageDialog(); dosage && dosage->isOpen()) {
        dosage->field()->insert(QStringLiteral("12"));
        d.shoot(QStringLiteral("medicine-editor-keyboard-dosage"));
        press(dosage->field(), Qt::Key_Return);
        d.settle(200);
    } else {
        d.complain(QStringLiteral("Enter on a hit did not ask its dosage"));
    }

    if (const SelectedHerbsCard::Row* row = view->selectedCard()->row(0)) {
        // A dose in thousandths of a gram with its note, on the row and in the dialog.
        const quint64 key = editor.lines().first().key;
        editor.setDosage(key, 0.015);
        editor.setNote(key, QStringLiteral("先煎"));
        d.settle(300);
        d.shoot(QStringLiteral("medicine-editor-fine-dose"));
        row->dosage->click();
        d.settle(400);
        if (!view->dosageDialog() || !view->dosageDialog()->isOpen())
            d.complain(QStringLiteral("the dosage dialog did not open"));
        d.shoot(QStringLiteral("dialog-medicine-dosage"));
        if (view->dosageDialog())
            view->dosageDialog()->closeModal();
        d.settle(300);
    } else {
        d.complain(QStringLiteral("the medicine editor shows no lines"));
    }

    view->pharmacyButton()->click();
    d.settle(300);
    d.shoot(QStringLiteral("medicine-editor-pharmacies"));
    if (PopupMenu* menu = view->pharmacyMenu())
        menu->hide();
    d.settle(200);

    // Slow replies keep the switch under way long enough to be seen.
    const QList<Pharmacy> pharmacies = store.state().pharmacies;
    const qint64 current = store.state().selectedPharmacy ? store.state().selectedPharmacy->id : 0;
    PreferenceStore& preferences = d.context().app.preferences();
    preferences.set(demo::switchKeys::slow, QStringLiteral("1"));
    for (const Pharmacy& pharmacy : pharmacies) {
        if (pharmacy.id == current)
            continue;
        editor.switchPharmacy(pharmacy.id);
        d.settle(300);
        if (!editor.switching())
            d.complain(QStringLiteral("the pharmacy switch is not under way"));
        d.shoot(QStringLiteral("medicine-editor-switching"));
        preferences.set(demo::switchKeys::slow, QString());
        if (!d.waitUntil([&] { return !editor.switching(); }, 30000))
            d.complain(QStringLiteral("the pharmacy switch did not end"));
        d.settle(200);
        d.shoot(QStringLiteral("medicine-editor-switched"));
        break;
    }
    preferences.set(demo::switchKeys::slow, QString());
    store.setPendingOcrMedicines({});
    d.go(routeNames::workbench);
}

} // namespace hc::tour
