#pragma once

#include "clinic/prescription_sheet.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextLayout;

// The page model of the prescription sheet: blocks of fixed height laid out in points, placed
// on pages without ever being split, and drawn by one painter routine for the printer, the
// preview, the PDF file and pictures.
namespace hc {

class PrintFonts;

enum class SheetPaper { A4, A5 };

// Anything but "a5" is A4.
SheetPaper sheetPaperFromChoice(const QString& choice);
QString sheetPaperChoice(SheetPaper paper);

// Sizes in points, paper and margins in millimetres.
struct PaperProfile {
    QPageSize::PageSizeId page;
    double widthMm;
    double heightMm;
    double marginMm;
    int titleFontSize;
    int subtitleFontSize;
    int summaryFontSize;
    int bodyFontSize;
    int sectionFontSize;
    int medicineFontSize;
    int footerFontSize;
    double labelWidth;
    int medicineColumnCount;
    int metaColumnCount;
    double headerBottomSpacing;
    double sectionSpacing;
    double medicineBottomPadding;
    double medicineRightPadding;
    double footerTopSpacing;
    QSizeF signature;
};

const PaperProfile& paperProfile(SheetPaper paper);
// Portrait, with the profile's margins.
QPageLayout sheetPageLayout(const PaperProfile& profile);

// Something drawn inside a block, in points from the block's top left corner.
struct SheetItem {
    enum class Kind { Text, Rule, Frame, Image };
    Kind kind = Kind::Text;
    QRectF rect;
    std::shared_ptr<QTextLayout> text;
    QColor colour = Qt::black;
    double penWidth = 1;
    QImage image;
};

struct SheetBlock {
    QString name; // what the block holds, e.g. "medicines" or "footer"
    double gapAbove = 0;
    double height = 0;
    bool keepWithNext = false;
    QList<SheetItem> items;
};

struct SheetPlacement {
    int block = 0;
    double top = 0;
};
using SheetPage = QList<SheetPlacement>;

// Places whole blocks top to bottom; a block that does not fit the rest of the page starts the
// next one, and a block kept with the next moves along with it. A block taller than a page
// stands alone on its own page.
QList<SheetPage> paginateSheet(const QList<SheetBlock>& blocks, double pageHeight);

class SheetLayout {
public:
    SheetLayout(const SheetContent& content, SheetPaper paper);

    SheetPaper paper() const { return m_paper; }
    const PaperProfile& profile() const { return paperProfile(m_paper); }
    double contentWidth() const { return m_width; }
    double contentHeight() const;
    const QList<SheetBlock>& blocks() const { return m_blocks; }
    const QList<SheetPage>& pages() const { return m_pages; }
    // Draws one page with the painter's origin at the page's content corner, in points.
    void paintPage(QPainter& painter, int page) const;

private:
    void addHeader(const SheetContent& content);
    void addSummary(const SheetContent& content);
    void addMeta(const SheetContent& content);
    void addWideRows(const SheetContent& content);
    void addMedicines(const SheetContent& content);
    void addSafety(const SheetContent& content);
    void addClosing(const SheetContent& content);
    // The pharmacy's signature lines, from the top of the footer; their height.
    double addChecks(const SheetContent& content, QList<SheetItem>& items) const;
    void addFooter(const SheetContent& content);
    void addRule(const QString& name, double gapAbove);

    // First in, last out: the text below is laid out and drawn with these fonts.
    std::shared_ptr<const PrintFonts> m_printFonts;
    SheetPaper m_paper;
    double m_width;
    QList<SheetBlock> m_blocks;
    QList<SheetPage> m_pages;
};

// Draws every page on a printer or a PDF writer (its page layout set beforehand). False when
// the device cannot be painted on.
bool paintSheet(QPagedPaintDevice& device, const SheetLayout& layout);
// Writes the sheet as a PDF with real text; false when the file cannot be written.
bool writeSheetPdf(const QString& path, const SheetLayout& layout, const QString& title);
// One page as a picture (white paper, margins included).
QImage renderSheetPage(const SheetLayout& layout, int page, double dotsPerInch);

} // namespace hc
