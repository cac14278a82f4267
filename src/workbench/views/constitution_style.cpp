#include "workbench/views/constitution_style.h"
#include "ui/plain_label.h"

#include <QLabel>
#include <QWidget>

namespace hc {

namespace {

const char* const styleSheet = R"(
#assessmentScroll, #assessmentPage { background: #FFFFFF; border: none; }
#assessmentTitle { font-size: 18px; font-weight: 600; color: #1F2329; }
#assessmentText { font-size: 13px; color: #5C646E; }
#assessmentHint { font-size: 12px; color: #8F959E; }
#assessmentCaption { font-size: 13px; font-weight: 600; color: #1F2329; }
#questionNumber { background: #1F8A65; color: #FFFFFF; border-radius: 4px; padding: 2px 8px; font-weight: 600; }
#questionCategory { background: #E7F4EE; color: #1F8A65; border-radius: 4px; padding: 2px 8px; font-size: 12px; }
#questionText { font-size: 17px; font-weight: 600; color: #1F2329; }
#answerOption { background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 10px; }
#answerOption:hover, #answerOption:focus { border-color: #1F8A65; background: #F6FBF8; }
#answerOption:disabled { background: #F7F8FA; }
#optionKey { background: #E7F4EE; color: #1F8A65; border-radius: 14px; font-weight: 600; qproperty-alignment: AlignCenter; }
#optionText { font-size: 14px; font-weight: 600; color: #1F2329; }
#optionDetail { font-size: 12px; color: #8F959E; }
#reportSection { background: #F7F8FA; border: 1px solid #EEF0F2; border-radius: 10px; }
#reportHeading { font-size: 14px; font-weight: 600; color: #1F2329; }
#reportType { font-size: 16px; font-weight: 600; color: #1F8A65; }
#reportText { font-size: 13px; color: #3C434C; }
#reportChartCard { background: #FFFFFF; border: 1px solid #EEF0F2; border-radius: 10px; }
#historyRow { background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 8px; }
#historyRow:hover, #historyRow:focus { border-color: #1F8A65; }
#historyTitle { font-size: 14px; font-weight: 600; color: #1F2329; }
#historySummary { font-size: 12px; color: #5C646E; }
#historyMeta { font-size: 12px; color: #8F959E; }
#historyDelete { border: none; background: transparent; padding: 4px; border-radius: 4px; }
#historyDelete:hover { background: #FCECEC; }
)";

} // namespace

void applyConstitutionStyle(QWidget* widget) {
    widget->setStyleSheet(QString::fromUtf8(styleSheet));
}

QLabel* assessmentLabel(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* label = plainLabel(text, objectName, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* assessmentBadge(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* badge = assessmentLabel(text, objectName, parent);
    badge->setWordWrap(false);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

} // namespace hc
