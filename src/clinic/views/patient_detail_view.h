#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace hc {

class AvatarBadge;
class ListStates;
class PatientDetailState;
class PatientHistoryCard;
class RecordFollowUp;
class StatePage;
class SubPageHeader;
struct RouteLocation;
struct ViewContext;

// "患者详情": the patient's profile, visits and current diagnosis, and the latest prescriptions
// with "查看详情" and "再次开方". Built anew on each visit.
class PatientDetailView : public QWidget {
    Q_OBJECT
public:
    PatientDetailView(const ViewContext& context, const RouteLocation& location,
                      QWidget* parent = nullptr);

    PatientDetailState& state() const { return *m_state; }
    QStackedWidget* profileArea() const { return m_profileStates; }
    StatePage* detailErrorCard() const { return m_detailError; }
    QWidget* profileCard() const { return m_profile; }
    ListStates* historyArea() const { return m_historyStates; }
    QLabel* historyCount() const { return m_historyCount; }
    QList<PatientHistoryCard*> historyCards() const { return m_cards; }
    // The profile's texts as shown: name, gender line, phone, the three visit figures, the
    // diagnosis name and text.
    QStringList profileTexts() const;
    QString badgeText() const;

    void openOrder(const QString& id);
    void startFollowUp(const QString& id);

private:
    QWidget* buildProfile();
    QWidget* buildHistory();
    void render();
    void renderProfile();
    void renderHistory();
    void syncFollowUp();

    const ViewContext& m_context;
    PatientDetailState* m_state;
    RecordFollowUp* m_followUp;
    SubPageHeader* m_header;
    QStackedWidget* m_profileStates = nullptr;
    QWidget* m_profileLoading = nullptr;
    StatePage* m_detailError = nullptr;
    QWidget* m_profile = nullptr;
    AvatarBadge* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_genderLine = nullptr;
    QLabel* m_phone = nullptr;
    QList<QLabel*> m_visitValues;
    QLabel* m_diagnosisName = nullptr;
    QLabel* m_diagnosisText = nullptr;
    ListStates* m_historyStates = nullptr;
    QLabel* m_historyCount = nullptr;
    QList<PatientHistoryCard*> m_cards;
    bool m_historyShown = false;
};

} // namespace hc
