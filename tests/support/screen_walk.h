#pragma once

#include "frame/router.h"

#include <QList>
#include <QString>

#include <functional>

namespace hc::test {

class Workstation;

// One place of the interface a doctor can be at: a screen, and on it a dialog or a wait it opened.
struct WalkPoint {
    QString name;
    QString route;
    RouteParams params;
    // Opens the dialog or starts the wait on the shown screen; false when it did not open.
    std::function<bool(Workstation&)> open;
};

// Every screen of the route table, and on each the dialogs and waits it can open.
const QList<WalkPoint>& screenWalk();

// Goes to the point's screen and opens what it names.
bool visit(Workstation& station, const WalkPoint& point);

// Closes whatever the point opened, leaving the screen as it was.
void leave(Workstation& station);

} // namespace hc::test
