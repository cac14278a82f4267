#pragma once

#include "frame/router.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace hc::test {

class Workstation;
struct Computer;

// One place of the interface a doctor can be at: a screen, and on it a dialog or a wait it opened.
struct WalkPoint {
    QString name;
    QString route;
    RouteParams params;
    // Opens the dialog or starts the wait on the shown screen; false when it did not open.
    std::function<bool(Workstation&)> open;
    // Reached at the start after a run that ended with an unsent draft (a crash).
    bool savedDraft = false;
};

// Every screen of the route table, and on each the dialogs and waits it can open.
const QList<WalkPoint>& screenWalk();

// Goes to the point's screen and opens what it names.
bool visit(Workstation& station, const WalkPoint& point);

// Closes whatever the point opened, leaving the screen as it was.
void leave(Workstation& station);

// The computer after a run that wrote an unsent draft and was killed.
void leaveDraftBehind(const std::shared_ptr<Computer>& computer);

} // namespace hc::test
