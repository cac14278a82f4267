#pragma once

#include <QFrame>

class QLabel;

namespace hc {

class Spinner;

// One row of the settings page: a title, a description and, when it leads somewhere, an arrow.
// It answers the pointer, Enter and Space; while its action runs a spinner replaces the arrow.
class SettingsEntry : public QFrame {
    Q_OBJECT
public:
    SettingsEntry(const QString& title, const QString& description, bool actionable = true,
                  QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    void setDescription(const QString& description);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_description;
    QLabel* m_arrow = nullptr;
    Spinner* m_spinner = nullptr;
    bool m_busy = false;
};

} // namespace hc
