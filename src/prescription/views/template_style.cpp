#include "prescription/views/template_style.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hc {

namespace {

const char* const styleSheet = R"(
#tplCard { background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 12px; }
#tplCard:hover { border-color: #1F8A65; }
#tplCardTitle { font-size: 15px; font-weight: 600; color: #1F2329; }
#tplMeta { color: #8F959E; font-size: 12px; }
#tplDescription { color: #5C646E; font-size: 13px; }
#tplTag[tone="system"] { background: #E9F1FC; color: #2F76D2; border-radius: 4px; padding: 1px 8px; font-size: 12px; }
#tplTag[tone="personal"] { background: #E7F4EE; color: #1F8A65; border-radius: 4px; padding: 1px 8px; font-size: 12px; }
#tplTag[tone="muted"] { background: #F2F4F6; color: #5C646E; border-radius: 4px; padding: 1px 8px; font-size: 12px; }
#tplTab { background: transparent; border: none; border-bottom: 2px solid transparent; border-radius: 0; padding: 6px 2px; font-size: 14px; color: #5C646E; }
#tplTab:hover { color: #1F8A65; }
#tplTab:checked { color: #1F8A65; font-weight: 600; border-bottom-color: #1F8A65; }
#tplChip { border-radius: 13px; padding: 3px 12px; font-size: 13px; color: #5C646E; }
#tplChip:checked { background: #E7F4EE; color: #1F8A65; border-color: #1F8A65; }
#tplToolbar, #tplSection { background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 12px; }
#tplFooterText { color: #8F959E; font-size: 13px; }
#tplSectionTitle { font-size: 14px; font-weight: 600; color: #1F2329; }
#tplFieldLabel { color: #8F959E; font-size: 13px; }
#tplFieldValue { color: #1F2329; font-size: 13px; }
#tplTableHead { background: #F7F8FA; border-bottom: 1px solid #E4E7EB; }
#tplTableHead QLabel { color: #5C646E; font-size: 13px; font-weight: 500; }
#tplRow { border-bottom: 1px solid #EEF0F2; }
#tplRowTitle { color: #1F2329; font-size: 14px; font-weight: 500; }
#tplRowText { color: #5C646E; font-size: 13px; }
#tplActionLink { background: transparent; border: none; color: #1F8A65; padding: 2px 6px; }
#tplActionLink:hover { color: #187555; text-decoration: underline; }
#tplActionLink[tone="danger"] { color: #D93F3F; }
QPushButton[tone="danger"] { color: #D93F3F; }
QPushButton[tone="danger"]:hover { border-color: #D93F3F; color: #D93F3F; background: #FCECEC; }
#tplPickButton { text-align: left; padding: 7px 12px; }
#tplOption { text-align: left; background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 8px; padding: 8px 12px; }
#tplOption[selected="true"] { background: #F6FBF8; border-color: #1F8A65; }
#tplHint[tone="warning"] { color: #D98B1A; font-size: 12px; }
#tplHint[tone="muted"] { color: #8F959E; font-size: 12px; }
#herbField[warning="true"] { border-color: #D98B1A; background: #FDF4E4; }
#undoBar { background: #1F2329; border-radius: 8px; }
#undoBar QLabel { color: #F2F5F3; }
#undoBar QPushButton { background: transparent; color: #7FD1B0; border: none; padding: 4px 10px; font-weight: 600; }
#undoBar QPushButton:focus { border: 1px solid #7FD1B0; }
#summaryCard { background: #F6FBF8; border: 1px solid #CFE8DC; border-radius: 8px; }
#summaryLine { color: #1F2329; font-size: 13px; }
#summaryNotice { color: #5C646E; font-size: 12px; }
#progressCard { background: #FFFFFF; border-radius: 14px; }
#progressStage { font-size: 16px; font-weight: 600; color: #1F2329; }
#progressElapsed { font-size: 13px; color: #1F8A65; }
#progressHint { font-size: 13px; color: #5C646E; }
#progressClosing { font-size: 12px; color: #8F959E; }
#progressBar { background: #E7F4EE; border: none; border-radius: 3px; }
#progressBar::chunk { background: #1F8A65; border-radius: 3px; }
)";

} // namespace

void applyTemplateStyle(QWidget* root) {
    root->setStyleSheet(QString::fromUtf8(styleSheet));
}

QLabel* makeTag(const QString& text, const QString& tone, QWidget* parent) {
    auto* tag = plainLabel(text, QStringLiteral("tplTag"), parent);
    tag->setProperty("tone", tone);
    tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return tag;
}

QWidget* makeEmptyState(const QString& icon, const QString& title, const QString& hint,
                        QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(8);
    column->addStretch(2);
    auto* picture = new QLabel(page);
    picture->setPixmap(svgPixmap(icon, theme::textTertiary, 44, picture->devicePixelRatioF()));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto* heading = plainLabel(title, QStringLiteral("emptyTitle"), page);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    if (!hint.isEmpty()) {
        auto* line = plainLabel(hint, QStringLiteral("emptyHint"), page);
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line, 0, Qt::AlignHCenter);
    }
    column->addStretch(3);
    return page;
}

} // namespace hc
