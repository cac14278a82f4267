#include "workbench/views/constitution_report_view.h"

#include "ui/theme.h"
#include "workbench/views/constitution_style.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace hc {

namespace {

constexpr int fullConfidence = 5;

QString typeLine(const ConstitutionType& type) {
    return QStringLiteral("%1 · 可信度 %2/5").arg(type.type).arg(type.confidence);
}

} // namespace

ConstitutionReportView::ConstitutionReportView(QWidget* parent)
    : QWidget(parent), m_again(new QPushButton(QStringLiteral("再次体检"), this)),
      m_history(new QPushButton(QStringLiteral("查看历史体检"), this)),
      m_chartCard(new QFrame(this)), m_bars(new QBarSet(QStringLiteral("可信度"))),
      m_types(new QBarCategoryAxis), m_sections(new QVBoxLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(
        assessmentLabel(QStringLiteral("体质辨识报告"), QStringLiteral("assessmentTitle"), this));
    titles->addWidget(assessmentLabel(QStringLiteral("仅供临床参考，请结合四诊合参。"),
                                      QStringLiteral("assessmentHint"), this));
    top->addLayout(titles, 1);
    m_again->setProperty("variant", QStringLiteral("primary"));
    for (QPushButton* button : {m_again, m_history}) {
        button->setCursor(Qt::PointingHandCursor);
        top->addWidget(button, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    m_sections->setSpacing(12);
    body->addLayout(m_sections, 1);

    m_chartCard->setObjectName(QStringLiteral("reportChartCard"));
    m_chartCard->setFixedWidth(300);
    auto* chartColumn = new QVBoxLayout(m_chartCard);
    chartColumn->setContentsMargins(14, 12, 14, 8);
    chartColumn->addWidget(assessmentLabel(QStringLiteral("体质可信度（满分 5）"),
                                           QStringLiteral("reportHeading"), m_chartCard));
    m_bars->setColor(theme::primary);
    m_bars->setBorderColor(theme::primary);
    m_bars->setLabelColor(theme::textPrimary);
    auto* series = new QHorizontalBarSeries;
    series->append(m_bars);
    series->setBarWidth(0.5);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    m_bars->setLabelColor(theme::textOnDark);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    QFont axisFont = font();
    axisFont.setPixelSize(12);
    m_types->setLabelsFont(axisFont);
    m_types->setLabelsColor(theme::textSecondary);
    m_types->setGridLineVisible(false);
    auto* values = new QValueAxis;
    values->setRange(0, fullConfidence);
    values->setTickCount(fullConfidence + 1);
    values->setLabelFormat(QStringLiteral("%d"));
    values->setLabelsFont(axisFont);
    values->setLabelsColor(theme::textTertiary);
    values->setGridLineColor(theme::border);
    chart->addAxis(m_types, Qt::AlignLeft);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(m_types);
    series->attachAxis(values);
    auto* view = new QChartView(chart, m_chartCard);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setFixedHeight(180);
    chartColumn->addWidget(view);
    body->addWidget(m_chartCard, 0, Qt::AlignTop);
    column->addLayout(body);
    column->addStretch(1);
}

void ConstitutionReportView::addSection(const QString& heading, const QString& text) {
    auto* section = new QFrame(this);
    section->setObjectName(QStringLiteral("reportSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    column->addWidget(assessmentLabel(heading, QStringLiteral("reportHeading"), section));
    column->addWidget(assessmentLabel(text, QStringLiteral("reportText"), section));
    m_sections->addWidget(section);
}

void ConstitutionReportView::setReport(const std::optional<ConstitutionReport>& report) {
    while (QLayoutItem* item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_scores.clear();
    m_bars->remove(0, m_bars->count());
    m_types->clear();
    m_chartCard->setVisible(report.has_value());
    if (!report) {
        m_sections->addWidget(assessmentLabel(QStringLiteral("暂无体检报告。"),
                                              QStringLiteral("assessmentText"), this));
        return;
    }

    const auto addType = [this](const QString& heading, const ConstitutionType& type) {
        auto* section = new QFrame(this);
        section->setObjectName(QStringLiteral("reportSection"));
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(6);
        column->addWidget(assessmentLabel(heading, QStringLiteral("reportHeading"), section));
        column->addWidget(assessmentLabel(typeLine(type), QStringLiteral("reportType"), section));
        if (!type.description.isEmpty())
            column->addWidget(
                assessmentLabel(type.description, QStringLiteral("reportText"), section));
        m_sections->addWidget(section);
        m_scores.append({type.type, std::clamp<qint64>(type.confidence, 0, fullConfidence)});
    };
    addType(QStringLiteral("主要体质"), report->primaryConstitution);
    if (report->secondaryConstitution)
        addType(QStringLiteral("兼夹体质"), *report->secondaryConstitution);
    if (!report->symptomAnalysis.isEmpty())
        addSection(QStringLiteral("病因分析"), report->symptomAnalysis);
    if (!report->tcmPattern.isEmpty())
        addSection(QStringLiteral("中医证型"), report->tcmPattern);
    for (const HeadedList& list : recommendationSections(report->recommendations))
        addSection(list.heading, QStringLiteral("• ") + list.items.join(QStringLiteral("\n• ")));
    if (!report->precautions.isEmpty())
        addSection(QStringLiteral("注意事项"), report->precautions);

    // The horizontal chart lists its first category at the bottom: the main one goes last. The
    // axis draws its labels as rich text; the model's names are plain text.
    QStringList types;
    for (auto it = m_scores.crbegin(); it != m_scores.crend(); ++it) {
        types.append(it->first.toHtmlEscaped());
        m_bars->append(static_cast<qreal>(it->second));
    }
    m_types->append(types);
}

QStringList ConstitutionReportView::chartLabels() const {
    return m_types->categories();
}

} // namespace hc
