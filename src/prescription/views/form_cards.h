#pragma once

#include "ui/activatable_row.h"

#include <QList>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace hc {

class FlowLayout;
class PrescriptionForm;

// One step of the form: its number, title and "已完成"/"待填写", then its content or, while
// empty, the prompt. The whole card is the button that edits the step.
class FormCard : public ActivatableRow {
    Q_OBJECT
public:
    FormCard(int index, const QString& title, const QString& emptyText, QWidget* parent = nullptr);

    void setDone(bool done);
    bool done() const { return m_done; }
    QLabel* status() const { return m_status; }
    // Shows the content, or the prompt when empty.
    void showContent(bool shown);
    bool contentShown() const;

protected:
    QVBoxLayout* content() const { return m_content; }

private:
    QLabel* m_index;
    QLabel* m_status;
    QLabel* m_empty;
    QWidget* m_contentBox;
    QVBoxLayout* m_content;
    bool m_done = false;
};

// "患者信息": name, gender and age; phone; symptoms and syndrome when present.
class PatientCard : public FormCard {
    Q_OBJECT
public:
    explicit PatientCard(QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QStringList lines() const;

private:
    QLabel* m_name;
    QLabel* m_phone;
    QLabel* m_symptoms;
    QLabel* m_syndrome;
};

// "收货信息": receiver and phone, region, detail.
class DeliveryCard : public FormCard {
    Q_OBJECT
public:
    explicit DeliveryCard(QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QStringList lines() const;

private:
    QLabel* m_receiver;
    QLabel* m_region;
    QLabel* m_detail;
};

// "药材信息": the pharmacy, the count and the weight, the first eight herbs.
class HerbsCard : public FormCard {
    Q_OBJECT
public:
    static constexpr int shownHerbs = 8;
    explicit HerbsCard(QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QStringList chips() const;
    QString figures() const;

private:
    QLabel* m_pharmacy;
    QLabel* m_count;
    QLabel* m_weight;
    QWidget* m_chipBox;
    FlowLayout* m_chips;
};

// "开方详情": form and doses, processing, service mode and the usage lines.
class DetailsCard : public FormCard {
    Q_OBJECT
public:
    explicit DetailsCard(QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QStringList lines() const;

private:
    QLabel* m_form;
    QLabel* m_processing;
    QLabel* m_problem; // the named form is not offered
    QLabel* m_mode;
    QLabel* m_advice;
};

} // namespace hc
