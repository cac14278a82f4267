#include "clinic/views/patient_detail_view.h"

#include "app/app_context.h"
#include "clinic/patient_detail_state.h"
#include "clinic/patient_handoff.h"
#include "clinic/record_follow_up.h"
#include "clinic/views/patient_history_card.h"
#include "clinic/views/records_parts.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/sub_page_header.h"
#include "ui/avatar_badge.h"
#include "ui/list_states.h"
#include "ui/plain_label.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

QString invalidIdText() {
    return QStringLiteral("无效的处方ID");
}

} // namespace

PatientDetailView::PatientDetailView(const ViewContext& context, const RouteLocation& location,
                                     QWidget* parent)
    : QWidget(parent), m_context(context),
      m_followUp(new RecordFollowUp(context.app.orderService(), context.app.prescription(),
                                    context.feedback, context.router, this)),
      m_header(new SubPageHeader(QStringLiteral("患者详情"), QStringLiteral("患者档案与处方历史"),
                                 QStringLiteral("patients"), context.router, this)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    const qint64 id = location.param(QStringLiteral("id")).toLongLong();
    m_state = new PatientDetailState(context.app.patientService(), id,
                                     context.app.patientHandoff().carried(id), this);
    m_followUp->setTexts({QStringLiteral("正在加载处方数据..."), QStringLiteral("获取处方详情失败"),
                          QStringLiteral("处方数据已加载，请确认后提交"),
                          QStringLiteral("再次开方失败: ")});

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("patientDetailContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    column->addWidget(buildProfile());
    column->addWidget(buildHistory());
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("patientDetailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_header);
    page->addWidget(scroll, 1);

    connect(m_state, &PatientDetailState::changed, this, &PatientDetailView::render);
    connect(m_followUp, &RecordFollowUp::runningChanged, this, &PatientDetailView::syncFollowUp);
    render();
    m_state->start();
}

QWidget* PatientDetailView::buildProfile() {
    m_profileStates = new QStackedWidget(this);
    m_profileLoading = centredSpinner(m_profileStates);
    m_detailError =
        new StatePage(QStringLiteral("error"), theme::danger, QStringLiteral("加载患者信息失败"),
                      QStringLiteral("重试"), m_profileStates);
    m_detailError->setObjectName(QStringLiteral("patientErrorCard"));
    m_detailError->setAttribute(Qt::WA_StyledBackground);
    connect(m_detailError->button(), &QPushButton::clicked, this,
            [this] { m_state->loadDetail(); });

    m_profile = new QFrame(m_profileStates);
    m_profile->setObjectName(QStringLiteral("patientProfileCard"));
    auto* column = new QVBoxLayout(m_profile);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(18);

    auto* person = new QHBoxLayout;
    person->setSpacing(18);
    m_avatar = new AvatarBadge(64, m_profile);
    person->addWidget(m_avatar, 0, Qt::AlignTop);
    auto* identity = new QVBoxLayout;
    identity->setSpacing(6);
    m_name = plainLabel(QString(), "profileName", m_profile);
    m_genderLine = plainLabel(QString(), "profileLine", m_profile);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(6);
    auto* phoneIcon = new QLabel(m_profile);
    phoneIcon->setPixmap(
        svgPixmap(QStringLiteral("phone"), theme::textTertiary, 16, devicePixelRatioF()));
    m_phone = plainLabel(QString(), "profileLine", m_profile);
    m_phone->setTextInteractionFlags(Qt::TextSelectableByMouse);
    phoneRow->addWidget(phoneIcon);
    phoneRow->addWidget(m_phone);
    phoneRow->addStretch(1);
    identity->addWidget(m_name);
    identity->addWidget(m_genderLine);
    identity->addLayout(phoneRow);
    person->addLayout(identity, 1);
    column->addLayout(person);

    auto* meta = new QHBoxLayout;
    meta->setSpacing(12);
    for (const QString& caption :
         {QStringLiteral("首次就诊"), QStringLiteral("最近就诊"), QStringLiteral("开方次数")}) {
        auto* tile = new QFrame(m_profile);
        tile->setObjectName(QStringLiteral("statTile"));
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(16, 10, 16, 10);
        tileColumn->setSpacing(2);
        tileColumn->addWidget(plainLabel(caption, "statCaption", tile));
        auto* value = plainLabel(QString(), "profileMetaValue", tile);
        value->setAccessibleName(caption);
        tileColumn->addWidget(value);
        meta->addWidget(tile, 1);
        m_visitValues.append(value);
    }
    column->addLayout(meta);

    auto* diagnosis = new QFrame(m_profile);
    diagnosis->setObjectName(QStringLiteral("diagnosisBlock"));
    auto* diagnosisColumn = new QVBoxLayout(diagnosis);
    diagnosisColumn->setContentsMargins(16, 12, 16, 12);
    diagnosisColumn->setSpacing(6);
    diagnosisColumn->addWidget(plainLabel(QStringLiteral("当前诊断"), "historyCaption", diagnosis));
    m_diagnosisName = plainLabel(QString(), "diagnosisName", diagnosis);
    m_diagnosisText = plainLabel(QString(), "diagnosisText", diagnosis);
    m_diagnosisText->setWordWrap(true);
    diagnosisColumn->addWidget(m_diagnosisName);
    diagnosisColumn->addWidget(m_diagnosisText);
    column->addWidget(diagnosis);

    m_profileStates->addWidget(m_profileLoading);
    m_profileStates->addWidget(m_detailError);
    m_profileStates->addWidget(m_profile);
    return m_profileStates;
}

QWidget* PatientDetailView::buildHistory() {
    auto* section = new QFrame(this);
    section->setObjectName(QStringLiteral("historySection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(24, 18, 24, 22);
    column->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(plainLabel(QStringLiteral("处方历史"), "sectionTitle", section));
    m_historyCount = plainLabel(QString(), "historyCount", section);
    heading->addWidget(m_historyCount);
    heading->addStretch(1);
    column->addLayout(heading);

    m_historyStates = new ListStates(QStringLiteral("暂无处方记录"), 12, section);
    column->addWidget(m_historyStates);
    return section;
}

void PatientDetailView::render() {
    renderProfile();
    renderHistory();
}

void PatientDetailView::renderProfile() {
    if (m_state->detailError()) {
        m_detailError->setHint(*m_state->detailError());
        m_profileStates->setCurrentWidget(m_detailError);
        return;
    }
    if (m_state->detailLoading()) {
        m_profileStates->setCurrentWidget(m_profileLoading);
        return;
    }
    const PatientListItem& header = m_state->header();
    const PatientOverview overview = m_state->overview();
    m_avatar->setText(header.name.isEmpty() ? QStringLiteral("患") : hc::badgeText(header.name));
    m_avatar->setTone(header.gender == u"女" ? AvatarBadge::Tone::Female : AvatarBadge::Tone::Male);
    m_name->setText(header.name);
    const QString symbol = header.gender == u"男" ? QStringLiteral("♂") : QStringLiteral("♀");
    m_genderLine->setText(
        QStringLiteral("%1  %2 · %3岁").arg(symbol, header.gender).arg(header.age));
    m_phone->setText(header.phone);
    m_visitValues[0]->setText(overview.firstVisit);
    m_visitValues[1]->setText(overview.lastVisit);
    m_visitValues[2]->setText(QString::number(overview.prescriptionCount));
    m_diagnosisName->setText(overview.diagnosisName);
    m_diagnosisName->setVisible(!overview.diagnosisName.isEmpty());
    m_diagnosisText->setText(overview.diagnosisText.isEmpty() ? QStringLiteral("暂无详细描述")
                                                              : overview.diagnosisText);
    m_profileStates->setCurrentWidget(m_profile);
}

void PatientDetailView::renderHistory() {
    if (m_state->historyLoading()) {
        m_historyCount->clear();
        m_historyStates->showLoading();
        return;
    }
    const QList<PatientHistoryEntry>& history = m_state->history();
    m_historyCount->setText(QStringLiteral("共%1条记录").arg(history.size()));
    if (history.isEmpty()) {
        m_historyStates->showEmpty();
        return;
    }
    if (!m_historyShown) {
        // The history loads once per visit; the cards are built when it arrives.
        m_historyShown = true;
        for (const PatientHistoryEntry& entry : history) {
            auto* card = new PatientHistoryCard(entry, m_historyStates->list());
            connect(card, &PatientHistoryCard::detailRequested, this,
                    &PatientDetailView::openOrder);
            connect(card, &PatientHistoryCard::followUpRequested, this,
                    &PatientDetailView::startFollowUp);
            m_historyStates->column()->addWidget(card);
            m_cards.append(card);
        }
        syncFollowUp();
    }
    m_historyStates->showList();
}

void PatientDetailView::syncFollowUp() {
    const bool idle = !m_followUp->busy();
    for (PatientHistoryCard* card : std::as_const(m_cards)) {
        card->detailButton()->setEnabled(idle);
        card->followUpButton()->setEnabled(idle);
    }
}

void PatientDetailView::openOrder(const QString& id) {
    if (id.isEmpty()) {
        m_context.feedback.warning(invalidIdText());
        return;
    }
    m_context.router.push(routeNames::orderDetail, {{QStringLiteral("id"), id}});
}

void PatientDetailView::startFollowUp(const QString& id) {
    if (m_followUp->busy())
        return;
    if (id.isEmpty()) {
        m_context.feedback.warning(invalidIdText());
        return;
    }
    m_followUp->startOrder(id);
}

QStringList PatientDetailView::profileTexts() const {
    QStringList texts{m_name->text(), m_genderLine->text(), m_phone->text()};
    for (const QLabel* value : m_visitValues)
        texts.append(value->text());
    texts.append(m_diagnosisName->text());
    texts.append(m_diagnosisText->text());
    return texts;
}

QString PatientDetailView::badgeText() const {
    return m_avatar->text();
}

} // namespace hc
