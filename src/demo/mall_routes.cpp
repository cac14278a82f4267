#include "core/clock.h"
#include "core/coerce.h"
#include "demo/demo_backend.h"
#include "demo/demo_routes.h"
#include "demo/mall_pictures.h"
#include "demo/payment_qr.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMap>

namespace hc::demo {

namespace {

constexpr int paidFromPoll = 4; // the doctor "pays" while the fourth status request is made

struct DemoMallOrder {
    QJsonObject record;
    bool paid = false;
    int polls = 0;
};

// The mall of the run: nine products in three categories, the doctor's points and the orders.
struct DemoMall {
    QList<QJsonObject> products;
    qint64 points = 3860;
    QMap<qint64, DemoMallOrder> orders;
    qint64 nextOrderId = 5001;

    DemoMall() {
        // Stock 3 stops the stepper at 3; 0 and -1 (unlimited) never stop it.
        add(101, 1, QStringLiteral("紫砂养生壶"), QStringLiteral("容量 600ml，泡茶煮水两用"),
            QStringLiteral("原矿紫砂手工制作，壶身圆润，出水顺畅。适合诊室待客与日常饮茶。"), 2800,
            168, 12, QStringLiteral("points,cash"), MallPictureKind::Teapot, 0x8A5A44, true, false);
        add(102, 1, QStringLiteral("艾灸温养礼盒"), QStringLiteral("温灸器与艾条组合装"),
            QStringLiteral("含随身温灸器一只、三年陈艾条二十支，附使用说明卡。"), 1600, 89, 3,
            QStringLiteral("points,cash"), MallPictureKind::GiftBox, 0xC2553F, false, true);
        add(103, 1, QStringLiteral("定制保温杯"), QStringLiteral("316 不锈钢，可刻诊所名称"),
            QString(), 900, 59, -1, QStringLiteral("points,cash"), MallPictureKind::Cup, 0x2F76D2,
            false, false);
        add(201, 2, QStringLiteral("经方临证精讲（线上课）"), QStringLiteral("32 课时，含讲义下载"),
            QStringLiteral(
                "围绕常用经方的方证要点与临床加减，配合病例讨论，购买后一年内可反复观看。"),
            3600, 299, -1, QStringLiteral("points,cash"), MallPictureKind::Book, 0x1F8A65, true,
            true);
        add(202, 2, QStringLiteral("舌诊图谱解读"), QStringLiteral("高清舌象 200 例"),
            QStringLiteral("按舌色、舌形、苔色、苔质分类讲解，每例附辨证要点。"), 1200, 0, -1,
            QStringLiteral("points"), MallPictureKind::Leaf, 0x3E9B6E, false, false);
        add(203, 2, QStringLiteral("膏方制作实务"), QStringLiteral("冬令膏方开具与制作要点"),
            QStringLiteral("讲解膏方的组方思路、辅料选择与收膏工艺，适合开展膏方服务的诊所。"), 0,
            199, 0, QStringLiteral("cash"), MallPictureKind::Book, 0xD98B1A, false, false);
        add(301, 3, QStringLiteral("处方笺（100 张/本）"), QStringLiteral("带诊所抬头，可定制"),
            QStringLiteral("80 克书写纸，不洇墨；下单后客服联系确认抬头信息。"), 300, 25, 200,
            QStringLiteral("points,cash"), MallPictureKind::Paper, 0x5C646E, false, false);
        add(302, 3, QStringLiteral("一次性脉枕套（200 片）"),
            QStringLiteral("无纺布材质，独立包装"), QString(), 450, 39.9, 86,
            QStringLiteral("points,cash"), MallPictureKind::Pillow, 0x6C8EBF, false, false);
        // A picture the service keeps on its own host; the demo cannot fetch it.
        QJsonObject bags =
            product(303, 3, QStringLiteral("煎药袋（500 个）"), QStringLiteral("耐高温食品级材质"),
                    QString(), 500, 45, -1, QStringLiteral("points,cash"), false, false);
        bags.insert(QStringLiteral("image_url"), QStringLiteral("/static/mall/decoction-bags.png"));
        products.append(bags);
    }

    static QJsonObject product(qint64 id, qint64 category, const QString& name,
                               const QString& subtitle, const QString& description, qint64 points,
                               double cash, qint64 stock, const QString& modes, bool featured,
                               bool hot) {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("category_id"), category},
                {QStringLiteral("name"), name},
                {QStringLiteral("subtitle"), subtitle},
                {QStringLiteral("description"), description},
                {QStringLiteral("points_price"), points},
                {QStringLiteral("cash_price"), cash},
                {QStringLiteral("stock"), stock},
                {QStringLiteral("payment_modes"), modes},
                {QStringLiteral("is_featured"), featured},
                {QStringLiteral("is_hot"), hot}};
    }

    void add(qint64 id, qint64 category, const QString& name, const QString& subtitle,
             const QString& description, qint64 points, double cash, qint64 stock,
             const QString& modes, MallPictureKind picture, unsigned int colour, bool featured,
             bool hot) {
        QJsonObject record = product(id, category, name, subtitle, description, points, cash, stock,
                                     modes, featured, hot);
        record.insert(QStringLiteral("image_url"), mallPictureDataAddress(picture, colour));
        products.append(record);
    }

    qsizetype indexOf(qint64 id) const {
        for (qsizetype i = 0; i < products.size(); ++i)
            if (toInt(products.at(i).value(u"id")) == id)
                return i;
        return -1;
    }
};

DemoMall& mallOf(DemoCall& call) {
    return call.state.area<DemoMall>();
}

DemoReply summary(DemoCall& call) {
    const QJsonArray categories{QJsonObject{{QStringLiteral("id"), 1},
                                            {QStringLiteral("name"), QStringLiteral("礼品兑换")}},
                                QJsonObject{{QStringLiteral("id"), 2},
                                            {QStringLiteral("name"), QStringLiteral("学术课程")}},
                                QJsonObject{{QStringLiteral("id"), 3},
                                            {QStringLiteral("name"), QStringLiteral("诊所物料")}}};
    return DemoReply::ok(QJsonObject{
        {QStringLiteral("point_summary"),
         QJsonObject{{QStringLiteral("current_points"), mallOf(call).points},
                     {QStringLiteral("level_name"), QStringLiteral("银卡会员")},
                     {QStringLiteral("discount_text"), QStringLiteral("处方服务费 9.5 折")}}},
        {QStringLiteral("categories"), categories}});
}

DemoReply products(DemoCall& call) {
    const std::optional<QString> category = call.queryValue(QStringLiteral("category_id"));
    const QString keyword =
        call.queryValue(QStringLiteral("keyword")).value_or(QString()).trimmed();
    QJsonArray list;
    for (const QJsonObject& item : mallOf(call).products) {
        if (category && toText(item.value(u"category_id")) != *category)
            continue;
        const QString text = toText(item.value(u"name")) + toText(item.value(u"subtitle")) +
                             toText(item.value(u"description"));
        if (!keyword.isEmpty() && !text.contains(keyword, Qt::CaseInsensitive))
            continue;
        list.append(item);
    }
    return DemoReply::ok(
        QJsonObject{{QStringLiteral("list"), list}, {QStringLiteral("total"), list.size()}});
}

DemoReply productDetail(DemoCall& call) {
    DemoMall& mall = mallOf(call);
    const qsizetype index = mall.indexOf(call.param(QStringLiteral("id")).toLongLong());
    if (index < 0)
        return DemoReply::error(404, QStringLiteral("商品不存在"));
    return DemoReply::ok(mall.products.at(index));
}

DemoReply createOrder(DemoCall& call) {
    const QJsonObject body = asRecord(call.body);
    DemoMall& mall = mallOf(call);
    const qsizetype index = mall.indexOf(toInt(body.value(u"product_id")));
    if (index < 0)
        return DemoReply::error(404, QStringLiteral("商品不存在"));
    QJsonObject item = mall.products.at(index);
    const qint64 quantity = toInt(body.value(u"quantity"));
    const QString mode = toText(body.value(u"payment_mode"));
    if (quantity < 1)
        return DemoReply::error(400, QStringLiteral("购买数量不正确"));
    if (!toText(item.value(u"payment_modes")).contains(mode) || mode.isEmpty())
        return DemoReply::error(400, QStringLiteral("该商品不支持此支付方式"));
    const qint64 stock = toInt(item.value(u"stock"));
    if (stock > 0 && quantity > stock)
        return DemoReply::error(400, QStringLiteral("库存不足"));
    const bool toAddress = toInt(body.value(u"address_id")) > 0;
    if (!toAddress && (toText(body.value(u"recipient_name")).trimmed().isEmpty() ||
                       toText(body.value(u"recipient_phone")).trimmed().isEmpty() ||
                       toText(body.value(u"recipient_address")).trimmed().isEmpty()))
        return DemoReply::error(400, QStringLiteral("请填写收货信息"));
    const bool points = mode == u"points";
    const qint64 pointsTotal = toInt(item.value(u"points_price")) * quantity;
    if (points && pointsTotal > mall.points)
        return DemoReply::error(400, QStringLiteral("积分不足，当前积分 %1").arg(mall.points));

    if (points)
        mall.points -= pointsTotal;
    if (stock > 0) {
        item.insert(QStringLiteral("stock"), stock - quantity);
        mall.products.replace(index, item);
    }
    const qint64 id = mall.nextOrderId++;
    const double cashTotal = qRound64(toNumber(item.value(u"cash_price")) * 100) * quantity / 100.0;
    DemoMallOrder order;
    order.paid = points;
    const QString number = QStringLiteral("PM") +
                           call.clock.now().toString(QStringLiteral("yyyyMMdd")) +
                           QString::number(id);
    order.record = {{QStringLiteral("id"), id},
                    {QStringLiteral("order_no"), number},
                    {QStringLiteral("payment_mode"), mode},
                    {QStringLiteral("total_amount"), points ? 0.0 : cashTotal},
                    {QStringLiteral("total_points"), points ? pointsTotal : qint64(0)}};
    mall.orders.insert(id, order);
    return DemoReply::ok(order.record);
}

DemoMallOrder* orderOf(DemoCall& call) {
    DemoMall& mall = mallOf(call);
    const auto found = mall.orders.find(call.param(QStringLiteral("id")).toLongLong());
    return found == mall.orders.end() ? nullptr : &*found;
}

QJsonObject statusOf(const DemoMallOrder& order) {
    return {{QStringLiteral("payment_no"), toText(order.record.value(u"order_no"))},
            {QStringLiteral("status"), order.paid ? 2 : 1}};
}

DemoReply pay(DemoCall& call) {
    DemoMallOrder* order = orderOf(call);
    if (!order)
        return DemoReply::error(404, QStringLiteral("商城订单不存在"));
    if (order->paid)
        return DemoReply::error(400, QStringLiteral("订单当前状态无需支付"));
    const QString method = toText(asRecord(call.body).value(u"payment_method"));
    if (method != u"wechat" && method != u"alipay_pc")
        return DemoReply::error(400, QStringLiteral("不支持的支付方式"));
    order->polls = 0;
    const QString number = toText(order->record.value(u"order_no"));
    const QString link = QStringLiteral("https://pay.example.com/demo/mall/") + number;
    const QJsonObject params =
        method == u"wechat"
            ? QJsonObject{{QStringLiteral("qr_code_image"), paymentQrDataAddress(link)}}
            : QJsonObject{{QStringLiteral("pay_url"), link}};
    return DemoReply::ok(
        QJsonObject{{QStringLiteral("payment_no"), number},
                    {QStringLiteral("amount"), order->record.value(u"total_amount")},
                    {QStringLiteral("payment_method"), method},
                    {QStringLiteral("payment_params"), params}});
}

DemoReply paymentStatus(DemoCall& call) {
    DemoMallOrder* order = orderOf(call);
    if (!order)
        return DemoReply::error(404, QStringLiteral("商城订单不存在"));
    if (++order->polls >= paidFromPoll)
        order->paid = true;
    return DemoReply::ok(statusOf(*order));
}

DemoReply syncPayment(DemoCall& call) {
    DemoMallOrder* order = orderOf(call);
    if (!order)
        return DemoReply::error(404, QStringLiteral("商城订单不存在"));
    return DemoReply::ok(statusOf(*order));
}

} // namespace

void registerMallRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/point-mall/summary"), summary);
    routes.add("GET", QStringLiteral("/point-mall/products"), products);
    routes.add("GET", QStringLiteral("/point-mall/products/:id"), productDetail);
    routes.add("POST", QStringLiteral("/point-mall/orders"), createOrder);
    routes.add("POST", QStringLiteral("/point-mall/orders/:id/pay"), pay);
    routes.add("GET", QStringLiteral("/point-mall/orders/:id/payment-status"), paymentStatus);
    routes.add("POST", QStringLiteral("/point-mall/orders/:id/sync-payment"), syncPayment);
    routes.addEmptyAnswer(QStringLiteral("/point-mall/products"),
                          QJsonObject{{QStringLiteral("list"), QJsonArray()}});
}

} // namespace hc::demo
