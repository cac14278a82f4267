#include "prescription/views/medicine_editor_view.h"

#include "app/app_context.h"
#include "core/auth/auth_service.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/sub_page_header.h"
#include "frame/views/view_registry.h"
#include "prescription/draft_store.h"
#include "prescription/medicine_editor.h"
#include "prescription/prescription_service.h"
#include "prescription/views/dosage_dialog.h"
#include "prescription/views/medicine_search_card.h"
#include "prescription/views/pending_herbs_section.h"
#include "prescription/views/photo_recognition.h"
#include "prescription/views/recognition_confirm_dialog.h"
#include "prescription/views/recognition_progress_overlay.h"
#include "prescription/views/selected_herbs_card.h"
#include "prescription/views/template_picker_dialog.h"
#include "prescription/views/template_style.h"
#include "ui/popup_menu.h"
#include "ui/search_field.h"
#include "ui/spinner.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace hc {

namespace {

const char* const extraStyle = R"(
#tplTag[tone="warning"] { background: #FDF4E4; color: #D98B1A; border-radius: 4px; padding: 1px 8px; font-size: 12px; }
#medicineScroll, #medicineList { background: transparent; }
#pendingSection { background: #FFFBF3; border: 1px solid #F3DDB3; border-radius: 12px; }
#medicineSearch { font-size: 15px; padding: 4px 10px; border-radius: 10px; }
#medicineFooter { background: #F7F8FA; border-top: 1px solid #E4E7EB; border-bottom-left-radius: 12px; border-bottom-right-radius: 12px; }
#medicineEstimate { color: #D93F3F; font-size: 18px; font-weight: 600; }
#medicineLineTotal { color: #1F2329; font-size: 13px; font-weight: 600; }
#dosageButton { min-height: 26px; padding: 2px 8px; font-weight: 600; }
#stepButton { border: 1px solid #D0D5DB; border-radius: 6px; background: #FFFFFF; font-size: 15px; }
#stepButton:hover { border-color: #1F8A65; color: #1F8A65; }
#stepButton:disabled { color: #C4C8CE; border-color: #E4E7EB; }
#pharmacyName { font-size: 14px; font-weight: 600; color: #1F2329; }
#switchingText { color: #1F8A65; font-size: 12px; }
#recognizeHint { color: #8F959E; font-size: 11px; }
)";

} // namespace

MedicineEditorView::MedicineEditorView(const ViewContext& context, const RouteLocation&,
                                       QWidget* parent)
    : QWidget(parent), m_context(context),
      m_editor(new MedicineEditor(context.app.prescription(), context.app.prescriptionService(),
                                  context.feedback, this)),
      m_header(new SubPageHeader(QStringLiteral("选择药材"), QStringLiteral("搜索并添加处方药材"),
                                 QStringLiteral("prescription"), context.router, this)),
      m_pharmacyName(plainLabel(QString(), QStringLiteral("pharmacyName"))),
      m_pharmacyButton(new QToolButton), m_switchingSpinner(new Spinner(14)),
      m_switchingText(
          plainLabel(QStringLiteral("正在切换药房..."), QStringLiteral("switchingText"))),
      m_recognize(new QPushButton(QStringLiteral("AI 智能识方"))),
      m_templates(new QPushButton(QStringLiteral("处方模板"))),
      m_finish(new QPushButton(QStringLiteral("完成"))),
      m_pending(new PendingHerbsSection(*m_editor)), m_search(new MedicineSearchCard(*m_editor)),
      m_selected(new SelectedHerbsCard(*m_editor)), m_dosage(nullptr),
      m_fileChooser(std::make_unique<FileDialogPictureChooser>()), m_chooser(m_fileChooser.get()) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    applyTemplateStyle(this);
    setStyleSheet(styleSheet() + QString::fromUtf8(extraStyle));

    m_pharmacyButton->setObjectName(QStringLiteral("cardIconButton"));
    m_pharmacyButton->setIcon(svgIcon(QStringLiteral("chevron-down"), theme::textSecondary));
    m_pharmacyButton->setToolTip(QStringLiteral("切换药房"));
    m_pharmacyButton->setAccessibleName(QStringLiteral("切换药房"));
    m_pharmacyButton->setCursor(Qt::PointingHandCursor);
    m_pharmacyButton->setFocusPolicy(Qt::StrongFocus);
    m_recognize->setIcon(svgIcon(QStringLiteral("ai"), theme::primary));
    m_recognize->setCursor(Qt::PointingHandCursor);
    auto* recognizeHint =
        plainLabel(QStringLiteral("拍照识别处方·自动添加药材"), QStringLiteral("recognizeHint"));
    auto* recognizeBox = new QVBoxLayout;
    recognizeBox->setSpacing(1);
    recognizeBox->addWidget(m_recognize);
    recognizeBox->addWidget(recognizeHint, 0, Qt::AlignHCenter);

    QHBoxLayout* middle = m_header->middleLayout();
    middle->addStretch(1);
    middle->addWidget(m_pharmacyName);
    middle->addWidget(m_pharmacyButton);
    middle->addWidget(m_switchingSpinner);
    middle->addWidget(m_switchingText);
    middle->addSpacing(24);
    middle->addLayout(recognizeBox);
    middle->addStretch(1);

    m_templates->setCursor(Qt::PointingHandCursor);
    m_finish->setProperty("variant", QStringLiteral("primary"));
    m_finish->setCursor(Qt::PointingHandCursor);
    m_header->actionsLayout()->addWidget(m_templates);
    m_header->actionsLayout()->addWidget(m_finish);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    columns->addWidget(m_search, 3);
    columns->addWidget(m_selected, 2);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 20, 24, 24);
    body->setSpacing(16);
    body->addWidget(m_pending);
    body->addLayout(columns, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addLayout(body, 1);

    connect(m_pharmacyButton, &QToolButton::clicked, this, &MedicineEditorView::openPharmacyMenu);
    connect(m_recognize, &QPushButton::clicked, this, &MedicineEditorView::recognize);
    connect(m_templates, &QPushButton::clicked, this, &MedicineEditorView::chooseTemplate);
    connect(m_finish, &QPushButton::clicked, this, &MedicineEditorView::finish);
    connect(m_selected, &SelectedHerbsCard::dosageDialogRequested, this,
            [this](quint64 key) { openDosage(key, false); });
    connect(m_search, &MedicineSearchCard::dosageWanted, this,
            [this](quint64 key) { openDosage(key, true); });
    connect(m_editor, &MedicineEditor::stateChanged, this, &MedicineEditorView::refreshHeader);
    connect(&context.app.prescription(), &DraftStore::changed, this,
            [this](DraftStore::Aspects aspects) {
                if (aspects & DraftStore::Aspect::Pharmacy)
                    refreshHeader();
            });
    refreshHeader();

    // Opened straight on its route, the draft may not know its pharmacies yet.
    DraftStore& draft = context.app.prescription();
    if (draft.state().pharmacies.isEmpty())
        draft.loadPharmacies(); // reports through the draft's changed signal
    loadCoefficient();
}

MedicineEditorView::~MedicineEditorView() = default;

void MedicineEditorView::openDosage(quint64 key, bool fromSearch) {
    if (m_editor->switching()) {
        m_context.feedback.warning(QStringLiteral("正在切换药房，请稍候"));
        return;
    }
    if (!m_dosage) {
        m_dosage = m_dialogs.keep(new DosageDialog(*m_editor, window()));
        connect(m_dosage, &DosageDialog::moveRequested, this, [this](quint64 from, int step) {
            const auto index = m_editor->lineIndex(from);
            const qsizetype next = index ? *index + step : -1;
            if (next >= 0 && next < m_editor->lines().size())
                m_dosage->openFor(m_editor->lines()[next].key);
        });
        connect(m_dosage, &DosageDialog::removeRequested, this, [this](quint64 key) {
            m_dosage->closeModal();
            m_editor->removeLine(key);
        });
        // Opened from the search, however it closes the doctor goes on with the next herb.
        connect(m_dosage, &DosageDialog::closed, this, [this] {
            if (std::exchange(m_dosageFromSearch, false))
                m_search->readyForNext();
        });
    }
    m_dosageFromSearch = m_dosageFromSearch || fromSearch;
    m_dosage->openFor(key);
}

void MedicineEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    QTimer::singleShot(0, m_search->field(), [field = m_search->field()] { field->setFocus(); });
}

QCoro::Task<> MedicineEditorView::loadCoefficient() {
    QPointer<MedicineEditorView> self(this);
    const double multiplier = co_await m_context.app.authService().getPriceMultiplier();
    if (!self)
        co_return;
    m_editor->setCoefficient(multiplier);
}

void MedicineEditorView::refreshHeader() {
    const DraftState& state = m_context.app.prescription().state();
    m_pharmacyName->setText(state.selectedPharmacy ? state.selectedPharmacy->name
                                                   : QStringLiteral("未选择药房"));
    const bool switching = m_editor->switching();
    const bool busy = m_editor->busy();
    m_pharmacyButton->setVisible(state.pharmacies.size() > 1);
    m_pharmacyButton->setEnabled(!busy);
    m_switchingSpinner->setVisible(switching);
    m_switchingText->setVisible(switching);
    m_recognize->setEnabled(!busy);
    m_finish->setEnabled(!busy);
}

TemplatePickerDialog* MedicineEditorView::templatePicker() const {
    return m_picker;
}

PopupMenu* MedicineEditorView::pharmacyMenu() {
    return m_menu;
}

void MedicineEditorView::openPharmacyMenu() {
    if (m_editor->busy())
        return;
    if (m_menu)
        m_menu->deleteLater();
    const DraftState& state = m_context.app.prescription().state();
    m_menu = new PopupMenu(this);
    QList<qint64> ids;
    for (const Pharmacy& pharmacy : state.pharmacies) {
        const bool chosen = state.selectedPharmacy && state.selectedPharmacy->id == pharmacy.id;
        m_menu->addItem((chosen ? QStringLiteral("✓ ") : QStringLiteral("　")) + pharmacy.name);
        ids.append(pharmacy.id);
    }
    connect(m_menu, &PopupMenu::triggered, this, [this, ids](int index) {
        if (index >= 0 && index < ids.size())
            m_editor->switchPharmacy(ids[index]);
    });
    const QPoint below = m_pharmacyButton->mapToGlobal(QPoint(0, m_pharmacyButton->height() + 4));
    m_menu->popup(below, window()->geometry(), 8);
}

void MedicineEditorView::finish() {
    if (m_finished)
        return; // on its way out
    if (!m_editor->finish())
        return;
    m_finished = true;
    if (!m_context.router.back()) // opened directly: the form is where the herbs belong
        m_context.router.push(routeNames::prescription);
}

QCoro::Task<> MedicineEditorView::chooseTemplate() {
    if (m_picking)
        co_return;
    if (m_editor->switching()) {
        m_context.feedback.warning(QStringLiteral("正在切换药房，请稍候"));
        co_return;
    }
    if (!m_picker)
        m_picker = m_dialogs.keep(new TemplatePickerDialog(m_context.app.templateService(),
                                                           m_context.feedback, window()));
    QPointer<MedicineEditorView> self(this);
    QPointer<TemplatePickerDialog> picker = m_picker;
    m_picking = true;
    const std::optional<PrescriptionTemplate> chosen = co_await picker->pick();
    if (!self)
        co_return;
    m_picking = false;
    if (picker && picker->isOpen())
        picker->closeModal();
    if (chosen)
        co_await m_editor->applyTemplate(*chosen);
}

QCoro::Task<> MedicineEditorView::recognize() {
    if (m_recognition && m_recognition->dialog() && m_recognition->dialog()->isOpen())
        co_return; // a result is still under review
    if (!m_editor->beginRecognition())
        co_return;
    QPointer<MedicineEditorView> self(this);
    if (!m_recognition) {
        m_recognition = new PhotoRecognition(m_context.app.requests(), m_context.feedback,
                                             m_context.app.clock(), *m_chooser, this);
        m_dialogs.keep(m_recognition->overlay());
        m_dialogs.keep(m_recognition->dialog());
    }
    const std::optional<RecognitionResult> result = co_await m_recognition->read();
    if (!self)
        co_return;
    m_editor->endRecognition();
    if (!result)
        co_return;
    // The confirmation stays open until the herbs are in: a refused or failed import keeps
    // every correction the doctor made.
    MedicineEditor* editor = m_editor;
    const PhotoRecognition::Importer import = [editor](QList<RecognizedMedicine> herbs) {
        return editor->importHerbs(std::move(herbs), false);
    };
    co_await m_recognition->review(*result, import);
}

void registerMedicineEditorView(ViewRegistry& registry) {
    registry.add(routeNames::medicineEditor,
                 [](const ViewContext& context, const RouteLocation& location, QWidget* parent) {
                     return new MedicineEditorView(context, location, parent);
                 });
}

} // namespace hc
