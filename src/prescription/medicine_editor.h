#pragma once

#include "prescription/herb_safety.h"
#include "prescription/medicine_item.h"
#include "prescription/prescription_records.h"
#include "prescription/template_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace hc {

class DraftStore;
class Feedback;
class HerbCatalogue;

// The working copy behind "选择药材": the herb lines and pending herbs of the draft, the catalogue
// search, the pharmacy switch, template and recognition imports. Nothing reaches the draft until
// finish(); dropping the editor drops the copy.
//
// Every line and pending herb keeps a key for as long as it exists, so a switch can tell which of
// the lines it re-matched the doctor still has. Replies are checked against the search and switch
// generations and dropped when stale; a coroutine finding the editor gone returns quietly.
class MedicineEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 300;

    struct Line {
        quint64 key = 0;
        MedicineItem item;
    };
    struct Pending {
        quint64 key = 0;
        PendingMedicine herb;
    };
    // Runs `fire` after `ms`; the timer is never cancelled, a stale one finds the generation moved.
    using Deferral = std::function<void(int ms, QObject* context, std::function<void()> fire)>;

    MedicineEditor(DraftStore& draft, HerbCatalogue& catalogue, Feedback& feedback,
                   QObject* parent = nullptr);

    void setDeferral(Deferral deferral) { m_defer = std::move(deferral); }

    // ---- working copy
    const QList<Line>& lines() const { return m_lines; }
    QList<MedicineItem> items() const;
    const QList<Pending>& pending() const { return m_pending; }
    QList<PendingMedicine> pendingHerbs() const;
    std::optional<qsizetype> lineIndex(quint64 key) const;
    bool isAdded(qint64 id) const;
    bool formNeedsReset() const { return m_formNeedsReset; }
    // The safety findings of the working lines for the draft's patient; each line by its index.
    QList<HerbSafetyFinding> safetyFindings() const;

    // ---- search
    const QString& keyword() const { return m_keyword; }
    const QList<MedicineItem>& results() const { return m_results; }
    bool searching() const { return m_searching; }
    // Typed, and the pause before its search has not ended yet.
    bool awaitingSearch() const { return m_awaiting; }
    const QString& searchError() const { return m_error; }
    // Every change of the field, composition text included: searched once typing rests.
    void typeKeyword(const QString& text);
    // Enter outside a composition: searched at once.
    void submitKeyword(const QString& text);
    QCoro::Task<> search(QString keyword);

    // ---- prices
    double coefficient() const { return m_coefficient; }
    void setCoefficient(double multiplier);
    bool showRealPrice() const { return m_showRealPrice; }
    void toggleRealPrice();
    double shownPrice(const MedicineItem& item) const;
    double totalDosage() const;
    double estimate() const;

    // ---- state
    bool switching() const { return m_switching; }
    bool busy() const { return m_busy; }
    // Recognition runs outside the editor; it holds the busy flag meanwhile. False: refused.
    bool beginRecognition();
    void endRecognition();

    // ---- editing
    void addHit(const MedicineItem& hit);
    void setDosage(quint64 key, double dosage);
    void stepDosage(quint64 key, int step);
    // The dosage dialog's text; true when stored (the dialog then closes).
    bool commitDosageText(quint64 key, const QString& text);
    // The line's decoction note; a blank text removes it.
    void setNote(quint64 key, const QString& text);
    void removeLine(quint64 key);
    void clearLines();
    void setPendingName(quint64 key, const QString& name);
    void setPendingDosageText(quint64 key, const QString& text);
    QCoro::Task<> removePending(quint64 key);

    // ---- flows
    QCoro::Task<> switchPharmacy(qint64 pharmacyId);
    QCoro::Task<> applyTemplate(PrescriptionTemplate tpl);
    // Confirmed recognised herbs (appended to the pending list) or a re-match of the pending list
    // (which it replaces). True when imported.
    QCoro::Task<bool> importHerbs(QList<RecognizedMedicine> herbs, bool replacePending);
    QCoro::Task<bool> rematchPending();
    // Writes the copy to the draft; true when written and the page may go back.
    bool finish();

Q_SIGNALS:
    void linesChanged();
    void pendingChanged();
    void searchChanged();
    void stateChanged(); // switching, busy, prices, the patient

private:
    bool refusedWhileSwitching();
    void setLines(const QList<MedicineItem>& items);
    void clearSearch();
    void setBusy(bool busy);
    std::optional<qint64> pharmacyId() const;

    DraftStore& m_draft;
    HerbCatalogue& m_catalogue;
    Feedback& m_feedback;
    Deferral m_defer;
    QList<Line> m_lines;
    QList<Pending> m_pending;
    quint64 m_nextKey = 1;
    QString m_keyword;
    QList<MedicineItem> m_results;
    bool m_searching = false;
    bool m_awaiting = false;
    QString m_error;
    quint64 m_searchGeneration = 0;
    quint64 m_switchGeneration = 0;
    bool m_switching = false;
    bool m_busy = false;
    bool m_formNeedsReset = false;
    double m_coefficient = 1;
    bool m_showRealPrice = false;
};

// "甲、乙、丙等5味药材" for more than three names, else all of them joined with "、".
QString herbNamesText(const QStringList& names);
// The reason of a pending herb as the row shows it.
QString shortPendingReason(const QString& reason);

} // namespace hc
