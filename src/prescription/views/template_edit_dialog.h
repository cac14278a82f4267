#pragma once

#include "prescription/template_editing.h"
#include "prescription/template_records.h"
#include "ui/base_modal.h"
#include "ui/screen_dialogs.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class DosageFormPicker;
class Feedback;
class PrescriptionService;
class SearchField;
class Spinner;
class StatePage;
class TemplateService;
class TemplatesStore;

// Creates or edits a personal prescription template: name, dosage form, description and the herb
// list, with a herb-picking mode that searches the catalogue of a pharmacy.
//
// Each opening has a generation: a save or a load that ends after its opening is over (closed or
// opened anew) leaves the dialog alone. While a save runs the dialog cannot be closed.
class TemplateEditDialog : public BaseModal {
    Q_OBJECT
public:
    TemplateEditDialog(TemplatesStore& store, TemplateService& templates,
                       PrescriptionService& prescriptions, Feedback& feedback, QWidget* host);

    void openForNew();
    // Edits a template as read in full (its detail).
    void openForEdit(const PrescriptionTemplate& tpl);
    // Edits a list entry: the detail is loaded first, since a list entry may lack herbs and links.
    QCoro::Task<> openForEditEntry(PrescriptionTemplate entry);
    bool editing() const { return m_original.has_value(); }
    bool loadingDetail() const { return m_loadingDetail; }
    bool saving() const { return m_saving; }
    // The text shown when the detail could not be loaded; empty otherwise.
    QString detailFailure() const;

    // The herb-picking mode.
    void startPicking();
    void endPicking();
    bool picking() const;
    void chooseHerb(const TemplateHerbHit& hit);
    void chooseForm(const DosageFormOption& option);
    QCoro::Task<> save();

    const QList<TemplateItem>& items() const { return m_items; }
    QString formCode() const { return m_formCode; }
    bool loadingForms() const { return m_loadingForms; }
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QPushButton* formButton() const { return m_formButton; }
    QPushButton* saveButton() const { return m_save; }
    SearchField* herbSearchField() const { return m_herbField; }
    TemplateHerbSearch& herbSearch() { return m_search; }
    QListWidget* herbResults() const { return m_results; }
    DosageFormPicker* formPicker();
    // The dosage field of an item row, for typing into.
    QLineEdit* dosageField(int row) const;

protected:
    bool acceptDismiss() override { return !m_saving; }

private:
    enum Page { FormPage, PickingPage, LoadingPage, FailedPage };

    quint64 beginOpening();
    void openWith(std::optional<PrescriptionTemplate> tpl);
    void fill(const PrescriptionTemplate* tpl);
    QCoro::Task<> loadDetail(PrescriptionTemplate entry);
    QCoro::Task<> loadForms();
    void showPage(int index);
    void renderItems();
    void renderForm();
    void renderSearch();
    void setSaving(bool saving);
    void showProblems(const TemplateFormProblems& problems);

    TemplatesStore& m_store;
    TemplateService& m_templates;
    Feedback& m_feedback;
    TemplateHerbSearch m_search;
    std::optional<PrescriptionTemplate> m_original;
    QList<TemplateItem> m_items;
    QList<DosageFormOption> m_forms;
    QString m_formCode;
    QString m_formName;
    bool m_loadingForms = false;
    bool m_loadingDetail = false;
    bool m_saving = false;
    quint64 m_openGeneration = 0;

    QStackedWidget* m_pages;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QPushButton* m_formButton;
    QPlainTextEdit* m_description;
    QLabel* m_descriptionError;
    QWidget* m_itemsBox;
    QVBoxLayout* m_itemsLayout;
    QList<QLineEdit*> m_dosageFields;
    SearchField* m_herbField;
    QListWidget* m_results;
    Spinner* m_searchSpinner;
    QLabel* m_searchEmpty;
    StatePage* m_failed;
    QPushButton* m_cancel;
    QPushButton* m_save;
    QPointer<DosageFormPicker> m_formPicker;
    ScreenDialogs m_dialogs; // last: the form picker goes before the rest of the dialog
};

// "选择剂型": the dosage-form options, the chosen one marked.
class DosageFormPicker : public BaseModal {
    Q_OBJECT
public:
    explicit DosageFormPicker(QWidget* host);

    void showOptions(const QList<DosageFormOption>& options, const QString& chosenCode);

Q_SIGNALS:
    void chosen(const hc::DosageFormOption& option);

private:
    QWidget* m_list = nullptr;
};

} // namespace hc
