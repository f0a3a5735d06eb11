/*
 * Fills a RowListModel from rows written as short strings, changes it, and compares the signals it
 * sent with the expected text. ModelJournal turns these signals into lines such as "insert 1..2",
 * and QAbstractItemModelTester watches the same model for breaches of the item model rules. The
 * journal is attached after the first fill, so it holds just the change under test. The last test
 * puts the model behind a ListView and checks that delegates survive.
 */
#include "../support/model_journal.h"
#include "row_list_model.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// "a b=x c": rows keyed a, b and c, titled by their key unless a title follows "=".
QList<QVariantMap> rowsOf(const QString &text)
{
    QList<QVariantMap> rows;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A word without "=" gets its key in capitals as title, so going from "b" to "b=x" changes
        // the title from "B" to "x" and leaves the key alone. Runs of spaces are skipped, and an
        // empty text gives no rows.
        const QString key = word.section(u'=', 0, 0);
        const QString title = word.contains(u'=') ? word.section(u'=', 1) : key.toUpper();
        rows.append({{u"key"_s, key}, {u"title"_s, title}});
    }
    return rows;
}

} // namespace

// The list model of changing lists tells a view exactly which rows came, went, moved or
// changed, so the view keeps the delegates of the others.
class TestRowListModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs setRowsTellsOnlyWhatDiffers() once for each row of this table. Expected lines
    // stand in the order of the signals, and each index counts in the list as it is at that step,
    // not in the list before or after.
    void setRowsTellsOnlyWhatDiffers_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the same rows") << true << u"a b c"_s << u"a b c"_s << QStringList();
        QTest::newRow("one title changed")
            << true << u"a b c"_s << u"a b=x c"_s << QStringList{u"change 1..1 title"_s};
        QTest::newRow("appended") << true << u"a b"_s << u"a b c"_s
                                  << QStringList{u"insert 2..2"_s};
        QTest::newRow("put first")
            << true << u"a b"_s << u"c a b"_s << QStringList{u"insert 0..0"_s};
        QTest::newRow("two put in the middle")
            << true << u"a d"_s << u"a b c d"_s << QStringList{u"insert 1..2"_s};
        QTest::newRow("removed from the middle")
            << true << u"a b c"_s << u"a c"_s << QStringList{u"remove 1..1"_s};
        QTest::newRow("neighbours removed together")
            << true << u"a b c d"_s << u"a d"_s << QStringList{u"remove 1..2"_s};
        // Removal runs from the back: taking c at 2 first leaves a at 0, so no index has to be
        // corrected for rows already gone.
        QTest::newRow("apart removed apart")
            << true << u"a b c d"_s << u"b d"_s << QStringList{u"remove 2..2"_s, u"remove 0..0"_s};
        // One move of c is expected, not two moves of a and b past it.
        QTest::newRow("moved to the front")
            << true << u"a b c"_s << u"c a b"_s << QStringList{u"move 2>0"_s};
        QTest::newRow("moved and changed") << true << u"a b c"_s << u"c=x a b"_s
                                           << QStringList{u"move 2>0"_s, u"change 0..0 title"_s};
        // Traced: a b c d loses b and c and becomes a d, d moves from 1 to 0, its title changes at
        // its new place, and e goes in at 1, giving d e a.
        QTest::newRow("removed, moved, changed and inserted")
            << true << u"a b c d"_s << u"d=x e a"_s
            << QStringList{u"remove 1..2"_s, u"move 1>0"_s, u"change 0..0 title"_s,
                           u"insert 1..1"_s};
        QTest::newRow("every row replaced")
            << true << u"a b"_s << u"c d"_s << QStringList{u"remove 0..1"_s, u"insert 0..1"_s};
        QTest::newRow("emptied") << true << u"a b"_s << QString() << QStringList{u"remove 0..1"_s};
        QTest::newRow("filled") << true << QString() << u"a b"_s << QStringList{u"insert 0..1"_s};
        // Rows sharing a key are paired in order: the first a keeps its row, and the second, at 1,
        // has no partner left and is removed.
        QTest::newRow("a key twice, the second goes")
            << true << u"a a=x b"_s << u"a b"_s << QStringList{u"remove 1..1"_s};
        QTest::newRow("a key twice, the first changes")
            << true << u"a a=x"_s << u"a=y a=x"_s << QStringList{u"change 0..0 title"_s};
        // Compared by place, b at 1 turns into x, so the key counts as changed data too and both
        // roles are named. The surplus row at 2 goes before that change is told.
        QTest::newRow("without a key, by place: changed and cut")
            << false << u"a b c"_s << u"a x"_s
            << QStringList{u"remove 2..2"_s, u"change 1..1 key,title"_s};
        QTest::newRow("without a key, by place: grown")
            << false << u"a"_s << u"a b"_s << QStringList{u"insert 1..1"_s};
    }
    void setRowsTellsOnlyWhatDiffers()
    {
        QFETCH(bool, keyed);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        // An empty key name makes the model compare rows by place.
        RowListModel model({u"key"_s, u"title"_s}, keyed ? u"key"_s : QString());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(before));
        QCOMPARE(model.rows(), rowsOf(before));

        // Created after the first setRows(), otherwise the lines of the initial fill would come
        // before the expected ones.
        ModelJournal journal(model, ModelJournal::Changes::RowsAndRoles);
        QSignalSpy count(&model, &RowListModel::countChanged);
        model.setRows(rowsOf(after));
        QCOMPARE(journal.lines, expected);
        QCOMPARE(model.rows(), rowsOf(after));
        // The count is told once per setRows(), however many steps it took: going from a b c d to
        // d e a removes two rows and inserts one, yet gives one signal. Replacing two rows by two
        // others gives none.
        QCOMPARE(count.size(), rowsOf(before).size() == rowsOf(after).size() ? 0 : 1);
        // Titles are also read through data(), as a view does. The title is the second role handed
        // to the constructor, hence Qt::UserRole + 1.
        for (int row = 0; row < model.count(); ++row)
            QCOMPARE(model.data(model.index(row), Qt::UserRole + 1).toString(),
                     rowsOf(after).at(row).value(u"title"_s).toString());
    }

    void oneRowAtATime()
    {
        RowListModel model({u"key"_s, u"title"_s}, u"key"_s);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(u"a b"_s));
        ModelJournal journal(model, ModelJournal::Changes::RowsAndRoles);
        model.insert(1, rowsOf(u"c"_s).first());
        // The insertion has pushed b from 1 to 2, so indexOfKey() has to answer with the new
        // place; the expected change at 2..2 depends on it.
        model.setRow(model.indexOfKey(u"b"_s), rowsOf(u"b=x"_s).first());
        model.setRow(0, rowsOf(u"a"_s).first()); // as it was
        model.removeAt(model.indexOfKey(u"a"_s));
        // Two rows are left here, so 7 is past the end: the call must leave the list alone and
        // send nothing.
        model.removeAt(7);
        model.clear();
        // The extra parentheses keep the preprocessor from taking the commas inside the braces as
        // separators between macro arguments.
        QCOMPARE(journal.lines, (QStringList{u"insert 1..1"_s, u"change 2..2 title"_s,
                                             u"remove 0..0"_s, u"remove 0..1"_s}));
        QCOMPARE(model.indexOfKey(u"b"_s), -1);
    }

    // A real list view keeps the delegate of a row, and what the delegate holds, when other
    // rows change, come or go; only a row that goes loses its delegate.
    void aViewKeepsTheDelegatesOfTheOtherRows()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The required properties are filled from the model roles of the same name. The taps exist
        // in the delegate alone, so a delegate built anew would show 0 again.
        component.setData(R"(
import QtQuick
Window {
    width: 200; height: 400; visible: true
    ListView {
        objectName: "list"
        anchors.fill: parent
        delegate: Text {
            required property string key
            required property string title
            property int taps: 0
            objectName: "row-" + key
            text: title
            height: 20
        }
    }
})",
                          QUrl(u"qrc:/test/List.qml"_s));
        // create() hands ownership to the caller. The object is declared after the engine and so
        // is destroyed before it.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *view = object->findChild<QQuickItem *>(u"list"_s);
        QVERIFY(view);
        RowListModel model({u"key"_s, u"title"_s}, u"key"_s);
        model.setRows(rowsOf(u"a b c"_s));
        view->setProperty("model", QVariant::fromValue(&model));
        // Delegates are found through the visual tree: they have no object parent.
        const auto delegate = [view](const char *key) -> QQuickItem * {
            const QString name = u"row-"_s + QString::fromLatin1(key);
            const QList<QQuickItem *> items =
                view->property("contentItem").value<QQuickItem *>()->childItems();
            for (QQuickItem *item : items) {
                if (item->objectName() == name)
                    return item;
            }
            return nullptr;
        };
        QTRY_VERIFY(delegate("c"));
        // A QPointer turns null when its item is destroyed, so a delegate that was replaced cannot
        // pass for the old one through a stale address.
        const QPointer<QQuickItem> a = delegate("a");
        const QPointer<QQuickItem> b = delegate("b");
        b->setProperty("taps", 3);

        model.setRows(rowsOf(u"a=changed b c"_s));
        // Here c goes and z comes in at the front, which shifts a and b down by one; their
        // delegates have to move along instead of being rebuilt.
        model.setRows(rowsOf(u"z a=changed b"_s));
        QTRY_VERIFY(delegate("z"));
        QCOMPARE(delegate("a"), a.get());
        QCOMPARE(a->property("text").toString(), u"changed"_s);
        QCOMPARE(delegate("b"), b.get());
        QCOMPARE(b->property("taps").toInt(), 3);
        QTRY_VERIFY(!delegate("c"));
    }
};

QTEST_MAIN(TestRowListModel)
#include "tst_row_list_model.moc"
