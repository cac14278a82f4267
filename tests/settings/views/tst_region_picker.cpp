#include "settings/region_data.h"
#include "settings/views/region_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace hc;

namespace {

QStringList itemsOf(const QComboBox* box) {
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names.append(box->itemText(i));
    return names;
}

// Picks an entry the way the doctor does: from the open list.
void pick(QComboBox* box, const QString& name) {
    const int index = box->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

QStringList reported(const QSignalSpy& spy) {
    const QList<QVariant> last = spy.last();
    return {last.at(0).toString(), last.at(1).toString(), last.at(2).toString()};
}

struct Picker {
    RegionData regions;
    RegionPicker picker{regions};
    QSignalSpy changes{&picker, &RegionPicker::changed};
    explicit Picker(const QString& path = RegionData::defaultPath()) : regions(path) {}
    void waitLoaded() { QTRY_VERIFY(picker.provinceBox()->count() > 0); }
};

} // namespace

class TestRegionPicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelsAndPlaceholders() {
        Picker p;
        const QList<QComboBox*> boxes{p.picker.provinceBox(), p.picker.cityBox(),
                                      p.picker.districtBox()};
        const QStringList placeholders{QStringLiteral("省/直辖市"), QStringLiteral("市"),
                                       QStringLiteral("区/县")};
        const QStringList names{QStringLiteral("省 / 直辖市"), QStringLiteral("市"),
                                QStringLiteral("区 / 县")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(boxes[i]->lineEdit()->placeholderText(), placeholders[i]);
            QCOMPARE(boxes[i]->accessibleName(), names[i]);
        }
    }

    void listsFillOnceTheTableHasLoaded() {
        Picker p;
        QCOMPARE(p.picker.provinceBox()->count(), 0);
        QVERIFY(p.picker.provinceBox()->isEnabled());
        QVERIFY(!p.picker.cityBox()->isEnabled());
        QVERIFY(!p.picker.districtBox()->isEnabled());
        p.waitLoaded();
        QCOMPARE(p.picker.provinceBox()->count(), 31);
        QVERIFY(p.changes.isEmpty());
    }

    void choosingNarrowsAndEmptiesBelow() {
        Picker p;
        p.waitLoaded();
        pick(p.picker.provinceBox(), QStringLiteral("重庆市"));
        QCOMPARE(reported(p.changes),
                 (QStringList{QStringLiteral("重庆市"), QString(), QString()}));
        QVERIFY(p.picker.cityBox()->isEnabled());
        QVERIFY(!p.picker.districtBox()->isEnabled());
        pick(p.picker.cityBox(), QStringLiteral("重庆市"));
        QVERIFY(p.picker.districtBox()->isEnabled());
        pick(p.picker.districtBox(), QStringLiteral("城口县"));
        QCOMPARE(reported(p.changes),
                 (QStringList{QStringLiteral("重庆市"), QStringLiteral("重庆市"),
                              QStringLiteral("城口县")}));

        // Another province empties city and county.
        pick(p.picker.provinceBox(), QStringLiteral("河南省"));
        QCOMPARE(reported(p.changes),
                 (QStringList{QStringLiteral("河南省"), QString(), QString()}));
        QCOMPARE(p.picker.cityBox()->currentText(), QString());
        QVERIFY(itemsOf(p.picker.cityBox()).contains(QStringLiteral("郑州市")));
        QCOMPARE(p.picker.districtBox()->count(), 0);
        QVERIFY(!p.picker.districtBox()->isEnabled());

        // Another city empties the county.
        pick(p.picker.cityBox(), QStringLiteral("郑州市"));
        pick(p.picker.districtBox(), QStringLiteral("金水区"));
        pick(p.picker.cityBox(), QStringLiteral("洛阳市"));
        QCOMPARE(reported(p.changes),
                 (QStringList{QStringLiteral("河南省"), QStringLiteral("洛阳市"), QString()}));
        QCOMPARE(p.picker.districtBox()->currentText(), QString());
        QCOMPARE(p.picker.district(), QString());
    }

    void typingSearchesAndOnlyExactNamesCount() {
        Picker p;
        p.waitLoaded();
        QLineEdit* edit = p.picker.provinceBox()->lineEdit();
        edit->setFocus();
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("江"),
                            Qt::NoModifier);
        QCompleter* completer = p.picker.provinceBox()->completer();
        QStringList offered;
        for (int i = 0; completer->setCurrentRow(i); ++i)
            offered.append(completer->currentCompletion());
        QVERIFY(offered.contains(QStringLiteral("江苏省")));
        QVERIFY(offered.contains(QStringLiteral("黑龙江省"))); // found inside the name too
        QCOMPARE(offered.filter(QStringLiteral("江")), offered);
        Q_EMIT edit->editingFinished(); // half a name is not a choice
        QCOMPARE(edit->text(), QString());
        QVERIFY(p.changes.isEmpty());

        edit->setText(QStringLiteral("浙江省"));
        Q_EMIT edit->editingFinished();
        QCOMPARE(p.picker.province(), QStringLiteral("浙江省"));
        QCOMPARE(p.changes.size(), 1);
    }

    void searchFollowsAComposition() {
        Picker p;
        p.waitLoaded();
        QLineEdit* edit = p.picker.cityBox()->lineEdit();
        pick(p.picker.provinceBox(), QStringLiteral("河南省"));
        QInputMethodEvent composing(QStringLiteral("洛"), {});
        QApplication::sendEvent(edit, &composing);
        QCompleter* completer = p.picker.cityBox()->completer();
        QCOMPARE(completer->completionPrefix(), QStringLiteral("洛"));
        QCOMPARE(completer->completionCount(), 1);
        QCOMPARE(completer->currentCompletion(), QStringLiteral("洛阳市"));
        QVERIFY(p.picker.city().isEmpty()); // nothing is chosen by composing
    }

    void startsFromGivenNames() {
        Picker p;
        p.picker.setValue(QStringLiteral("河南省"), QStringLiteral("郑州市"),
                          QStringLiteral("金水区"));
        p.waitLoaded();
        QCOMPARE(p.picker.provinceBox()->currentText(), QStringLiteral("河南省"));
        QCOMPARE(p.picker.districtBox()->currentText(), QStringLiteral("金水区"));
        QVERIFY(p.picker.districtBox()->isEnabled());
        QVERIFY(itemsOf(p.picker.districtBox()).contains(QStringLiteral("二七区")));
    }

    void missingTableOffersTheTwoMunicipalities() {
        Picker p(QStringLiteral(":/config/no-such-table.json"));
        p.waitLoaded();
        QCOMPARE(itemsOf(p.picker.provinceBox()),
                 (QStringList{QStringLiteral("北京市"), QStringLiteral("上海市")}));
        pick(p.picker.provinceBox(), QStringLiteral("上海市"));
        pick(p.picker.cityBox(), QStringLiteral("上海市"));
        QCOMPARE(p.picker.districtBox()->count(), 6);
    }
};

QTEST_MAIN(TestRegionPicker)
#include "tst_region_picker.moc"
