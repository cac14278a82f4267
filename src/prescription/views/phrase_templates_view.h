#pragma once

#include "prescription/template_records.h"
#include "ui/base_modal.h"
#include "ui/screen_dialogs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class BusyButton;
class Feedback;
class SearchField;
class TemplatesStore;
struct ViewContext;

// The texts that differ between the symptom and the advice phrases.
struct PhraseTexts {
    QString title;
    QString description;
    QString searchPlaceholder;
    QString contentLabel;
    QString nameLabel;
    QString nameHint;
    QString contentHint;
    QString empty;
    QString createTitle;
    QString editTitle;
    QString word;
    QString icon;
};

// Creates or edits one phrase: a name and its text. A save belongs to the opening it started in;
// while it runs the dialog cannot be closed, and it closes only when the save succeeded.
class PhraseEditDialog : public BaseModal {
    Q_OBJECT
public:
    PhraseEditDialog(TemplatesStore& store, Feedback& feedback, bool symptom, QWidget* host);

    void openFor(std::optional<PhraseTemplate> phrase);
    QCoro::Task<> save();
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* contentField() const { return m_content; }
    BusyButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool saving() const { return m_saving; }

protected:
    bool acceptDismiss() override { return !m_saving; }

private:
    void setSaving(bool saving);

    TemplatesStore& m_store;
    Feedback& m_feedback;
    bool m_symptom;
    PhraseTexts m_texts;
    std::optional<PhraseTemplate> m_phrase;
    QLineEdit* m_name;
    QPlainTextEdit* m_content;
    QPushButton* m_cancel;
    BusyButton* m_confirm;
    bool m_saving = false;
    quint64 m_openGeneration = 0;
};

// "症状模板" and "医嘱模板": the system and personal phrases of one kind in a table.
class PhraseTemplatesView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Symptom, Advice };

    PhraseTemplatesView(const ViewContext& context, Kind kind, QWidget* parent = nullptr);

    static PhraseTexts texts(Kind kind);
    void selectTab(bool system);
    SearchField* searchField() const { return m_search; }
    QList<PhraseTemplate> shownPhrases() const;
    PhraseEditDialog* editDialog();
    void use(const PhraseTemplate& phrase);
    QCoro::Task<> confirmDelete(PhraseTemplate phrase);

private:
    void render();
    void reload();
    bool loading() const;

    const ViewContext& m_context;
    Kind m_kind;
    PhraseTexts m_texts;
    TemplatesStore& m_store;
    Feedback& m_feedback;
    SearchField* m_search;
    QButtonGroup* m_tabs;
    QStackedWidget* m_states;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QPointer<PhraseEditDialog> m_dialog;
    bool m_system = true;
    bool m_busy = false;
    ScreenDialogs m_dialogs; // last: the dialogs go before anything they show
};

} // namespace hc
