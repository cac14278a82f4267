#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace hc {

class Spinner;

// A row of figure tiles: a caption above each value; while loading each shows a spinner.
class StatTiles : public QWidget {
    Q_OBJECT
public:
    explicit StatTiles(const QStringList& captions, QWidget* parent = nullptr);

    // One text per caption, in their order.
    void setValues(const QStringList& values);
    QStringList values() const;
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

private:
    QList<QLabel*> m_values;
    QList<Spinner*> m_spinners;
    bool m_loading = false;
};

} // namespace hc
