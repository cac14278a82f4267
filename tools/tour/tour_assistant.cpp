#include "tour_assistant.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "core/preference_store.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "ui/view_context.h"
#include "workbench/chat_conversation.h"
#include "workbench/views/ai_view.h"
#include "workbench/views/chat_history_dialog.h"

#include <QCoroTask>
#include <QWidget>

namespace hc::tour {

namespace {

// One question per kind of answer, each in a fresh conversation so that it shows from the top.
struct Turn {
    const char* shot;
    QString question;
    bool unconfigured = false;
};

} // namespace

void assistantTour(TourDriver& d) {
    if (!d.go(routeNames::ai))
        return d.complain(QStringLiteral("the assistant page did not open"));
    d.settle(600);
    AiView* view = visibleScreen<AiView>(d);
    if (!view)
        return d.complain(QStringLiteral("the assistant page is missing"));
    d.shoot(QStringLiteral("ai-welcome"));

    const QList<Turn> turns{
        {"ai-chat-answer", QStringLiteral("帮我分析失眠多梦、心烦易怒的辨证思路")},
        {"ai-template-match", QStringLiteral("开个四君子汤")},
        {"ai-temporary-draft", QStringLiteral("帮我开一个四物汤")},
        {"ai-not-supported", QStringLiteral("帮我开一个黄连阿胶汤")},
        {"ai-clarification", QStringLiteral("帮我开方")},
        {"ai-error", QStringLiteral("你好"), true},
    };
    PreferenceStore& preferences = d.context().app.preferences();
    for (const Turn& turn : turns) {
        view->conversation().startNew();
        if (turn.unconfigured)
            preferences.set(demo::switchKeys::aiUnconfigured, QStringLiteral("1"));
        QCoro::waitFor(view->conversation().send(turn.question));
        preferences.remove(demo::switchKeys::aiUnconfigured);
        d.settle(500);
        d.shoot(QString::fromLatin1(turn.shot));
    }

    view->openHistory();
    if (!d.waitUntil([&] { return view->historyDialog() && view->historyDialog()->isOpen(); },
                     3000))
        return d.complain(QStringLiteral("the history dialog did not open"));
    d.settle(600);
    d.shoot(QStringLiteral("ai-history"));
    view->historyDialog()->closeModal();
    view->conversation().startNew();
    d.settle(300);
}

} // namespace hc::tour
