#pragma once

#include "prescription/template_records.h"
#include "ui/base_modal.h"

class QVBoxLayout;

namespace hc {

class Clock;

// A prescription template as read from the service: basic facts, the herb table, and the
// actions "编辑模板" and "删除模板" for a personal template and "应用模板" for any.
class TemplateDetailDialog : public BaseModal {
    Q_OBJECT
public:
    TemplateDetailDialog(const Clock& clock, QWidget* host);

    void showTemplate(const PrescriptionTemplate& tpl);
    const PrescriptionTemplate& current() const { return m_template; }

Q_SIGNALS:
    void editRequested(const hc::PrescriptionTemplate& tpl);
    void deleteRequested(const hc::PrescriptionTemplate& tpl);
    void applyRequested(const hc::PrescriptionTemplate& tpl);

private:
    void rebuild();

    const Clock& m_clock;
    PrescriptionTemplate m_template;
    QWidget* m_content = nullptr;
};

// The creation date as year-month-day; today when it cannot be read.
QString templateCreatedDate(const QString& createdAt, const Clock& clock);

} // namespace hc
