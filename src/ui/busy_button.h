#pragma once

#include <QPushButton>

class QLabel;

namespace hc {

class Spinner;

// A button that can show a spinner beside its label while its action runs.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;
    void setBusy(bool busy);
    bool isBusy() const;

private:
    QLabel* m_label;
    Spinner* m_spinner;
};

} // namespace hc
