#pragma once

#include "clinic/order_detail.h"
#include "clinic/sheet_safety.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The texts of the printed prescription sheet ("处方笺"), derived from an order.
namespace hc {

struct SheetField {
    QString label;
    QString value;
};

struct SheetContent {
    QString badge;    // "加工" or "自煎"
    QString title;    // the pharmacy, or "中医处方笺"
    QString subtitle; // "处方笺（…）"
    QString patientLine;
    QString number;
    QString sheetDate;
    QList<SheetField> meta;     // the grid under the summary
    QList<SheetField> wideRows; // address, symptoms, syndrome
    QStringList medicines;      // in prescribing order
    QString medicineLegend;     // what the two figures of a line are, when there are two
    QString medicineSummary;    // herb count and weights, for the dispensing check
    QList<SheetSafetyLine> safety;
    QString usage;
    QString processing;
    QString advice;
    QStringList checkLabels; // the pharmacy's signature lines
    QString doctorText;
    QImage signature; // null when there is none
    QString printDate;
};

// `prescriptionNo`, else `orderNo`.
QString sheetNumber(const OrderDetail& order);
// "处方单_{number}" with the characters that file systems refuse replaced by "_".
QString sheetDocumentTitle(const OrderDetail& order);
QString sheetPatientLine(const OrderDetail& order);
QString sheetFormWord(const OrderDetail& order);
QString sheetAddress(const OrderDetail& order);
// "name  9g / 81g（先煎）": the dose at full precision, per 付 and for the course.
QString sheetMedicineLine(const OrderItem& item, qint64 doses);
// "每付 / 共计" when the lines carry a total, else empty.
QString sheetMedicineLegend(const OrderDetail& order);
// "共{n}味，每付{w}g，共{total}g": the weights only when every line is in grams.
QString sheetMedicineSummary(const OrderDetail& order);
QString sheetUsage(const OrderDetail& order);
QString sheetProcessing(const OrderDetail& order);
QString sheetAdvice(const OrderDetail& order);
QString sheetDoctorText(const OrderDetail& order, bool hasSignature);

SheetContent buildSheetContent(const OrderDetail& order, const QDate& printDate,
                               const QImage& signature = QImage());

} // namespace hc
