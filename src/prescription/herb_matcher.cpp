#include "prescription/herb_matcher.h"

#include "prescription/herb_matching.h"

#include <QStringList>

#include <cmath>

namespace hc {

namespace {

using Lines = QList<MedicineItem>;

MedicineItem matchedLine(MedicineItem hit, double dosage, qint64 pharmacyId,
                         const std::optional<QString>& note) {
    hit.dosage = dosage;
    hit.pharmacyId = pharmacyId;
    hit.note = cleanNote(note);
    return hit;
}

QString unitOrGrams(const QString& unit) {
    return unit.trimmed().isEmpty() ? QStringLiteral("g") : unit;
}

Failure noPharmacy() {
    return Failure::userFacing(QStringLiteral("请先选择药房"));
}

void setAside(RecognitionMatch& result, RecognizedMedicine herb, const QString& reason) {
    herb.reason = reason;
    result.pending.append(std::move(herb));
}

} // namespace

QCoro::Task<Outcome<Lines>> updateMedicinesPrices(HerbCatalogue& catalogue, Lines lines,
                                                  qint64 pharmacyId) {
    Lines updated;
    for (const MedicineItem& line : lines) {
        const auto hits = co_await catalogue.searchExact(herbNameKey(line.name), pharmacyId);
        const auto hit = hits ? findUniqueHerbMatch(line.name, hits.value(), line.id)
                              : std::optional<MedicineItem>();
        // A dosage not entered yet stays 0; it says nothing about whether the herb matched.
        const auto dosage = hit && line.dosage == 0 ? std::optional<double>(0)
                                                    : convertDosage(line.dosage, line.unit,
                                                                    hit ? hit->unit : QString());
        if (!hit || !dosage)
            co_return Outcome<Lines>::fail(Failure::userFacing(
                QStringLiteral("新药房无法准确匹配「%1」，请核对药材和单位").arg(line.name)));
        updated.append(matchedLine(*hit, *dosage, pharmacyId, line.note));
    }
    co_return Outcome<Lines>::ok(updated);
}

QCoro::Task<Outcome<RecognitionMatch>>
matchRecognizedHerbs(HerbCatalogue& catalogue, QList<RecognizedMedicine> herbs, qint64 pharmacyId) {
    if (pharmacyId <= 0)
        co_return Outcome<RecognitionMatch>::fail(noPharmacy());
    RecognitionMatch result;
    for (const RecognizedMedicine& herb : herbs) {
        const QString key = herbNameKey(herb.name);
        if (key.isEmpty() || !std::isfinite(herb.dosage) || herb.dosage <= 0) {
            setAside(result, herb,
                     herb.reason.value_or(QStringLiteral("药名或每剂用量缺失，请核对原方")));
            continue;
        }
        const auto hits = co_await catalogue.searchExact(key, pharmacyId);
        if (!hits) {
            setAside(result, herb, QStringLiteral("药库查询失败，请重试"));
            continue;
        }
        const auto hit = findUniqueHerbMatch(herb.name, hits.value());
        if (!hit) {
            setAside(result, herb,
                     hits.value().isEmpty()
                         ? QStringLiteral("当前药房药库没有匹配的可用药材，尚未加入处方，"
                                          "请核对药名或更换药房")
                         : QStringLiteral("当前药房药库未能唯一匹配药材，请手动选药核对"));
            continue;
        }
        const auto dosage = convertDosage(herb.dosage, unitOrGrams(herb.unit), hit->unit);
        if (!dosage) {
            setAside(result, herb, QStringLiteral("用量单位无法换算，请核对原方"));
            continue;
        }
        result.matched.append(matchedLine(*hit, *dosage, pharmacyId, herb.note));
    }
    co_return Outcome<RecognitionMatch>::ok(result);
}

QCoro::Task<Outcome<Lines>> matchTemplateHerbs(HerbCatalogue& catalogue, QList<TemplateHerb> herbs,
                                               qint64 pharmacyId) {
    if (herbs.isEmpty())
        co_return Outcome<Lines>::fail(Failure::userFacing(QStringLiteral("没有可填充的药材")));
    if (pharmacyId <= 0)
        co_return Outcome<Lines>::fail(noPharmacy());
    Lines matched;
    QStringList problems;
    for (const TemplateHerb& herb : herbs) {
        const auto hits = co_await catalogue.searchExact(herbNameKey(herb.name), pharmacyId);
        if (!hits)
            co_return Outcome<Lines>::fail(hits.failure());
        const QString shownName = herb.name.isEmpty() ? QStringLiteral("未命名药材") : herb.name;
        const auto hit = findUniqueHerbMatch(herb.name, hits.value(), herb.matchedId);
        if (!hit) {
            problems.append(shownName + QStringLiteral("：未找到唯一同名药材"));
            continue;
        }
        const auto dosage = convertDosage(herb.dosage, unitOrGrams(herb.unit), hit->unit);
        if (!dosage) {
            problems.append(shownName + QStringLiteral("：请核对用量及单位"));
            continue;
        }
        matched.append(matchedLine(*hit, *dosage, pharmacyId, herb.note));
    }
    if (!problems.isEmpty())
        co_return Outcome<Lines>::fail(Failure::userFacing(QStringLiteral("药材核对未通过：") +
                                                           problems.join(QStringLiteral("；"))));
    co_return Outcome<Lines>::ok(matched);
}

} // namespace hc
