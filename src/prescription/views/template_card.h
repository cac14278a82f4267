#pragma once

#include "prescription/template_records.h"

#include <QFrame>

namespace hc {

// One prescription template on the template screen: title, tag, herb count and three lines of
// description; "使用" for a system template, "编辑" and "删除" for a personal one. A click or
// Enter/Space on the card opens the detail.
class TemplateCard : public QFrame {
    Q_OBJECT
public:
    explicit TemplateCard(const PrescriptionTemplate& tpl, QWidget* parent = nullptr);

    const PrescriptionTemplate& templateRecord() const { return m_template; }

Q_SIGNALS:
    void opened();
    void applyClicked();
    void editClicked();
    void deleteClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PrescriptionTemplate m_template;
};

// "{n}味药材": the loaded items, else the count the list gave.
qint64 templateHerbCount(const PrescriptionTemplate& tpl);
// The title, or the name when the title is empty.
QString templateTitle(const PrescriptionTemplate& tpl);

} // namespace hc
