/*
 * Runs one insert inside a scoped transaction on an SQLite file in a temporary directory, ends the
 * scope in one of four ways and then asks from outside whether the row is there. initTestCase has
 * to open the store and pick the table definition first, as addItem and hasItem both work through
 * m_items. The test's data rows share one store and are told apart by ids taken from their tags.
 */
#include "store/sqlite_store.h"

#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The scoped transaction on a real SQLite store: what it keeps and what it undoes.
class TestBackendStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the directory is removed.
    SqliteStore m_store;
    TableDef m_items;

    void addItem(const QString &id)
    {
        const RowResult r = m_store.insert(m_items, u"owner"_s,
                                           {{u"id"_s, id},
                                            {u"user_id"_s, u"owner"_s},
                                            {u"collection"_s, u"c"_s},
                                            {u"created_at"_s, u"2025-05-20T10:00:00.000+00:00"_s}},
                                           {u"id"_s}, RowStore::OnConflict::Fail);
        // A failed QVERIFY returns from this helper only; the calling test runs on.
        QVERIFY(!r.failure);
    }

    bool hasItem(const QString &id) const
    {
        const RowQuery query{{{{u"id"_s, {}}, u"eq"_s, false, {id}}}, {}, {}, {}};
        return m_store.select(m_items, u"owner"_s, query).rows.size() == 1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(m_store.open(m_dir.filePath(u"store.sqlite"_s), true), QString());
        for (const TableDef &t : servedTables(m_store)) {
            if (t.name == u"user_items"_s)
                m_items = t;
        }
        // Still empty when no served table had that name.
        QVERIFY(!m_items.columns.isEmpty());
    }

    void transaction_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("kept");
        QTest::newRow("committed") << u"commit"_s << true;
        QTest::newRow("left by a return") << u"return"_s << false;
        QTest::newRow("left by an exception") << u"throw"_s << false;
        // A transaction that could not begin inside another undoes nothing of the outer one.
        QTest::newRow("nested, outer committed") << u"nested"_s << true;
    }
    void transaction()
    {
        QFETCH(QString, ending);
        QFETCH(bool, kept);
        const QString id = QString::fromLatin1(QTest::currentDataTag());
        try {
            Transaction outer(m_store);
            QVERIFY(outer.begun());
            addItem(id);
            if (ending == u"throw"_s)
                throw std::runtime_error("failed half-way");
            if (ending == u"nested"_s) {
                Transaction inner(m_store);
                QVERIFY(!inner.begun());
                QVERIFY(!inner.commit());
            }
            // "nested" commits here too; "return" just reaches the end of the block, so outer is
            // destroyed uncommitted before hasItem looks.
            if (ending != u"return"_s)
                QVERIFY(outer.commit());
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(hasItem(id), kept);
    }
};

QTEST_GUILESS_MAIN(TestBackendStore)
#include "tst_backend_store.moc"
