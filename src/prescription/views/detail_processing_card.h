#pragma once

#include <QFrame>
#include <QHash>
#include <QString>

#include <optional>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace hc {

class DetailEditor;
class FeePreviewCard;
struct DosageFormField;

// "制作方式": herb weight, the doses stepper, the catalogue's forms and the chosen form's
// processing fields built from their definitions, then the fee preview.
class DetailProcessingCard : public QFrame {
    Q_OBJECT
public:
    DetailProcessingCard(DetailEditor& editor, bool showAllFees, QWidget* parent = nullptr);

    QLineEdit* dosesField() const { return m_doses; }
    QPushButton* formButton(const QString& key) const { return m_formButtons.value(key); }
    // The widget of a processing field of the chosen form, or nothing.
    QWidget* fieldWidget(const QString& fieldKey) const { return m_fieldWidgets.value(fieldKey); }
    FeePreviewCard* feeCard() const { return m_fee; }

private:
    QWidget* buildDosesRow();
    QWidget* buildFormButtons();
    void rebuildFields();
    QWidget* buildField(const DosageFormField& field);
    void refresh();
    void showDoses();
    // Marks a number field whose text is not a number above 0.
    void showNumber(const QString& fieldKey);

    DetailEditor& m_editor;
    QLabel* m_weight;
    QLineEdit* m_doses = nullptr;
    QPushButton* m_decrease = nullptr;
    QLabel* m_dosesError = nullptr;
    QHash<QString, QPushButton*> m_formButtons;
    QVBoxLayout* m_fields;
    QHash<QString, QWidget*> m_fieldWidgets;
    QHash<QString, QLabel*> m_numberErrors;
    std::optional<QString> m_builtFor;
    FeePreviewCard* m_fee;
};

} // namespace hc
