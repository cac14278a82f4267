#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace hc {

class PrescriptionForm;
class Spinner;

// "药材费", "邮费", "制作费", "发货包装费" and the payment method, or the corporate note.
class FeeStrip : public QFrame {
    Q_OBJECT
public:
    explicit FeeStrip(QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QPushButton* methodButton(const QString& method) const;
    // "caption=value" per shown fee.
    QStringList fees() const;

Q_SIGNALS:
    void methodChosen(const QString& method);
    void realPriceToggled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_medicine;
    QLabel* m_shipping;
    QLabel* m_processing;
    QWidget* m_packagingCell;
    QLabel* m_packaging;
    QWidget* m_corporate;
    QWidget* m_payment;
    QHBoxLayout* m_methods;
    QList<QPushButton*> m_methodButtons;
    QLabel* m_delegateHint;
};

// The bottom bar: the hint, the price or its state, and the submit button.
class PayBar : public QFrame {
    Q_OBJECT
public:
    explicit PayBar(QWidget* parent = nullptr);
    void render(const PrescriptionForm& form);
    QPushButton* submitButton() const { return m_submit; }
    QPushButton* retryButton() const { return m_retry; }
    // What the bar says left of the button.
    QString statusText() const;

Q_SIGNALS:
    void submitPressed();
    void retryPressed();
    void realPriceToggled();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* m_hint;
    Spinner* m_spinner;
    QLabel* m_calculating;
    QLabel* m_totalCaption;
    QLabel* m_total;
    QLabel* m_error;
    QPushButton* m_retry;
    QPushButton* m_submit;
};

} // namespace hc
