#pragma once

#include "core/result.h"
#include "core/transport.h"

#include <QCoroTask>
#include <QString>

namespace hc {

class Transport;

// What support reads when a clinic calls: the few facts each area hands over, one call per event.
// Every entry point takes only what may be written (ids, routes, outcomes) and shapes it itself,
// so no area can pass a token, a phone number, a name or what the doctor typed into the log.
//
// Fatal signals and Qt's own messages reach the log without asking, so the trail is the one
// process-wide thing: the program installs its log as the sink; without one every call is a no-op.
namespace trail {

enum class Kind {
    Start,       // version, build, system, Qt, screen scale
    AbnormalEnd, // the previous run did not end cleanly
    Session,     // sign-in and sign-out: the doctor's id only
    Call,        // one service call: method, route, status, reply code, duration
    Notice,      // an error notice shown to the doctor
    Update,      // an update check's outcome
    Installer,   // an installer verification's outcome
    Draft,       // a draft recovery event, never its content
    Qt,          // a warning or worse from Qt
    Crash,       // written by the crash handler itself
};

QString kindName(Kind kind);

// Receives the shaped lines; called from any thread.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(Kind kind, const QString& text) = 0;
    // Where the lines go, for the doctor to hand to support.
    virtual QString folder() const = 0;
};

// The program's log, or none. The sink must outlive its installation.
void setSink(Sink* sink);
Sink* sink();
// The installed log's folder; empty when this run keeps no log.
QString logFolder();

enum class DraftEvent { Saved, NotSaved, Offered, Restored, Refused, Discarded, Unavailable };

// Sends the request and records the call: its method, its route (numeric ids kept, every other
// value and the query's values left out), the HTTP status or why there is none, the reply's
// `code` and the time it took.
QCoro::Task<TransportOutcome> send(Transport& transport, HttpRequest request, QString path);
void signedIn(qint64 doctorId);
void signedOut();
void errorNotice(const QString& text);
void updateCheck(const QString& outcome);
// Records the verification's outcome and hands it back unchanged.
Status installerChecked(Status outcome);
void draft(DraftEvent event);

// The route as it may be written: word and number segments kept, any other segment "*", the
// query reduced to its names.
QString routeOf(const QString& path, const QString& url);
// A notice as it may be written: what stands between quotation marks (names, what was typed) and
// every run of digits longer than four (phone numbers, codes) left out.
QString redactedNotice(const QString& text);

} // namespace trail

} // namespace hc
