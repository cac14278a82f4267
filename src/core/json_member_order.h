#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace hc {

// The member names of every object of a JSON text in the order the text gives them. A parsed
// QJsonObject sorts its keys; where the sender's order means something, it is read from here.
class JsonMemberOrder {
public:
    // Malformed or too deeply nested text gives an empty order.
    static JsonMemberOrder read(QStringView text);

    // The members of the object reached by `path` (member names, array indices as decimal text),
    // each once, where it first appears; empty when no object is there.
    QStringList at(const QStringList& path) const;

private:
    QHash<QString, QStringList> m_members; // by path, each step led by a unit separator
};

} // namespace hc
