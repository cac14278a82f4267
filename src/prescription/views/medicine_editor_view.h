#pragma once

#include "ui/screen_dialogs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace hc {

class DosageDialog;
class MedicineEditor;
class MedicineSearchCard;
class PendingHerbsSection;
class PhotoRecognition;
class PictureChooser;
class PopupMenu;
class SelectedHerbsCard;
class Spinner;
class SubPageHeader;
class TemplatePickerDialog;
class ViewRegistry;
struct RouteLocation;
struct ViewContext;

// "选择药材": the herb list of the draft, built on a working copy. "完成" writes it to the draft
// and goes back; the header's back button leaves the copy. The dialogs it opens go with it.
class MedicineEditorView : public QWidget {
    Q_OBJECT
public:
    MedicineEditorView(const ViewContext& context, const RouteLocation& location,
                       QWidget* parent = nullptr);
    ~MedicineEditorView() override;

    MedicineEditor& editor() const { return *m_editor; }
    MedicineSearchCard* searchCard() const { return m_search; }
    SelectedHerbsCard* selectedCard() const { return m_selected; }
    PendingHerbsSection* pendingSection() const { return m_pending; }
    DosageDialog* dosageDialog() const { return m_dosage; }
    QToolButton* pharmacyButton() const { return m_pharmacyButton; }
    QPushButton* finishButton() const { return m_finish; }
    // The picture chooser of "AI 智能识方"; the system's file dialog unless replaced.
    void setPictureChooser(PictureChooser* chooser) { m_chooser = chooser; }
    PopupMenu* pharmacyMenu();
    // The flow of "AI 智能识方"; made by the first recognition.
    PhotoRecognition* recognition() const { return m_recognition; }
    TemplatePickerDialog* templatePicker() const;

    void finish();
    QCoro::Task<> chooseTemplate();
    QCoro::Task<> recognize();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> loadCoefficient();
    void refreshHeader();
    void openPharmacyMenu();
    // The line's dosage; asked from the search, the search is ready for the next herb afterwards.
    void openDosage(quint64 key, bool fromSearch);

    const ViewContext& m_context;
    MedicineEditor* m_editor;
    SubPageHeader* m_header;
    QLabel* m_pharmacyName;
    QToolButton* m_pharmacyButton;
    Spinner* m_switchingSpinner;
    QLabel* m_switchingText;
    QPushButton* m_recognize;
    QPushButton* m_templates;
    QPushButton* m_finish;
    PendingHerbsSection* m_pending;
    MedicineSearchCard* m_search;
    SelectedHerbsCard* m_selected;
    DosageDialog* m_dosage;
    QPointer<PopupMenu> m_menu;
    QPointer<TemplatePickerDialog> m_picker;
    std::unique_ptr<PictureChooser> m_fileChooser;
    PictureChooser* m_chooser;
    PhotoRecognition* m_recognition = nullptr;
    bool m_picking = false;
    bool m_finished = false;
    bool m_focused = false;
    bool m_dosageFromSearch = false;
    ScreenDialogs m_dialogs; // last: the dialogs go before what they show
};

// Puts the editor under its route name.
void registerMedicineEditorView(ViewRegistry& registry);

} // namespace hc
