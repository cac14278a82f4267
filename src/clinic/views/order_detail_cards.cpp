#include "clinic/views/order_detail_cards.h"

#include "clinic/order_figures.h"
#include "clinic/order_status.h"
#include "core/formats.h"
#include "prescription/dosage_form_catalogue.h"
#include "ui/plain_label.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hc {

namespace {

QLabel* wrappedLabel(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* label = plainLabel(text, objectName, parent);
    label->setWordWrap(true);
    return label;
}

QString setText(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

} // namespace

DetailCard::DetailCard(const QString& title, QWidget* parent)
    : QFrame(parent), m_body(new QVBoxLayout) {
    setObjectName(QStringLiteral("detailCard"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(12);
    column->addWidget(wrappedLabel(title, QStringLiteral("detailCardTitle"), this));
    m_body->setSpacing(10);
    column->addLayout(m_body);
}

void DetailCard::addFields(const QList<std::pair<QString, QString>>& fields, int columns,
                           const QSet<QString>& selectable) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    for (int i = 0; i < fields.size(); ++i) {
        const int row = i / columns;
        const int column = (i % columns) * 2;
        auto* label = wrappedLabel(fields.at(i).first, QStringLiteral("detailLabel"), this);
        label->setWordWrap(false);
        auto* value = wrappedLabel(fields.at(i).second, QStringLiteral("detailValue"), this);
        if (selectable.contains(fields.at(i).first))
            value->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
        grid->addWidget(label, row, column, Qt::AlignTop);
        grid->addWidget(value, row, column + 1, Qt::AlignTop);
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);
    m_body->addLayout(grid);
}

void DetailCard::addBlock(const QString& label, const QString& text) {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("detailBlock"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    column->addWidget(wrappedLabel(label, QStringLiteral("detailLabel"), box));
    column->addWidget(wrappedLabel(text, QStringLiteral("detailValue"), box));
    m_body->addWidget(box);
}

ColourTag::ColourTag(QWidget* parent, int fontSize) : QLabel(parent), m_fontSize(fontSize) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void ColourTag::setTag(const QString& text, const QColor& colour) {
    m_colour = colour;
    setText(text);
    QColor soft = colour;
    soft.setAlpha(0x22);
    const int padding = m_fontSize > 14 ? 8 : 3;
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; "
                                 "padding: %3px %4px; font-size: %5px; font-weight: 600; }")
                      .arg(colour.name(), soft.name(QColor::HexArgb))
                      .arg(padding)
                      .arg(padding * 3)
                      .arg(m_fontSize));
}

ProcessThumb::ProcessThumb(const QString& address, QWidget* parent)
    : QToolButton(parent), m_address(address) {
    setObjectName(QStringLiteral("processThumb"));
    setFixedSize(72, 72);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("流程图片"));
    setAccessibleDescription(QStringLiteral("查看大图"));
    setToolTip(QStringLiteral("查看大图"));
}

void ProcessThumb::setPicture(const QImage& image) {
    m_image = image;
    m_failed = image.isNull();
    setToolTip(m_failed ? QStringLiteral("图片加载失败") : QStringLiteral("查看大图"));
    update();
}

void ProcessThumb::setFailed() {
    setPicture(QImage());
}

void ProcessThumb::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    painter.fillPath(clip, theme::surfaceMuted);
    if (!m_image.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        const QSizeF cover =
            QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), cover);
        target.moveCenter(box.center());
        painter.drawImage(target, m_image);
        painter.restore();
    } else {
        painter.setPen(theme::textTertiary);
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                         m_failed ? QStringLiteral("图片加载失败") : QStringLiteral("加载中"));
    }
    painter.setPen(QPen(hasFocus() ? theme::primary : theme::border, hasFocus() ? 2 : 1));
    painter.drawPath(clip);
}

DetailCard* makeOrderCard(const OrderDetail& order) {
    auto* card = new DetailCard(QStringLiteral("订单详情"));
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("订单号"), order.prescriptionNo},
        {QStringLiteral("下单时间"), formatDateTime(order.createdAt)}};
    const OrderStatusFacts facts = statusFactsOf(order);
    if (hasRefundReview(facts))
        fields.append({QStringLiteral("退单审核"), refundReviewText(facts)});
    card->addFields(fields, 2, {QStringLiteral("订单号")});
    return card;
}

DetailCard* makePatientCard(const OrderDetail& order) {
    auto* card = new DetailCard(QStringLiteral("患者信息"));
    card->addFields({{QStringLiteral("姓名"), order.patientName},
                     {QStringLiteral("性别"), genderLabel(order.patientGender)},
                     {QStringLiteral("年龄"), QStringLiteral("%1岁").arg(order.patientAge)},
                     {QStringLiteral("电话"), order.patientPhone},
                     {QStringLiteral("症候"), order.syndrome}},
                    2, {QStringLiteral("电话")});
    if (!order.symptoms.trimmed().isEmpty())
        card->addBlock(QStringLiteral("症状描述"), order.symptoms);
    return card;
}

DetailCard* makePrescriptionCard(const OrderDetail& order) {
    auto* card = new DetailCard(QStringLiteral("处方信息"));
    card->body()->addWidget(
        wrappedLabel(QStringLiteral("药材清单"), QStringLiteral("detailSubheading"), card));

    auto* table = new QFrame(card);
    table->setObjectName(QStringLiteral("detailTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    const QStringList headings{QStringLiteral("药材名称"), QStringLiteral("用量"),
                               QStringLiteral("单价"), QStringLiteral("小计")};
    for (int c = 0; c < headings.size(); ++c)
        grid->addWidget(wrappedLabel(headings.at(c), QStringLiteral("detailLabel"), table), 0, c);
    const QList<OrderLineRow> rows = orderLineRows(order);
    for (int r = 0; r < rows.size(); ++r) {
        const OrderLineRow& line = rows.at(r);
        grid->addWidget(wrappedLabel(line.name, QStringLiteral("detailHerb"), table), r + 1, 0);
        grid->addWidget(wrappedLabel(line.dosage, QStringLiteral("detailValue"), table), r + 1, 1);
        grid->addWidget(wrappedLabel(line.unitPrice, QStringLiteral("detailValue"), table), r + 1,
                        2);
        grid->addWidget(wrappedLabel(line.subtotal, QStringLiteral("detailValue"), table), r + 1,
                        3);
    }
    grid->setColumnStretch(0, 3);
    for (int c = 1; c < 4; ++c)
        grid->setColumnStretch(c, 2);
    card->body()->addWidget(table);

    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("剂型"), dosageFormName(order.dosageForm)},
        {QStringLiteral("付数"), QStringLiteral("%1付").arg(order.doses)},
        {QStringLiteral("代煎"), order.isDaijian ? QStringLiteral("是") : QStringLiteral("否")}};
    if (order.packageAmount)
        fields.append({QStringLiteral("包装量"), formatShortNumber(*order.packageAmount) + u"ml"});
    if (order.packageWeight)
        fields.append({QStringLiteral("分装克数"), formatShortNumber(*order.packageWeight) + u'g'});
    if (order.packageCount)
        fields.append(
            {QStringLiteral("包装数量"), QStringLiteral("%1个").arg(*order.packageCount)});
    if (order.needCarryBag && isPillDosageForm(order.dosageForm))
        fields.append({QStringLiteral("是否需要手提袋"),
                       *order.needCarryBag ? QStringLiteral("需要") : QStringLiteral("不需要")});
    if (!setText(order.auxiliaryMaterials).isEmpty())
        fields.append({QStringLiteral("辅料"), setText(order.auxiliaryMaterials)});
    if (!setText(order.packagingType).isEmpty())
        fields.append({QStringLiteral("包装类型"), setText(order.packagingType)});
    if (!setText(order.decoctionMethod).isEmpty())
        fields.append({QStringLiteral("服用方式"), setText(order.decoctionMethod)});
    if (!setText(order.usageFrequency).isEmpty())
        fields.append({QStringLiteral("服用次数"), setText(order.usageFrequency)});
    card->addFields(fields, 3);
    if (!setText(order.medicalAdvice).isEmpty())
        card->addBlock(QStringLiteral("医嘱"), *order.medicalAdvice);
    if (!setText(order.prescriptionNotes).isEmpty())
        card->addBlock(QStringLiteral("处方备注"), *order.prescriptionNotes);
    if (!setText(order.remark).isEmpty())
        card->addBlock(QStringLiteral("制作备注"), *order.remark);
    card->addFields({{QStringLiteral("所属药房"), order.pharmacyName}}, 1);
    return card;
}

DetailCard* makeFeeCard(const OrderDetail& order) {
    auto* card = new DetailCard(QStringLiteral("费用明细"));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    const QList<FeeRow> rows = orderFeeRows(order);
    for (int r = 0; r < rows.size(); ++r) {
        const bool total = r == rows.size() - 1;
        grid->addWidget(
            wrappedLabel(rows.at(r).label,
                         total ? QStringLiteral("detailTotalLabel") : QStringLiteral("detailLabel"),
                         card),
            r, 0);
        auto* value = wrappedLabel(
            rows.at(r).value, total ? QStringLiteral("detailTotal") : QStringLiteral("detailValue"),
            card);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, r, 1);
    }
    grid->setColumnStretch(1, 1);
    card->body()->addLayout(grid);
    return card;
}

DetailCard* makeProcessCard(const QList<ProcessStep>& steps, QList<ProcessThumb*>& thumbs) {
    auto* card = new DetailCard(QStringLiteral("煎药流程"));
    if (steps.isEmpty()) {
        card->body()->addWidget(
            wrappedLabel(QStringLiteral("暂无煎药流程信息"), QStringLiteral("detailMuted"), card));
        return card;
    }
    for (const ProcessStep& step : steps) {
        auto* entry = new QWidget(card);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* mark = new QLabel(entry);
        mark->setFixedSize(20, 20);
        mark->setPixmap(
            svgPixmap(step.isCompleted ? QStringLiteral("success") : QStringLiteral("clock"),
                      step.isCompleted ? theme::success : theme::textTertiary, 18,
                      card->devicePixelRatioF()));
        mark->setAccessibleName(step.isCompleted ? QStringLiteral("已完成")
                                                 : QStringLiteral("未完成"));
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(3);
        text->addWidget(wrappedLabel(step.stepName, QStringLiteral("detailStep"), entry));
        text->addWidget(wrappedLabel(stepTimeText(step), QStringLiteral("detailMuted"), entry));
        if (!setText(step.operatorName).isEmpty())
            text->addWidget(wrappedLabel(QStringLiteral("操作人：") + setText(step.operatorName),
                                         QStringLiteral("detailMuted"), entry));
        if (!setText(step.notes).isEmpty())
            text->addWidget(wrappedLabel(QStringLiteral("备注：") + setText(step.notes),
                                         QStringLiteral("detailMuted"), entry));
        if (!step.images.isEmpty()) {
            auto* pictures = new QHBoxLayout;
            pictures->setSpacing(8);
            for (const QString& address : step.images) {
                auto* thumb = new ProcessThumb(address, entry);
                thumbs.append(thumb);
                pictures->addWidget(thumb);
            }
            pictures->addStretch(1);
            text->addLayout(pictures);
        }
        row->addLayout(text, 1);
        card->body()->addWidget(entry);
    }
    return card;
}

DetailCard* makeLogisticsCard(const LogisticsInfo& logistics) {
    auto* card = new DetailCard(QStringLiteral("物流信息"));
    const ColouredLabel tag = logisticsTag(logistics.status);
    auto* tagLabel = new ColourTag(card);
    tagLabel->setTag(tag.label, tag.colour);
    card->body()->addWidget(tagLabel, 0, Qt::AlignLeft);
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("快递公司"), logistics.courierCompany},
        {QStringLiteral("运单号"), logistics.trackingNumber.isEmpty()
                                       ? QStringLiteral("快递单号获取中...")
                                       : logistics.trackingNumber}};
    if (!setText(logistics.latestRemark).isEmpty())
        fields.append({QStringLiteral("最新动态"), setText(logistics.latestRemark)});
    card->addFields(fields, 1, {QStringLiteral("运单号")});
    if (!logistics.tracks.isEmpty()) {
        card->body()->addWidget(
            wrappedLabel(QStringLiteral("物流轨迹"), QStringLiteral("detailSubheading"), card));
        for (const LogisticsTrack& track : logistics.tracks) {
            auto* entry = new QVBoxLayout;
            entry->setSpacing(2);
            entry->addWidget(wrappedLabel(track.time, QStringLiteral("detailMuted"), card));
            entry->addWidget(wrappedLabel(track.description, QStringLiteral("detailValue"), card));
            card->body()->addLayout(entry);
        }
        if (logistics.tracks.size() > 5)
            card->body()->addWidget(
                wrappedLabel(QStringLiteral("共 %1 条物流记录").arg(logistics.tracks.size()),
                             QStringLiteral("detailMuted"), card));
    }
    return card;
}

} // namespace hc
