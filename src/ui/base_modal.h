#pragma once

#include "ui/overlay_widget.h"

#include <QPointer>

class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace hc {

// The frame of every dialog: a backdrop over the window and a centred panel with a header (icon
// area, title, subtitle, close button), a scrolling body and a footer. Open dialogs stack; the
// focus moves into the topmost and Tab stays inside it. Escape and a press on the backdrop close
// it only when maskClosable is on.
class BaseModal : public OverlayWidget {
    Q_OBJECT
public:
    explicit BaseModal(QWidget* host);
    ~BaseModal() override;

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setPanelWidth(int width);
    void setClosable(bool closable);
    void setMaskClosable(bool maskClosable) { m_maskClosable = maskClosable; }
    bool maskClosable() const { return m_maskClosable; }
    void setBodyPadding(bool padded);
    // Fraction of the window height that the panel may take.
    void setMaxHeightRatio(double ratio);
    void setStackOrder(int order) { setLayer(order); }

    // The dialog's content goes here; the layouts belong to the frame.
    QVBoxLayout* bodyLayout() const { return m_bodyLayout; }
    QHBoxLayout* iconLayout() const { return m_iconLayout; }
    QHBoxLayout* footerLayout() const { return m_footerLayout; }
    QFrame* panel() const { return m_panel; }

    void open();
    // Closes without an answer from the doctor: the caller decided.
    void closeModal();
    bool isOpen() const { return isVisible(); }

Q_SIGNALS:
    // The doctor closed the dialog by its close button, Escape or the backdrop.
    void dismissed();
    void closed();

protected:
    // Asked before the doctor's close (button, Escape, backdrop) takes effect. A dialog that must
    // ask first answers false and closes itself once answered.
    virtual bool acceptDismiss() { return true; }
    void fitToHost() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismiss();
    void placePanel();
    void moveFocusInside();
    QList<QWidget*> tabChain() const;
    bool composing() const { return m_composing; }

    QFrame* m_panel;
    QWidget* m_header;
    QHBoxLayout* m_iconLayout;
    QLabel* m_title;
    QLabel* m_subtitle;
    QToolButton* m_closeButton;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_footer;
    QHBoxLayout* m_footerLayout;
    QPointer<QWidget> m_returnFocus;
    int m_width = 480;
    double m_maxHeightRatio = 0.86;
    bool m_maskClosable = true;
    bool m_composing = false;
};

} // namespace hc
