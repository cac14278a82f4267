#include "clinic/sheet_layout.h"

#include "clinic/sheet_fonts.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>

namespace hc {

namespace {

constexpr double pointsPerMm = 72.0 / 25.4;
constexpr double bodyLineHeight = 1.4;
const QColor footerGrey(0x44, 0x44, 0x44);

const PaperProfile a4Profile{
    QPageSize::A4,  210, 297, 8, 20, 14, 12, 12, 13, 14, 11, 60, 3, 3, 12, 10, 10, 8, 16,
    QSizeF(112, 42)};
const PaperProfile a5Profile{
    QPageSize::A5, 148, 210, 6, 18, 13, 12, 12, 13, 13, 11, 60, 2, 2, 6, 5, 5, 6, 8,
    QSizeF(94, 32)};

QFont sheetFont(int pixelSize, bool bold) {
    QStringList families{QStringLiteral("SimHei"),           QStringLiteral("Noto Sans SC"),
                         QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                         QStringLiteral("Microsoft YaHei"),  QStringLiteral("PingFang SC")};
    // The program's own print fonts come first where they exist: the text layer of a PDF made
    // with them names the ideographs themselves. The sheet being built holds them.
    const QString& printFamily = holdPrintFonts()->family();
    if (!printFamily.isEmpty())
        families.prepend(printFamily);
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    // Sizes are points of the sheet: the painter scales points to the device.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct TextStyle {
    int size = 12;
    bool bold = false;
    double lineHeight = bodyLineHeight;
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = true;
    int boldPrefix = 0; // characters drawn bold at the start
};

// A text laid out at a width; its rect height is the lines' height.
SheetItem textItem(const QString& text, const TextStyle& style, QPointF at, double width,
                   const QColor& colour = Qt::black) {
    QString shown = text;
    shown.replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(shown, sheetFont(style.size, style.bold));
    QTextOption option(style.align);
    option.setWrapMode(style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    layout->setTextOption(option);
    if (style.boldPrefix > 0) {
        QTextLayout::FormatRange bold;
        bold.start = 0;
        bold.length = style.boldPrefix;
        bold.format.setFontWeight(QFont::Bold);
        layout->setFormats({bold});
    }
    layout->setCacheEnabled(true);
    const double lineHeight = style.size * style.lineHeight;
    double y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    layout->endLayout();
    SheetItem item;
    item.kind = SheetItem::Kind::Text;
    item.rect = QRectF(at, QSizeF(width, y));
    item.text = std::move(layout);
    item.colour = colour;
    return item;
}

double bottomOf(const QList<SheetItem>& items) {
    double bottom = 0;
    for (const SheetItem& item : items)
        bottom = std::max(bottom, item.rect.bottom());
    return bottom;
}

} // namespace

SheetPaper sheetPaperFromChoice(const QString& choice) {
    return choice == u"a5" ? SheetPaper::A5 : SheetPaper::A4;
}

QString sheetPaperChoice(SheetPaper paper) {
    return paper == SheetPaper::A5 ? QStringLiteral("a5") : QStringLiteral("a4");
}

const PaperProfile& paperProfile(SheetPaper paper) {
    return paper == SheetPaper::A5 ? a5Profile : a4Profile;
}

QPageLayout sheetPageLayout(const PaperProfile& profile) {
    const double margin = profile.marginMm;
    return QPageLayout(QPageSize(profile.page), QPageLayout::Portrait,
                       QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
}

QList<SheetPage> paginateSheet(const QList<SheetBlock>& blocks, double pageHeight) {
    QList<SheetPage> pages{SheetPage()};
    double used = 0;
    const auto fits = [&](int from, int to, double start) {
        double y = start;
        for (int k = from; k <= to; ++k)
            y += (y > 0 ? blocks.at(k).gapAbove : 0) + blocks.at(k).height;
        return y <= pageHeight + 1e-6;
    };
    for (int i = 0; i < blocks.size(); ++i) {
        int chainEnd = i;
        while (chainEnd + 1 < blocks.size() && blocks.at(chainEnd).keepWithNext)
            ++chainEnd;
        // The chain moves to a fresh page when that helps; one that fills no page anyway stays.
        const bool moved =
            used > 0 && !fits(i, chainEnd, used) && (fits(i, chainEnd, 0) || !fits(i, i, used));
        if (moved) {
            pages.append(SheetPage());
            used = 0;
        }
        const double top = used > 0 ? used + blocks.at(i).gapAbove : 0;
        pages.last().append({static_cast<int>(i), top});
        used = top + blocks.at(i).height;
    }
    return pages;
}

SheetLayout::SheetLayout(const SheetContent& content, SheetPaper paper)
    : m_printFonts(holdPrintFonts()), m_paper(paper),
      m_width((paperProfile(paper).widthMm - 2 * paperProfile(paper).marginMm) * pointsPerMm) {
    addHeader(content);
    addSummary(content);
    addMeta(content);
    addWideRows(content);
    addRule(QStringLiteral("rule"), 0.5 * profile().sectionSpacing);
    addMedicines(content);
    addSafety(content);
    addClosing(content);
    addFooter(content);
    m_pages = paginateSheet(m_blocks, contentHeight());
}

double SheetLayout::contentHeight() const {
    return (profile().heightMm - 2 * profile().marginMm) * pointsPerMm;
}

void SheetLayout::addHeader(const SheetContent& content) {
    const PaperProfile& p = profile();
    const double boxWidth = 0.7 * p.labelWidth;
    SheetBlock block{QStringLiteral("header"), 0, 0, false, {}};
    const SheetItem title =
        textItem(content.title, {p.titleFontSize, true, 1.3, Qt::AlignHCenter, true, 0},
                 QPointF(boxWidth, 0), m_width - 2 * boxWidth);
    const SheetItem subtitle = textItem(
        content.subtitle, {p.subtitleFontSize, false, bodyLineHeight, Qt::AlignHCenter},
        QPointF(boxWidth, title.rect.bottom() + 0.55 * p.sectionSpacing), m_width - 2 * boxWidth);
    SheetItem badge =
        textItem(content.badge, {p.sectionFontSize, true, bodyLineHeight, Qt::AlignHCenter, false},
                 QPointF(0, 0), boxWidth);
    const double boxHeight = badge.rect.height() + 8;
    const double headerHeight = std::max(subtitle.rect.bottom(), boxHeight);
    const double boxTop = (headerHeight - boxHeight) / 2;
    badge.rect.moveTop(boxTop + 4);
    SheetItem frame;
    frame.kind = SheetItem::Kind::Frame;
    frame.rect = QRectF(0.5, boxTop + 0.5, boxWidth - 1, boxHeight - 1);
    block.items = {frame, badge, title, subtitle};
    block.height = headerHeight;
    m_blocks.append(block);
}

void SheetLayout::addSummary(const SheetContent& content) {
    const PaperProfile& p = profile();
    constexpr double columnGap = 6;
    constexpr double rowGap = 3;
    const TextStyle style{p.summaryFontSize, false, bodyLineHeight, Qt::AlignLeft, true, 3};
    const QString name = QStringLiteral("姓名：") + content.patientLine;
    const QString number = QStringLiteral("诊号：") + content.number;
    const QString date = QStringLiteral("日期：") + content.sheetDate;
    SheetBlock block{QStringLiteral("summary"), p.headerBottomSpacing, 0, false, {}};
    if (m_paper == SheetPaper::A4) {
        const double unit = (m_width - 2 * columnGap) / 7;
        block.items = {textItem(name, style, QPointF(0, 0), 3 * unit),
                       textItem(number, style, QPointF(3 * unit + columnGap, 0), 2 * unit),
                       textItem(date, style, QPointF(5 * unit + 2 * columnGap, 0), 2 * unit)};
    } else {
        const SheetItem first = textItem(name, style, QPointF(0, 0), m_width);
        const double half = (m_width - columnGap) / 2;
        const double second = first.rect.bottom() + rowGap;
        block.items = {first, textItem(number, style, QPointF(0, second), half),
                       textItem(date, style, QPointF(half + columnGap, second), half)};
    }
    block.height = bottomOf(block.items);
    m_blocks.append(block);
}

void SheetLayout::addMeta(const SheetContent& content) {
    const PaperProfile& p = profile();
    const int columns = p.metaColumnCount;
    const double cellWidth = m_width / columns;
    const TextStyle labelStyle{p.bodyFontSize, false, bodyLineHeight, Qt::AlignLeft, false};
    const TextStyle valueStyle{p.bodyFontSize, false, bodyLineHeight, Qt::AlignLeft, true};
    for (qsizetype first = 0; first < content.meta.size(); first += columns) {
        SheetBlock row{
            QStringLiteral("meta"), first == 0 ? 0.7 * p.sectionSpacing : 0, 0, false, {}};
        for (qsizetype k = first; k < std::min(content.meta.size(), first + columns); ++k) {
            const double x = (k - first) * cellWidth;
            const SheetField& field = content.meta.at(k);
            row.items.append(
                textItem(field.label + u'：', labelStyle, QPointF(x, 0), p.labelWidth));
            row.items.append(textItem(field.value, valueStyle, QPointF(x + p.labelWidth, 0),
                                      cellWidth - p.labelWidth - 0.6 * p.sectionSpacing));
        }
        row.height = bottomOf(row.items) + 0.5 * p.sectionSpacing;
        m_blocks.append(row);
    }
    if (!content.meta.isEmpty())
        m_blocks.last().height += 0.3 * p.sectionSpacing;
}

void SheetLayout::addWideRows(const SheetContent& content) {
    const PaperProfile& p = profile();
    const TextStyle labelStyle{p.bodyFontSize, false, bodyLineHeight, Qt::AlignLeft, false};
    const TextStyle valueStyle{p.bodyFontSize, false, bodyLineHeight, Qt::AlignLeft, true};
    for (const SheetField& field : content.wideRows) {
        SheetBlock row{QStringLiteral("wide"), 0, 0, false, {}};
        row.items = {textItem(field.label + u'：', labelStyle, QPointF(0, 0), p.labelWidth),
                     textItem(field.value, valueStyle, QPointF(p.labelWidth, 0),
                              m_width - p.labelWidth - 12)};
        row.height = bottomOf(row.items) + 0.5 * p.sectionSpacing;
        m_blocks.append(row);
    }
}

void SheetLayout::addRule(const QString& name, double gapAbove) {
    SheetItem rule;
    rule.kind = SheetItem::Kind::Rule;
    rule.rect = QRectF(0, 0.4, m_width, 0);
    rule.penWidth = 0.8;
    m_blocks.append({name, gapAbove, 0.8, false, {rule}});
}

void SheetLayout::addMedicines(const SheetContent& content) {
    const PaperProfile& p = profile();
    SheetBlock rp{
        QStringLiteral("rp"),
        p.sectionSpacing,
        0,
        true,
        {textItem(QStringLiteral("Rp."), {p.sectionFontSize, true}, QPointF(0, 0), m_width)}};
    // What the pharmacy counts against, on the right of "Rp.": the herbs, their weight, and what
    // the two figures of a line are.
    QString counts = content.medicineSummary;
    if (!content.medicineLegend.isEmpty())
        counts += QStringLiteral("（剂量：%1）").arg(content.medicineLegend);
    if (!counts.isEmpty()) {
        const double rpWidth = rp.items.first().text->lineAt(0).naturalTextWidth() + 12;
        SheetItem right = textItem(counts, {p.bodyFontSize, false, bodyLineHeight, Qt::AlignRight},
                                   QPointF(rpWidth, 0), m_width - rpWidth, footerGrey);
        // On the line of "Rp." as long as it takes one line.
        right.rect.moveTop(std::max(0.0, rp.items.first().rect.bottom() - right.rect.height()));
        rp.items.append(right);
    }
    rp.height = bottomOf(rp.items);
    m_blocks.append(rp);
    if (content.medicines.isEmpty()) {
        SheetItem empty =
            textItem(QStringLiteral("暂无药材明细"), {p.bodyFontSize}, QPointF(0, 0), m_width);
        const double height = std::max(36.0, empty.rect.height());
        empty.rect.moveTop((height - empty.rect.height()) / 2);
        m_blocks.append({QStringLiteral("medicines"), p.sectionSpacing, height, false, {empty}});
        return;
    }
    const int columns = p.medicineColumnCount;
    const double cellWidth = m_width / columns;
    const TextStyle style{p.medicineFontSize, true};
    for (qsizetype first = 0; first < content.medicines.size(); first += columns) {
        SheetBlock row{
            QStringLiteral("medicines"), first == 0 ? p.sectionSpacing : 0, 0, false, {}};
        for (qsizetype k = first; k < std::min(content.medicines.size(), first + columns); ++k)
            row.items.append(textItem(content.medicines.at(k), style,
                                      QPointF((k - first) * cellWidth, 0),
                                      cellWidth - p.medicineRightPadding));
        row.height = bottomOf(row.items) + p.medicineBottomPadding;
        m_blocks.append(row);
    }
}

// Each line in its severity's colour, the mark in bold.
void SheetLayout::addSafety(const SheetContent& content) {
    const PaperProfile& p = profile();
    for (const SheetSafetyLine& line : content.safety) {
        SheetItem item = textItem(
            line.mark + line.text,
            {p.bodyFontSize, false, bodyLineHeight, Qt::AlignLeft, true, int(line.mark.size())},
            QPointF(0, 0), m_width, safetyLook(line.severity).ink);
        const double gap = &line == &content.safety.first() ? 0.7 * p.sectionSpacing : 0;
        m_blocks.append({QStringLiteral("safety"), gap, item.rect.bottom(), false, {item}});
    }
}

void SheetLayout::addClosing(const SheetContent& content) {
    const PaperProfile& p = profile();
    const auto single = [this](const QString& name, double gap, SheetItem item, bool keep) {
        m_blocks.append({name, gap, item.rect.bottom(), keep, {item}});
    };
    single(QStringLiteral("usage"), 1.2 * p.sectionSpacing,
           textItem(QStringLiteral("用法：") + content.usage,
                    {p.sectionFontSize, false, bodyLineHeight, Qt::AlignLeft, true, 3},
                    QPointF(0, 0), m_width),
           false);
    addRule(QStringLiteral("rule"), 0.7 * p.sectionSpacing);
    single(QStringLiteral("processing"), 0.7 * p.sectionSpacing,
           textItem(QStringLiteral("加工：") + content.processing,
                    {p.sectionFontSize, false, bodyLineHeight, Qt::AlignLeft, true, 3},
                    QPointF(0, 0), m_width),
           false);
    if (!content.advice.isEmpty())
        single(QStringLiteral("advice"), 0.7 * p.sectionSpacing,
               textItem(content.advice, {p.bodyFontSize}, QPointF(0, 0), m_width), false);
    single(QStringLiteral("blank"), p.sectionSpacing,
           textItem(QStringLiteral("----------以下空白----------"),
                    {p.bodyFontSize, false, bodyLineHeight, Qt::AlignHCenter}, QPointF(0, 0),
                    m_width),
           true);
}

void SheetLayout::addFooter(const SheetContent& content) {
    const PaperProfile& p = profile();
    const TextStyle style{p.footerFontSize, false, bodyLineHeight, Qt::AlignLeft, false};
    SheetItem date = textItem(QStringLiteral("打印日期：") + content.printDate,
                              {p.footerFontSize, false, bodyLineHeight, Qt::AlignRight, false},
                              QPointF(m_width / 2, 0), m_width / 2, footerGrey);
    SheetItem doctor = textItem(content.doctorText, style, QPointF(0, 0), m_width / 2, footerGrey);
    doctor.rect.setWidth(content.doctorText.isEmpty() ? 0
                                                      : doctor.text->lineAt(0).naturalTextWidth());
    const bool hasSignature = !content.signature.isNull();
    const double leftHeight =
        std::max({p.signature.height(), doctor.rect.height(), date.rect.height()});
    // Everything stands on the footer's bottom line.
    doctor.rect.moveTop(leftHeight - doctor.rect.height());
    date.rect.moveTop(leftHeight - date.rect.height());
    SheetBlock block{
        QStringLiteral("footer"), p.footerTopSpacing, leftHeight, false, {doctor, date}};
    if (hasSignature) {
        QSizeF size = QSizeF(content.signature.size()).scaled(p.signature, Qt::KeepAspectRatio);
        const double boxLeft = doctor.rect.width() + 8;
        SheetItem image;
        image.kind = SheetItem::Kind::Image;
        image.image = content.signature;
        image.rect = QRectF(boxLeft + (p.signature.width() - size.width()) / 2,
                            leftHeight - size.height(), size.width(), size.height());
        block.items.append(image);
    }
    // The pharmacy signs under the doctor.
    QList<SheetItem> checks;
    const double checksHeight = addChecks(content, checks);
    if (checksHeight > 0) {
        const double top = leftHeight + 1.5;
        for (SheetItem& item : checks) {
            item.rect.translate(0, top);
            block.items.append(item);
        }
        block.height = top + checksHeight;
    }
    m_blocks.append(block);
}

double SheetLayout::addChecks(const SheetContent& content, QList<SheetItem>& items) const {
    if (content.checkLabels.isEmpty())
        return 0;
    const PaperProfile& p = profile();
    // A line a size smaller and closely set, so that the sheet keeps its one page.
    const int size = p.footerFontSize - 1;
    const TextStyle style{size, false, 1.2, Qt::AlignLeft, false};
    const double cellWidth = m_width / content.checkLabels.size();
    double height = 0;
    for (qsizetype k = 0; k < content.checkLabels.size(); ++k) {
        const double x = k * cellWidth;
        SheetItem label = textItem(content.checkLabels.at(k) + u'：', style, QPointF(x, 0),
                                   cellWidth, footerGrey);
        const double labelWidth = label.text->lineAt(0).naturalTextWidth();
        // The line to sign on, from the label to the cell's end less a gap.
        SheetItem line;
        line.kind = SheetItem::Kind::Rule;
        line.colour = footerGrey;
        line.penWidth = 0.5;
        line.rect = QRectF(x + labelWidth + 2, label.rect.bottom() - 0.2 * size,
                           cellWidth - labelWidth - 2 - 0.8 * p.sectionSpacing, 0);
        height = std::max(height, label.rect.bottom());
        items.append(label);
        items.append(line);
    }
    return height;
}

void SheetLayout::paintPage(QPainter& painter, int page) const {
    if (page < 0 || page >= m_pages.size())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const SheetPlacement& placement : m_pages.at(page)) {
        const SheetBlock& block = m_blocks.at(placement.block);
        for (const SheetItem& item : block.items) {
            const QRectF rect = item.rect.translated(0, placement.top);
            switch (item.kind) {
            case SheetItem::Kind::Text:
                painter.setPen(item.colour);
                item.text->draw(&painter, rect.topLeft());
                break;
            case SheetItem::Kind::Rule:
                painter.setPen(QPen(item.colour, item.penWidth));
                painter.drawLine(rect.topLeft(), rect.topRight());
                break;
            case SheetItem::Kind::Frame:
                painter.setPen(QPen(item.colour, item.penWidth));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
                break;
            case SheetItem::Kind::Image:
                painter.drawImage(rect, item.image);
                break;
            }
        }
    }
    painter.restore();
}

bool paintSheet(QPagedPaintDevice& device, const SheetLayout& layout) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = device.logicalDpiX() / 72.0;
    for (int page = 0; page < layout.pages().size(); ++page) {
        if (page > 0 && !device.newPage())
            return false;
        painter.save();
        painter.scale(scale, scale);
        layout.paintPage(painter, page);
        painter.restore();
    }
    return painter.end();
}

bool writeSheetPdf(const QString& path, const SheetLayout& layout, const QString& title) {
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("禾川云方 医生工作站"));
    writer.setResolution(600);
    writer.setPageLayout(sheetPageLayout(layout.profile()));
    if (!paintSheet(writer, layout))
        return false;
    return QFile::exists(path);
}

QImage renderSheetPage(const SheetLayout& layout, int page, double dotsPerInch) {
    const PaperProfile& p = layout.profile();
    const double scale = dotsPerInch / 72.0;
    QImage image(qRound(p.widthMm * pointsPerMm * scale), qRound(p.heightMm * pointsPerMm * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.translate(p.marginMm * pointsPerMm, p.marginMm * pointsPerMm);
    layout.paintPage(painter, page);
    painter.end();
    return image;
}

} // namespace hc
