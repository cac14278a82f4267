#pragma once

#include "workbench/constitution_records.h"

#include <QWidget>

class QBarSet;
class QBarCategoryAxis;
class QPushButton;
class QVBoxLayout;

namespace hc {

// The constitution report: the constitutions with their confidence as a chart beside the text,
// then the analysis, the pattern, the advice lists and the precautions.
class ConstitutionReportView : public QWidget {
    Q_OBJECT
public:
    explicit ConstitutionReportView(QWidget* parent = nullptr);

    void setReport(const std::optional<ConstitutionReport>& report);
    QPushButton* againButton() const { return m_again; }
    QPushButton* historyButton() const { return m_history; }
    // The confidence of each charted constitution, in the chart's order.
    QList<std::pair<QString, qint64>> chartedScores() const { return m_scores; }
    // The chart's axis labels as given to the chart, which reads them as rich text.
    QStringList chartLabels() const;

private:
    void addSection(const QString& heading, const QString& text);

    QPushButton* m_again;
    QPushButton* m_history;
    QWidget* m_chartCard;
    QBarSet* m_bars;
    QBarCategoryAxis* m_types;
    QVBoxLayout* m_sections;
    QList<std::pair<QString, qint64>> m_scores;
};

} // namespace hc
