#pragma once

#include "prescription/herb_matcher.h"
#include "prescription/medicine_item.h"
#include "prescription/outcome.h"
#include "prescription/prescription_records.h"
#include "prescription/prescription_requests.h"
#include "prescription/region_codes.h"
#include "prescription/submit_result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace hc {

class RegionData;
class ServiceClient;

// The service's prescription endpoints. Keeps no state: reads yield empty results on failure,
// the operations that can fail say so with a failure value, and a submission always yields a
// SubmitResult.
class PrescriptionService : public HerbCatalogue {
public:
    struct SignatureSave {
        bool success = false;
        QJsonObject data;
        QString message;
    };

    PrescriptionService(ServiceClient& service, RegionData& regions)
        : m_service(service), m_regions(regions) {}

    QCoro::Task<QList<Pharmacy>> getPharmacies();
    // A blank keyword sends nothing. A normal search yields an empty list on failure; an exact
    // search (at most two hits) fails with the reply's message.
    QCoro::Task<Outcome<QList<MedicineItem>>> searchMedicines(QString keyword, qint64 pharmacyId,
                                                              bool exact = false);
    QCoro::Task<Outcome<QList<MedicineItem>>> searchExact(QString key, qint64 pharmacyId) override;
    QCoro::Task<QList<DosageForm>> getDosageForms();
    QCoro::Task<Outcome<MiddlePatent>> getMiddlePatent(qint64 id);
    // Limited to 20 seconds; a time-out is told apart from the other failures.
    QCoro::Task<Outcome<PriceCalculation>> calculatePrescription(CalculationRequest request);
    QCoro::Task<QList<DeliveryAddress>> getDeliveryAddresses();
    QCoro::Task<QList<QJsonObject>> getDoctorSignatures();
    // imageData: the picture as a data address of a PNG image.
    QCoro::Task<SignatureSave> createDoctorSignature(QString imageData);
    QCoro::Task<SubmitResult> submitPrescription(Submission submission);
    // Re-matching of the herb lines for another pharmacy.
    QCoro::Task<Outcome<QList<MedicineItem>>> updateMedicinesPrices(QList<MedicineItem> lines,
                                                                    qint64 pharmacyId);

private:
    // The region codes of an address once the region table has loaded. The load can outlast the
    // service (the program closing): then nothing of it is touched.
    QCoro::Task<Outcome<RegionCodes>> regionCodes(QString province, QString city, QString district);

    ServiceClient& m_service;
    RegionData& m_regions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace hc
