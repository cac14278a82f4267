#pragma once

#include "ui/base_modal.h"
#include "window/close_dialogs.h"

#include <QFrame>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace hc {

// One selectable choice of the behaviour dialog, operable by pointer, Enter and Space.
class ChoiceCard : public QFrame {
    Q_OBJECT
public:
    // A radio ring on the left, or a tick on the right that shows only while selected.
    enum class Mark { Radio, Tick };

    ChoiceCard(const QString& title, const QString& line, QWidget* parent = nullptr);
    void setMark(Mark mark);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

Q_SIGNALS:
    void chosen();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    Mark m_mark = Mark::Radio;
};

// "关闭行为设置": what the close button should do from now on.
class CloseBehaviorDialog : public BaseModal {
    Q_OBJECT
public:
    explicit CloseBehaviorDialog(QWidget* host);

    // Opens with "最小化到系统托盘" selected and "记住此选择" ticked.
    void ask();
    ChoiceCard* trayChoice() const { return m_tray; }
    ChoiceCard* exitChoice() const { return m_exit; }
    QCheckBox* rememberBox() const { return m_remember; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void answered(std::optional<hc::BehaviorAnswer> answer);

private:
    void select(CloseBehavior behavior);

    CloseBehavior m_selected = CloseBehavior::Tray;
    ChoiceCard* m_tray;
    ChoiceCard* m_exit;
    QCheckBox* m_remember;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace hc
