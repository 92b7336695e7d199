#include "support/QtTestRegistry.h"
#include "tandle/presentation/Paging.h"

#include "core/support/ManualExecutor.h"

#include <QTest>

#include <memory>

using namespace tandle;

class PagingPolicyTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheLastTenRowsAskForOlderOnes_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("asks");
        QTest::newRow("8 shown, the first row") << 8 << 0 << true;
        QTest::newRow("8 shown, the last row") << 8 << 7 << true;
        QTest::newRow("no rows yet") << 0 << 0 << true;
        QTest::newRow("40 shown, row 29") << 40 << 29 << false;
        QTest::newRow("40 shown, row 30") << 40 << 30 << true;
        QTest::newRow("40 shown, row 39") << 40 << 39 << true;
        QTest::newRow("40 shown, row 0") << 40 << 0 << false;
    }
    void onlyTheLastTenRowsAskForOlderOnes() {
        QFETCH(int, shown);
        QFETCH(int, index);
        ManualExecutor executor;
        int loads = 0;
        PagingPolicy paging(executor, [&] { ++loads; });
        QTEST(paging.rowCameIntoView(index, shown), "asks");
        QCOMPARE(loads, 0); // never while the list is laid out
        executor.runMain();
        QTEST(loads == 1, "asks");
    }

    void aRequestOutlivingItsListDoesNothing() {
        ManualExecutor executor;
        int loads = 0;
        auto paging = std::make_unique<PagingPolicy>(executor, [&] { ++loads; });
        QVERIFY(paging->rowCameIntoView(3, 5));
        paging.reset();
        executor.runMain();
        QCOMPARE(loads, 0);
    }
};

TANDLE_QTEST_GUILESS_MAIN(PagingPolicyTest);
#include "PagingPolicyTest.moc"
