#include "clinic/prescription_sheet.h"

#include "clinic/order_figures.h"
#include "core/formats.h"
#include "prescription/dosage_form_catalogue.h"

#include <algorithm>

namespace hc {

namespace {

QString trimmed(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

void addSet(QList<SheetField>& fields, const QString& label, const QString& value) {
    if (!value.trimmed().isEmpty())
        fields.append({label, value.trimmed()});
}

QString unitOf(const OrderItem& item) {
    return item.unit.trimmed().isEmpty() ? QStringLiteral("g") : item.unit.trimmed();
}

QString positiveNumber(const std::optional<double>& value, const QString& unit) {
    return value && *value > 0 ? formatShortNumber(*value) + unit : QString();
}

} // namespace

QString sheetNumber(const OrderDetail& order) {
    return order.prescriptionNo.trimmed().isEmpty() ? order.orderNo : order.prescriptionNo;
}

QString sheetDocumentTitle(const OrderDetail& order) {
    QString number = sheetNumber(order);
    for (QChar& c : number) {
        if (QStringView(u"\\/:*?\"<>|").contains(c))
            c = u'_';
    }
    return QStringLiteral("处方单_") + number;
}

QString sheetPatientLine(const OrderDetail& order) {
    QStringList parts;
    const QString name = order.patientName.trimmed();
    parts.append(name.isEmpty() ? QStringLiteral("未知患者") : name);
    const QString gender = genderLabel(order.patientGender);
    if (!gender.isEmpty())
        parts.append(gender);
    if (order.patientAge > 0)
        parts.append(QString::number(order.patientAge) + u'岁');
    return parts.join(QStringLiteral("  "));
}

// The form as the doctor reads it: a catalogue key is never printed.
QString formOf(const OrderDetail& order) {
    return dosageFormName(order.dosageForm.trimmed());
}

QString sheetFormWord(const OrderDetail& order) {
    const QString form = formOf(order);
    return form.isEmpty() || form == u"汤剂" ? QStringLiteral("饮片") : form;
}

QString sheetAddress(const OrderDetail& order) {
    QString address;
    for (const auto& part :
         {order.receiverProvince, order.receiverCity, order.receiverCounty, order.detailedAddress})
        address += trimmed(part);
    return address.isEmpty() ? order.recipientAddress.trimmed() : address;
}

QString sheetMedicineLine(const OrderItem& item, qint64 doses) {
    const QString name = item.medicineName.trimmed().isEmpty() ? QStringLiteral("药材")
                                                               : item.medicineName.trimmed();
    QString line = name + QStringLiteral("  ") + formatDose(item.dosage) + unitOf(item);
    if (doses > 0)
        line += QStringLiteral(" / ") + formatDose(item.dosage * doses) + unitOf(item);
    // The decoction note stands beside its herb: the pharmacist boils by it.
    if (item.note)
        line += QStringLiteral("（%1）").arg(*item.note);
    return line;
}

QString sheetMedicineLegend(const OrderDetail& order) {
    return order.doses > 0 && !order.items.isEmpty() ? QStringLiteral("每付 / 共计") : QString();
}

QString sheetMedicineSummary(const OrderDetail& order) {
    if (order.items.isEmpty())
        return {};
    double perDose = 0;
    bool allGrams = true;
    for (const OrderItem& item : order.items) {
        perDose += item.dosage;
        allGrams = allGrams && unitOf(item) == u"g";
    }
    QStringList parts{QStringLiteral("共%1味").arg(order.items.size())};
    if (allGrams) {
        parts.append(QStringLiteral("每付%1g").arg(formatDose(perDose)));
        if (order.doses > 0)
            parts.append(QStringLiteral("%1付共%2g")
                             .arg(order.doses)
                             .arg(formatDose(perDose * order.doses)));
    }
    return parts.join(u'，');
}

QString sheetUsage(const OrderDetail& order) {
    QStringList parts;
    if (order.doses > 0)
        parts.append(QStringLiteral("共%1剂").arg(order.doses));
    if (!trimmed(order.decoctionMethod).isEmpty())
        parts.append(trimmed(order.decoctionMethod));
    if (!trimmed(order.usageFrequency).isEmpty())
        parts.append(trimmed(order.usageFrequency));
    if (order.packageAmount && *order.packageAmount > 0)
        parts.append(QStringLiteral("每次%1ml").arg(formatShortNumber(*order.packageAmount)));
    return parts.isEmpty() ? QStringLiteral("暂无用法信息") : parts.join(u'，');
}

QString sheetProcessing(const OrderDetail& order) {
    if (!order.isDaijian)
        return QStringLiteral("自煎");
    const QString form = formOf(order);
    QStringList parts;
    if (form.contains(u'汤') || form.contains(QStringLiteral("饮片")))
        parts.append(QStringLiteral("煎药"));
    else
        parts.append(form.isEmpty() ? QStringLiteral("代煎") : form);
    const qint64 bags = order.packageCount.value_or(0);
    if (bags > 0) {
        const double perDose = order.doses > 0 ? static_cast<double>(bags) / order.doses : 0;
        if (perDose > 0)
            parts.append(QStringLiteral("1剂煎%1袋").arg(formatShortNumber(perDose)));
        parts.append(QStringLiteral("共%1袋").arg(bags));
    }
    return parts.join(u'，');
}

QString sheetAdvice(const OrderDetail& order) {
    QStringList parts;
    if (!trimmed(order.medicalAdvice).isEmpty())
        parts.append(QStringLiteral("医嘱：") + trimmed(order.medicalAdvice));
    if (!trimmed(order.prescriptionNotes).isEmpty())
        parts.append(QStringLiteral("处方备注：") + trimmed(order.prescriptionNotes));
    if (!trimmed(order.remark).isEmpty())
        parts.append(QStringLiteral("制作备注：") + trimmed(order.remark));
    return parts.join(QStringLiteral("    "));
}

QString sheetDoctorText(const OrderDetail& order, bool hasSignature) {
    const QString name = order.doctorName.trimmed();
    if (!name.isEmpty())
        return QStringLiteral("医师：") + name;
    return hasSignature ? QStringLiteral("医师：") : QString();
}

SheetContent buildSheetContent(const OrderDetail& order, const QDate& printDate,
                               const QImage& signature) {
    SheetContent sheet;
    sheet.badge = order.isDaijian ? QStringLiteral("加工") : QStringLiteral("自煎");
    const QString pharmacy = order.pharmacyName.trimmed();
    sheet.title = pharmacy.isEmpty() ? QStringLiteral("中医处方笺") : pharmacy;
    sheet.subtitle = QStringLiteral("处方笺（%1）").arg(sheetFormWord(order));
    sheet.patientLine = sheetPatientLine(order);
    sheet.number = sheetNumber(order);
    sheet.sheetDate = formatDate(order.createdAt);

    addSet(sheet.meta, QStringLiteral("手机号"), order.patientPhone);
    addSet(sheet.meta, QStringLiteral("剂型"), formOf(order));
    addSet(sheet.meta, QStringLiteral("付数"),
           order.doses > 0 ? QStringLiteral("%1付").arg(order.doses) : QString());
    addSet(sheet.meta, QStringLiteral("包装数量"),
           order.packageCount.value_or(0) > 0 ? QStringLiteral("%1个").arg(*order.packageCount)
                                              : QString());
    addSet(sheet.meta, QStringLiteral("包装量"),
           positiveNumber(order.packageAmount, QStringLiteral("ml")));
    addSet(sheet.meta, QStringLiteral("分装克数"),
           positiveNumber(order.packageWeight, QStringLiteral("g")));
    addSet(sheet.meta, QStringLiteral("服用方式"), trimmed(order.decoctionMethod));
    addSet(sheet.meta, QStringLiteral("服用次数"), trimmed(order.usageFrequency));
    addSet(sheet.meta, QStringLiteral("药房"), pharmacy);

    addSet(sheet.wideRows, QStringLiteral("地址"), sheetAddress(order));
    addSet(sheet.wideRows, QStringLiteral("症状描述"), order.symptoms);
    addSet(sheet.wideRows, QStringLiteral("症候"), order.syndrome);

    QList<OrderItem> items = order.items;
    std::stable_sort(items.begin(), items.end(), [](const OrderItem& a, const OrderItem& b) {
        return a.sortOrder < b.sortOrder;
    });
    for (const OrderItem& item : items)
        sheet.medicines.append(sheetMedicineLine(item, order.doses));
    sheet.medicineLegend = sheetMedicineLegend(order);
    sheet.medicineSummary = sheetMedicineSummary(order);
    sheet.safety = sheetSafetyLines(order);

    sheet.usage = sheetUsage(order);
    sheet.processing = sheetProcessing(order);
    sheet.advice = sheetAdvice(order);
    sheet.checkLabels = {QStringLiteral("审核"), QStringLiteral("调配"), QStringLiteral("核对"),
                         QStringLiteral("发药")};
    sheet.signature = signature;
    sheet.doctorText = sheetDoctorText(order, !signature.isNull());
    sheet.printDate = printDate.toString(QStringLiteral("yyyy-MM-dd"));
    return sheet;
}

} // namespace hc
