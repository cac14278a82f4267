#pragma once

#include "clinic/order_detail.h"
#include "clinic/sheet_layout.h"

#include <QCoroTask>
#include <QDate>
#include <QImage>
#include <QString>

#include <memory>

namespace hc {

class RequestLayer;

// The doctor's signature for the sheet, decoded before the layout. A data address is used only
// when it is a Base64 picture; any other address is fetched (5 s) from where it points, a bare
// path from the service host. Any failure gives a null image: the sheet prints without it.
QCoro::Task<QImage> loadSheetSignature(RequestLayer& requests, QString address, QString apiHost);

// Whether a data address may be used: "data:image/…" with ";base64" before its comma.
bool isUsableSignatureData(const QString& address);

// The sheet of an order on a paper, its signature loaded first; printed on `printDate`.
QCoro::Task<std::shared_ptr<SheetLayout>> prepareSheet(RequestLayer& requests, QString apiHost,
                                                       OrderDetail order, SheetPaper paper,
                                                       QDate printDate);

} // namespace hc
