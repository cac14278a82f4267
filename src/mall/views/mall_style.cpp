#include "mall/views/mall_style.h"

#include <QWidget>

namespace hc {

namespace {

const char* const styleSheet = R"(
#mallCard { background: #FFFFFF; border-radius: 12px; border: 1px solid #E9ECEF; }
#mallScroll, #mallGrid { background: transparent; border: none; }
#productCard { background: #FFFFFF; border: 1px solid #E9ECEF; border-radius: 10px; }
#productCard:hover, #productCard:focus { border-color: #1F8A65; }
#productName { font-size: 14px; font-weight: 600; color: #1F2329; }
#productSubtitle { font-size: 12px; color: #8F959E; }
#productPoints { font-size: 15px; font-weight: 600; color: #1F8A65; }
#productCash { font-size: 12px; color: #5C646E; }
#productFlag { background: #D93F3F; color: #FFFFFF; border-radius: 4px; padding: 1px 6px; font-size: 11px; font-weight: 600; }
#productFlag[kind="featured"] { background: #D98B1A; }
#detailName { font-size: 20px; font-weight: 600; color: #1F2329; }
#detailSubtitle { font-size: 13px; color: #5C646E; }
#detailTag { background: #E7F4EE; color: #1F8A65; border-radius: 4px; padding: 2px 8px; font-size: 12px; }
#detailTag[kind="stock"] { background: #F2F4F6; color: #5C646E; }
#detailHeading { font-size: 13px; font-weight: 600; color: #1F2329; }
#detailText { font-size: 13px; color: #5C646E; }
#detailTotal { font-size: 18px; font-weight: 600; color: #1F8A65; }
#detailTotal[muted="true"] { font-size: 14px; font-weight: 400; color: #8F959E; }
#quantityValue { min-width: 44px; font-size: 15px; font-weight: 600; color: #1F2329; qproperty-alignment: AlignCenter; }
#mallExternal { padding: 6px 14px; }
)";

} // namespace

void applyMallStyle(QWidget* widget) {
    widget->setStyleSheet(QString::fromUtf8(styleSheet));
}

} // namespace hc
