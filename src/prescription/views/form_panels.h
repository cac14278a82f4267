#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace hc {

class DraftStore;
class Feedback;
class PrescriptionForm;

// "原药房已不可用，请选择复诊药房" with the pharmacies to choose from, or a reload button.
class PharmacyReselection : public QFrame {
    Q_OBJECT
public:
    PharmacyReselection(DraftStore& store, Feedback& feedback, QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QComboBox* selector() const { return m_selector; }
    QPushButton* reloadButton() const { return m_reload; }

private:
    void choose(int index);

    DraftStore& m_store;
    Feedback& m_feedback;
    QComboBox* m_selector;
    QPushButton* m_reload;
};

// "中成药复诊": the patent, its days in steps and the advice.
class PatentCard : public QFrame {
    Q_OBJECT
public:
    explicit PatentCard(DraftStore& store, QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QSpinBox* daysBox() const { return m_days; }
    QPlainTextEdit* adviceEdit() const { return m_advice; }

private:
    DraftStore& m_store;
    QLabel* m_title;
    QLabel* m_steps;
    QSpinBox* m_days;
    QPlainTextEdit* m_advice;
};

// "识方有 {count} 味药材待核对…" with the button that opens the medicine editor.
class PendingNotice : public QFrame {
    Q_OBJECT
public:
    explicit PendingNotice(QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QLabel* text() const { return m_text; }

Q_SIGNALS:
    void reviewRequested();

private:
    QLabel* m_text;
};

// The packaging alert and the button "包装方式" that opens the choice.
class PackagingRow : public QFrame {
    Q_OBJECT
public:
    explicit PackagingRow(QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QPushButton* button() const { return m_button; }
    QLabel* alert() const { return m_alert; }

Q_SIGNALS:
    void pressed();

private:
    QLabel* m_alert;
    QPushButton* m_button;
};

} // namespace hc
