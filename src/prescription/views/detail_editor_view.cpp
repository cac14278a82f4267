#include "prescription/views/detail_editor_view.h"

#include "app/app_context.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/sub_page_header.h"
#include "frame/views/view_registry.h"
#include "prescription/detail_editor.h"
#include "prescription/views/detail_advice_card.h"
#include "prescription/views/detail_advice_picker.h"
#include "prescription/views/detail_processing_card.h"
#include "ui/view_context.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

DetailEditorView::DetailEditorView(const ViewContext& context, const RouteLocation& location,
                                   QWidget* parent)
    : QWidget(parent), m_context(context),
      m_editor(new DetailEditor(context.app.prescription(), context.app.prescriptionService(),
                                context.app.templateService(), this)),
      m_header(new SubPageHeader(QStringLiteral("处方详情设置"),
                                 QStringLiteral("剂型、付数、制作参数与医嘱"),
                                 QStringLiteral("prescription"), context.router, this)),
      m_save(new QPushButton(QStringLiteral("保存"), m_header)),
      m_processing(
          new DetailProcessingCard(*m_editor, location.queryValue(QStringLiteral("real")) == u"1")),
      m_advice(new DetailAdviceCard(*m_editor)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);

    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setCursor(Qt::PointingHandCursor);
    connect(m_save, &QPushButton::clicked, this, &DetailEditorView::save);
    m_header->actionsLayout()->addWidget(m_save);

    auto* columns = new QWidget;
    columns->setObjectName(QStringLiteral("editorColumns"));
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(24, 20, 24, 24);
    row->setSpacing(20);
    row->addWidget(m_processing, 3, Qt::AlignTop);
    row->addWidget(m_advice, 2, Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("editorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(columns);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(scroll, 1);

    connect(m_advice, &DetailAdviceCard::templatePickerRequested, this,
            [this] { picker()->open(); });
    m_editor->loadAdviceTemplates(); // reports through templatesChanged; gone with the editor
}

DetailAdvicePicker* DetailEditorView::picker() {
    if (!m_picker) {
        m_picker = m_dialogs.keep(new DetailAdvicePicker(*m_editor, window()));
        connect(m_picker, &DetailAdvicePicker::chosen, m_advice,
                &DetailAdviceCard::setInstructions);
    }
    return m_picker;
}

void DetailEditorView::save() {
    if (m_saved)
        return; // the page is on its way out
    if (const auto refused = m_editor->save()) {
        m_context.feedback.error(*refused);
        return;
    }
    m_saved = true;
    if (!m_context.router.back()) // opened directly: the form is where the details belong
        m_context.router.push(routeNames::prescription);
}

void registerDetailEditorView(ViewRegistry& registry) {
    registry.add(routeNames::detailEditor,
                 [](const ViewContext& context, const RouteLocation& location, QWidget* parent) {
                     return new DetailEditorView(context, location, parent);
                 });
}

} // namespace hc
