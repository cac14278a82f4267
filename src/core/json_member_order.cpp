#include "core/json_member_order.h"

namespace hc {

namespace {

constexpr QChar kStep(0x1f);
constexpr int kMaxDepth = 256;

class Scanner {
public:
    Scanner(QStringView text, QHash<QString, QStringList>& members)
        : m_text(text), m_members(members) {}

    bool document() {
        if (!value(QString(), 0))
            return false;
        skipSpace();
        return m_at == m_text.size();
    }

private:
    QChar peek() const { return m_at < m_text.size() ? m_text[m_at] : QChar(); }

    void skipSpace() {
        while (m_at < m_text.size() && (m_text[m_at] == u' ' || m_text[m_at] == u'\t' ||
                                        m_text[m_at] == u'\n' || m_text[m_at] == u'\r'))
            ++m_at;
    }

    bool value(const QString& path, int depth) {
        if (depth > kMaxDepth)
            return false;
        skipSpace();
        const QChar c = peek();
        if (c == u'{')
            return object(path, depth);
        if (c == u'[')
            return array(path, depth);
        if (c == u'"') {
            QString ignored;
            return string(ignored);
        }
        return scalar();
    }

    bool object(const QString& path, int depth) {
        ++m_at;          // '{'
        m_members[path]; // an empty object is still an object
        skipSpace();
        if (peek() == u'}') {
            ++m_at;
            return true;
        }
        for (;;) {
            skipSpace();
            QString name;
            if (peek() != u'"' || !string(name))
                return false;
            skipSpace();
            if (peek() != u':')
                return false;
            ++m_at;
            // Looked up anew each time: the nested values below grow the hash.
            QStringList& names = m_members[path];
            if (!names.contains(name))
                names.append(name);
            if (!value(path + kStep + name, depth + 1))
                return false;
            skipSpace();
            if (peek() == u',') {
                ++m_at;
                continue;
            }
            if (peek() != u'}')
                return false;
            ++m_at;
            return true;
        }
    }

    bool array(const QString& path, int depth) {
        ++m_at; // '['
        skipSpace();
        if (peek() == u']') {
            ++m_at;
            return true;
        }
        for (int index = 0;; ++index) {
            if (!value(path + kStep + QString::number(index), depth + 1))
                return false;
            skipSpace();
            if (peek() == u',') {
                ++m_at;
                continue;
            }
            if (peek() != u']')
                return false;
            ++m_at;
            return true;
        }
    }

    bool string(QString& out) {
        ++m_at; // opening quote
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at++];
            if (c == u'"')
                return true;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const QChar escaped = m_text[m_at++];
            switch (escaped.unicode()) {
            case u'"':
            case u'\\':
            case u'/':
                out.append(escaped);
                break;
            case u'b':
                out.append(QChar(u'\b'));
                break;
            case u'f':
                out.append(QChar(u'\f'));
                break;
            case u'n':
                out.append(QChar(u'\n'));
                break;
            case u'r':
                out.append(QChar(u'\r'));
                break;
            case u't':
                out.append(QChar(u'\t'));
                break;
            case u'u': {
                if (m_at + 4 > m_text.size())
                    return false;
                bool ok = false;
                const ushort unit = m_text.mid(m_at, 4).toUShort(&ok, 16);
                if (!ok)
                    return false;
                out.append(QChar(unit)); // surrogate halves pair up as they are appended
                m_at += 4;
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // Numbers, true, false and null: their text is not needed, only where they end.
    bool scalar() {
        const qsizetype start = m_at;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            if (c == u',' || c == u'}' || c == u']' || c == u' ' || c == u'\t' || c == u'\n' ||
                c == u'\r')
                break;
            ++m_at;
        }
        return m_at > start;
    }

    QStringView m_text;
    QHash<QString, QStringList>& m_members;
    qsizetype m_at = 0;
};

} // namespace

JsonMemberOrder JsonMemberOrder::read(QStringView text) {
    JsonMemberOrder order;
    Scanner scanner(text, order.m_members);
    if (!scanner.document())
        order.m_members.clear();
    return order;
}

QStringList JsonMemberOrder::at(const QStringList& path) const {
    QString key;
    for (const QString& step : path)
        key += kStep + step;
    return m_members.value(key);
}

} // namespace hc
