#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace hc {

class DetailEditor;
class Spinner;

// "{form} - 制作费明细": the previewed rows of the chosen form and "制作总费用". Shown only while a
// form is chosen; rows that name amounts stay hidden unless showAll.
class FeePreviewCard : public QFrame {
    Q_OBJECT
public:
    FeePreviewCard(DetailEditor& editor, bool showAll, QWidget* parent = nullptr);

    // The rows as shown, "label｜value" each.
    QStringList shownRows() const;
    QString totalText() const;

private:
    void render();

    DetailEditor& m_editor;
    bool m_showAll;
    QLabel* m_title;
    Spinner* m_spinner;
    QVBoxLayout* m_rows;
    QFrame* m_divider;
    QLabel* m_total;
};

} // namespace hc
