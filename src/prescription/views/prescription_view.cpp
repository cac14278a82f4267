#include "prescription/views/prescription_view.h"

#include "app/app_context.h"
#include "clinic/views/delegate_payment_dialog.h"
#include "clinic/views/online_payment_dialog.h"
#include "core/auth/auth_store.h"
#include "core/clock.h"
#include "core/feedback.h"
#include "core/formats.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/page_header.h"
#include "frame/views/view_registry.h"
#include "prescription/clinic_service.h"
#include "prescription/delivery_packaging_service.h"
#include "prescription/draft_store.h"
#include "prescription/prescription_form_model.h"
#include "prescription/signature_submission.h"
#include "prescription/views/address_dialog.h"
#include "prescription/views/confirm_sheet.h"
#include "prescription/views/form_cards.h"
#include "prescription/views/form_footer.h"
#include "prescription/views/form_panels.h"
#include "prescription/views/form_style.h"
#include "prescription/views/packaging_dialog.h"
#include "prescription/views/patient_dialog.h"
#include "prescription/views/signature_card.h"
#include "settings/price_multiplier_store.h"
#include "ui/plain_label.h"
#include "ui/spinner.h"
#include "ui/view_context.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

bool isSubPage(const QString& name) {
    return name == routeNames::medicineEditor || name == routeNames::detailEditor;
}

} // namespace

PrescriptionView::PrescriptionView(const ViewContext& context, const RouteLocation&,
                                   QWidget* parent)
    : QWidget(parent), m_context(context),
      m_model(new PrescriptionFormModel(context.app.prescription(), context.app.auth(),
                                        context.app.priceMultiplier(), context.feedback, this)),
      m_clinics(std::make_unique<ClinicService>(context.app.service())),
      m_packagings(std::make_unique<DeliveryPackagingService>(context.app.service())),
      m_progressText(plainLabel(QString(), QStringLiteral("rxProgressText"))),
      m_progress(new QProgressBar), m_reset(new QPushButton(QStringLiteral("重置"))),
      m_states(new QStackedWidget) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    applyFormStyle(this);

    auto* header = new PageHeader(QStringLiteral("开方管理"),
                                  QStringLiteral("填写患者信息、选择药材、设置剂型完成开方"),
                                  QStringLiteral("prescription"));
    m_progress->setObjectName(QStringLiteral("rxProgress"));
    m_progress->setRange(0, PrescriptionForm::stepCount);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(160, 6);
    m_reset->setCursor(Qt::PointingHandCursor);
    connect(m_reset, &QPushButton::clicked, this, [this] { m_model->reset(); });
    auto* progressBox = new QWidget;
    auto* progressColumn = new QVBoxLayout(progressBox);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(6);
    progressColumn->addWidget(m_progressText, 0, Qt::AlignRight);
    progressColumn->addWidget(m_progress);
    header->actionsLayout()->addWidget(progressBox);
    header->actionsLayout()->addSpacing(16);
    header->actionsLayout()->addWidget(m_reset);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new Spinner(32), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_states->addWidget(loading);
    m_states->addWidget(buildContent());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(16);
    column->addWidget(header);
    column->addWidget(m_states, 1);

    connect(m_model, &PrescriptionFormModel::changed, this, &PrescriptionView::render);
    connect(&context.router, &Router::navigated, this,
            [this](const RouteLocation& to, const RouteLocation& from) {
                onNavigated(to.name(), from.name());
            });
    render();
    m_model->open();
}

PrescriptionView::~PrescriptionView() = default;

QWidget* PrescriptionView::buildContent() {
    DraftStore& store = m_context.app.prescription();
    m_pharmacy = new PharmacyReselection(store, m_context.feedback);
    m_pending = new PendingNotice;
    m_patientCard = new PatientCard;
    m_deliveryCard = new DeliveryCard;
    m_herbsCard = new HerbsCard;
    m_detailsCard = new DetailsCard;
    m_patent = new PatentCard(store);
    m_packagingRow = new PackagingRow;
    m_signature = new SignatureCard(m_context.app);
    m_fees = new FeeStrip;
    m_payBar = new PayBar;
    m_submissionNotice = plainLabel(QString(), QStringLiteral("rxAlert"));
    m_submissionNotice->setWordWrap(true);
    m_submissionNotice->hide();

    connect(m_patientCard, &ActivatableRow::triggered, this, &PrescriptionView::openPatient);
    connect(m_deliveryCard, &ActivatableRow::triggered, this, &PrescriptionView::openAddress);
    connect(m_herbsCard, &ActivatableRow::triggered, this, &PrescriptionView::openMedicines);
    connect(m_detailsCard, &ActivatableRow::triggered, this, &PrescriptionView::openDetails);
    connect(m_pending, &PendingNotice::reviewRequested, this, &PrescriptionView::openMedicines);
    connect(m_packagingRow, &PackagingRow::pressed, this, &PrescriptionView::openPackaging);
    connect(m_fees, &FeeStrip::methodChosen, m_model, &PrescriptionFormModel::setMethod);
    connect(m_fees, &FeeStrip::realPriceToggled, m_model, &PrescriptionFormModel::toggleRealPrice);
    connect(m_payBar, &PayBar::realPriceToggled, m_model, &PrescriptionFormModel::toggleRealPrice);
    connect(m_payBar, &PayBar::retryPressed, &store, &DraftStore::recalculatePrescription);
    connect(m_payBar, &PayBar::submitPressed, this, &PrescriptionView::submit);

    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("rxCards"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    grid->addWidget(m_patientCard, 0, 0);
    grid->addWidget(m_deliveryCard, 0, 1);
    grid->addWidget(m_herbsCard, 1, 0);
    grid->addWidget(m_detailsCard, 1, 1);
    grid->addWidget(m_patent, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* column = new QVBoxLayout(m_cards);
    column->setContentsMargins(0, 0, 8, 20);
    column->setSpacing(16);
    column->addWidget(m_submissionNotice);
    column->addWidget(m_pharmacy);
    column->addWidget(m_pending);
    column->addLayout(grid);
    column->addWidget(m_packagingRow);
    column->addWidget(m_signature);
    column->addWidget(m_fees);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("editorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_cards);
    scroll->viewport()->setAutoFillBackground(false);
    m_cards->setAutoFillBackground(false);

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(scroll, 1);
    contentColumn->addWidget(m_payBar);
    return content;
}

bool PrescriptionView::showsContent() const {
    return m_states->currentIndex() == 1;
}

void PrescriptionView::render() {
    const PrescriptionForm form = m_model->form();
    m_states->setCurrentIndex(m_model->waiting() ? 0 : 1);
    m_progressText->setText(form.progressText());
    m_progress->setValue(form.completedSteps());
    const bool patent = form.patentMode();
    m_patientCard->render(form);
    m_deliveryCard->render(form);
    m_herbsCard->setVisible(!patent);
    m_detailsCard->setVisible(!patent);
    m_herbsCard->render(form);
    m_detailsCard->render(form);
    m_patent->render(form);
    m_pharmacy->render(form);
    m_pending->render(form);
    m_packagingRow->render(form);
    m_fees->render(form);
    m_payBar->render(form);
    const auto& started = form.draft().submissionStartedAtMs;
    m_submissionNotice->setVisible(started.has_value() && !form.choices().submitting);
    if (started)
        m_submissionNotice->setText(
            QStringLiteral("这张处方于 %1 开始的提交结果未确认，订单可能已经生成。"
                           "再次提交前请先到“开方记录”核对。")
                .arg(formatDateTime(QDateTime::fromMSecsSinceEpoch(*started))));
    // While submitting the content ignores input; the pay bar shows the state.
    m_cards->setEnabled(!form.choices().submitting);
}

void PrescriptionView::onNavigated(const QString& to, const QString& from) {
    if (to != routeNames::prescription || from.isEmpty() || from == routeNames::prescription ||
        isSubPage(from))
        return;
    m_model->reopen();
}

// ---- the dialogs -----------------------------------------------------------------------------

// The form is kept all day; its dialogs are made for each opening.

PatientDialog* PrescriptionView::patientDialog() {
    return m_dialogs.forOneOpening(m_patientDialog, [this] {
        return new PatientDialog(m_context.app.prescription(), m_context.feedback, window());
    });
}

AddressDialog* PrescriptionView::addressDialog() {
    return m_dialogs.forOneOpening(m_addressDialog, [this] {
        return new AddressDialog(m_context.app.prescription(), *m_clinics,
                                 m_context.app.addressService(), m_context.app.regions(),
                                 m_context.feedback, window());
    });
}

PackagingDialog* PrescriptionView::packagingDialog() {
    return m_dialogs.forOneOpening(m_packagingDialog, [this] {
        return new PackagingDialog(m_context.app.prescription(), *m_packagings, window());
    });
}

ConfirmSheet* PrescriptionView::confirmSheet() {
    if (!m_sheet)
        m_sheet = m_dialogs.keep(new ConfirmSheet(window()));
    return m_sheet;
}

OnlinePaymentDialog* PrescriptionView::onlinePaymentDialog() const {
    return m_online;
}

DelegatePaymentDialog* PrescriptionView::delegatePaymentDialog() const {
    return m_delegate;
}

void PrescriptionView::openPatient() {
    if (!m_model->submitting())
        patientDialog()->openForCurrent();
}

void PrescriptionView::openAddress() {
    if (!m_model->submitting())
        addressDialog()->openForCurrent();
}

void PrescriptionView::openPackaging() {
    if (m_model->submitting())
        return;
    // A double click opens it once: the second press comes within the guard.
    const qint64 now = m_context.app.clock().nowMs();
    if (m_packagingOpenedAt >= 0 && now - m_packagingOpenedAt < packagingGuardMs)
        return;
    m_packagingOpenedAt = now;
    packagingDialog()->openForCurrent();
}

void PrescriptionView::openMedicines() {
    if (!m_model->submitting())
        m_context.router.push(routeNames::medicineEditor);
}

void PrescriptionView::openDetails() {
    if (m_model->submitting())
        return;
    const FormChoices choices = m_model->choices();
    m_context.router.push(routeNames::detailEditor, {},
                          {{QStringLiteral("m"), QString::number(choices.coefficient)},
                           {QStringLiteral("real"),
                            choices.showRealPrice ? QStringLiteral("1") : QStringLiteral("0")}});
}

void PrescriptionView::submit() {
    m_model->submit(*this);
}

// ---- the submission's steps ------------------------------------------------------------------

QCoro::Task<bool> PrescriptionView::confirmSheet(SheetFigures figures) {
    QPointer<ConfirmSheet> sheet(confirmSheet());
    const bool confirmed = co_await sheet->run(std::move(figures));
    co_return confirmed;
}

QCoro::Task<std::optional<qint64>> PrescriptionView::resolveSignature() {
    return resolveSignatureId(m_context.app.prescription(), m_context.app.prescriptionService(),
                              m_context.feedback);
}

QCoro::Task<bool> PrescriptionView::payOnline(OnlineCharge charge) {
    if (!m_online)
        m_online = m_dialogs.keep(new OnlinePaymentDialog(m_context, window()));
    OnlinePaymentRequest request;
    request.mode = OnlinePaymentMode::Prescription;
    request.targetId = static_cast<double>(charge.orderId);
    request.displayNumber = QString::number(charge.orderId);
    request.amount = charge.amount;
    request.initialMethod =
        charge.method == u"alipay" ? PaymentMethod::Alipay : PaymentMethod::Wechat;
    QPointer<OnlinePaymentDialog> dialog(m_online);
    const bool paid = co_await dialog->run(std::move(request));
    co_return paid;
}

QCoro::Task<bool> PrescriptionView::payByPatient(qint64 orderId) {
    if (!m_delegate)
        m_delegate = m_dialogs.keep(new DelegatePaymentDialog(m_context, window()));
    QPointer<DelegatePaymentDialog> dialog(m_delegate);
    const bool paid = co_await dialog->run(static_cast<double>(orderId));
    co_return paid;
}

void PrescriptionView::openOrder(qint64 orderId) {
    m_context.router.push(routeNames::orderDetail,
                          {{QStringLiteral("id"), QString::number(orderId)}});
}

void PrescriptionView::openRecords(QString patientName) {
    RouteQuery query;
    if (!patientName.isEmpty())
        query.append({QStringLiteral("keyword"), patientName});
    m_context.router.push(routeNames::records, {}, query);
}

void registerPrescriptionView(ViewRegistry& registry) {
    registry.add(routeNames::prescription,
                 [](const ViewContext& context, const RouteLocation& location, QWidget* parent) {
                     return new PrescriptionView(context, location, parent);
                 });
}

} // namespace hc
