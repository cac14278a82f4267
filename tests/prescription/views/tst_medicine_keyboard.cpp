// The medicine editor by keys alone, in the whole workstation on the demo backend: a doctor types
// a herb's name (characters or pinyin), Enter, the dosage, Enter, and goes on with the next.
#include "support/workstation.h"

#include "frame/route_table.h"
#include "prescription/draft_store.h"
#include "prescription/medicine_editor.h"
#include "prescription/views/dosage_dialog.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/medicine_hit_list.h"
#include "prescription/views/medicine_search_card.h"
#include "shell/main_window.h"
#include "ui/search_field.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

using namespace hc;
using namespace Qt::Literals::StringLiterals;
using namespace hc::test;

namespace {

bool isLatin(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

struct Editor {
    Workstation w;
    MedicineEditorView* view = nullptr;
    int keys = 0; // every key pressed, into whichever widget has the focus

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ++keys;
        QTest::keyClick(focused(), Qt::Key(key), modifiers);
    }
    void typeKeys(const QString& text) {
        keys += int(text.size());
        QTest::keyClicks(focused(), text);
    }

    bool open() {
        w.window().activateWindow();
        if (!QTest::qWaitForWindowActive(&w.window()) || !w.signIn())
            return false;
        DraftStore& draft = w.app().prescription();
        if (!draft.state().initialized)
            QCoro::waitFor(draft.initialize());
        if (!w.go(routeNames::medicineEditor))
            return false;
        for (auto* candidate : w.window().findChildren<MedicineEditorView*>())
            if (candidate->isVisible())
                view = candidate;
        return view && w.waitUntil([this] { return field()->hasFocus(); });
    }
    SearchField* field() const { return view->searchCard()->field(); }
    MedicineEditor& editor() const { return view->editor(); }
    DosageDialog* dosage() const { return view->dosageDialog(); }
    bool dosageOpen() const { return dosage() && dosage()->isOpen(); }
    QWidget* focused() const { return QApplication::focusWidget(); }

    // Types the name into the search and waits until the wanted hit is the highlighted one.
    // Chinese arrives as an input method commits it.
    bool find(const QString& typed, const QString& name) {
        if (focused() != field())
            return false;
        if (isLatin(typed)) {
            typeKeys(typed);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(typed);
            QApplication::sendEvent(focused(), &commit);
        }
        return w.waitUntil([&] {
            const int row = view->searchCard()->highlightedRow();
            return row >= 0 && view->searchCard()->model().hit(row).name == name;
        });
    }
    QList<std::pair<QString, double>> lines() const {
        QList<std::pair<QString, double>> shown;
        for (const MedicineEditor::Line& line : editor().lines())
            shown.append({line.item.name, line.item.dosage});
        return shown;
    }
};

} // namespace

class TestMedicineKeyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Twelve herbs, by Chinese names and pinyin initials or spellings, without the mouse: each
    // costs its name, its dosage and two more keys (Enter to add, Enter to confirm).
    void twelveHerbsByKeysAlone() {
        Editor e;
        QVERIFY(e.open());
        const QList<std::tuple<QString, QString, QString>> herbs{
            {u"hq"_s, u"黄芪"_s, u"30"_s},    {u"dangshen"_s, u"党参"_s, u"15"_s},
            {u"bz"_s, u"白术"_s, u"12"_s},    {u"茯苓"_s, u"茯苓"_s, u"15"_s},
            {u"gc"_s, u"甘草"_s, u"6"_s},     {u"dg"_s, u"当归"_s, u"10"_s},
            {u"cx"_s, u"川芎"_s, u"9"_s},     {u"白芍"_s, u"白芍"_s, u"12"_s},
            {u"sdh"_s, u"熟地黄"_s, u"15"_s}, {u"cp"_s, u"陈皮"_s, u"6"_s},
            {u"柴胡"_s, u"柴胡"_s, u"9"_s},   {u"gz"_s, u"桂枝"_s, u"9.5"_s},
        };
        int nameAndDoseKeys = 0;
        QList<std::pair<QString, double>> expected;
        for (const auto& [typed, name, dose] : herbs) {
            QVERIFY2(e.find(typed, name), qPrintable(name));
            e.press(Qt::Key_Return);
            QVERIFY(e.dosageOpen());
            QCOMPARE(e.focused(), e.dosage()->field());
            e.typeKeys(dose);
            e.press(Qt::Key_Return);
            QVERIFY(!e.dosageOpen());
            // Back in the emptied search, ready for the next herb.
            QCOMPARE(e.focused(), e.field());
            QVERIFY(e.field()->text().isEmpty());
            // A Latin name is counted key by key; a Chinese one arrives as the input method commits
            // it.
            nameAndDoseKeys += int((isLatin(typed) ? typed.size() : 0) + dose.size());
            expected.append({name, dose.toDouble()});
        }
        QCOMPARE(e.lines(), expected);
        const int perHerb = (e.keys - nameAndDoseKeys) / int(herbs.size());
        QCOMPARE(e.keys - nameAndDoseKeys, 2 * int(herbs.size()));
        qInfo("keys per herb beyond its name and dosage: %d", perHerb);
    }

    // In a dosage: Tab and Shift+Tab keep what was typed and go to the next or previous line,
    // Escape leaves it unchanged, Ctrl+Delete removes the line; Enter on a herb already listed
    // goes to its line with its dosage selected.
    void keysInADosage_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("editedAfter"); // the line then edited, empty when closed
        QTest::addColumn<QList<double>>("doses");
        QTest::newRow("tab keeps and moves on")
            << "20" << QKeySequence(Qt::Key_Tab) << "川芎" << QList<double>{15, 20, 0};
        QTest::newRow("shift+tab goes back") << "20" << QKeySequence(Qt::SHIFT | Qt::Key_Backtab)
                                             << "黄芪" << QList<double>{15, 20, 0};
        QTest::newRow("escape changes nothing")
            << "20" << QKeySequence(Qt::Key_Escape) << "" << QList<double>{15, 10, 0};
        QTest::newRow("ctrl+delete removes the line")
            << "" << QKeySequence(Qt::CTRL | Qt::Key_Delete) << "" << QList<double>{15, 0};
    }
    void keysInADosage() {
        QFETCH(QString, typed);
        QFETCH(QKeySequence, key);
        QFETCH(QString, editedAfter);
        QFETCH(QList<double>, doses);
        Editor e;
        QVERIFY(e.open());
        for (const auto& [initials, name, dose] :
             {std::tuple{"hq", "黄芪", "15"}, std::tuple{"dg", "当归", "10"}}) {
            QVERIFY(e.find(QString::fromUtf8(initials), QString::fromUtf8(name)));
            e.press(Qt::Key_Return);
            QTest::keyClicks(e.focused(), QString::fromLatin1(dose));
            e.press(Qt::Key_Return);
        }
        QVERIFY(e.find(QStringLiteral("cx"), QStringLiteral("川芎")));
        QTest::keyClick(e.focused(), Qt::Key_Return); // added, its dosage still to come

        // The herb already listed: Enter goes to its line, the dosage selected for typing over.
        QTest::keyClick(e.focused(), Qt::Key_Escape);
        QVERIFY(e.find(QStringLiteral("DangGui"), QStringLiteral("当归")));
        QTest::keyClick(e.focused(), Qt::Key_Return);
        QVERIFY(e.dosageOpen());
        QCOMPARE(e.dosage()->field()->selectedText(), QStringLiteral("10"));
        QCOMPARE(e.editor().lines().size(), 3);

        QTest::keyClicks(e.focused(), typed);
        QTest::keyClick(e.focused(), key[0].key(), key[0].keyboardModifiers());
        QCOMPARE(e.dosageOpen(), !editedAfter.isEmpty());
        if (e.dosageOpen())
            QCOMPARE(e.editor().lines()[*e.editor().lineIndex(e.dosage()->lineKey())].item.name,
                     editedAfter);
        else
            QCOMPARE(e.focused(), e.field());
        QList<double> shown;
        for (const auto& [name, dose] : e.lines())
            shown.append(dose);
        QCOMPARE(shown, doses);
    }
};

QTEST_MAIN(TestMedicineKeyboard)
#include "tst_medicine_keyboard.moc"
