#pragma once

#include <QFrame>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class DetailEditor;

// "医嘱信息": usage method and frequency, the instructions (with the advice template picker)
// and the note for the pharmacy.
class DetailAdviceCard : public QFrame {
    Q_OBJECT
public:
    DetailAdviceCard(DetailEditor& editor, QWidget* parent = nullptr);

    QComboBox* methodBox() const { return m_method; }
    QComboBox* frequencyBox() const { return m_frequency; }
    QPlainTextEdit* instructionsField() const { return m_instructions; }
    QPlainTextEdit* noteField() const { return m_note; }
    QPushButton* templateButton() const { return m_templateButton; }
    // A chosen template's text replaces the instructions.
    void setInstructions(const QString& text);

Q_SIGNALS:
    void templatePickerRequested();

private:
    DetailEditor& m_editor;
    QComboBox* m_method;
    QComboBox* m_frequency;
    QPlainTextEdit* m_instructions;
    QPlainTextEdit* m_note;
    QPushButton* m_templateButton;
};

} // namespace hc
