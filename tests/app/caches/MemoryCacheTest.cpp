/*
 * Exercises a least-recently-used cache bounded by both an entry count and a total cost, passed to
 * the constructor in that order. Each test builds its own cache and keeps the limit it is not
 * testing out of reach, so an eviction has one possible cause. A successful lookup also counts as
 * a use, so the lookups themselves can change what goes next.
 */
#include "tandle/system/MemoryCache.h"
#include "support/QtTestRegistry.h"

#include <QtTest>

#include <string>

using namespace tandle;

class MemoryCacheTest : public QObject {
    Q_OBJECT

private slots:
    void countLimitEvictsTheLeastRecentlyUsed() {
        MemoryCache<std::string, int> cache(2, 1000);
        cache.setObject("a", 1, 1);
        cache.setObject("b", 2, 1);
        QCOMPARE(cache.object("a").value(), 1); // "a" is now the most recent
        cache.setObject("c", 3, 1);
        QVERIFY(cache.object("a"));
        QVERIFY(!cache.object("b"));
        QVERIFY(cache.object("c"));
        QCOMPARE(cache.count(), std::size_t(2));
    }

    void costLimitEvictsUntilTheTotalFits() {
        MemoryCache<std::string, int> cache(100, 10);
        cache.setObject("a", 1, 4);
        cache.setObject("b", 2, 4);
        // The total would be 12 against a limit of 10, so "a", the oldest, goes and 8 remains.
        cache.setObject("c", 3, 4);
        QVERIFY(!cache.object("a"));
        QCOMPARE(cache.totalCost(), std::int64_t(8));
    }

    void replacingAKeyReplacesItsCost() {
        MemoryCache<std::string, int> cache(100, 10);
        cache.setObject("a", 1, 6);
        cache.setObject("a", 2, 3);
        QCOMPARE(cache.object("a").value(), 2);
        // Adding the new cost without taking off the old one would give 9, which still fits the
        // limit and evicts nothing, so the total has to be checked itself.
        QCOMPARE(cache.totalCost(), std::int64_t(3));
        QCOMPARE(cache.count(), std::size_t(1));
    }

    void loweringTheCostLimitEvictsAndRaisingItKeepsWhatIsLeft() {
        MemoryCache<std::string, int> cache(100, 100);
        for (int i = 0; i < 10; ++i)
            cache.setObject(std::to_string(i), i, 10);
        // Ten entries of cost 10 shrink to five here; raising the limit again brings none of them
        // back.
        cache.setTotalCostLimit(50);
        cache.setTotalCostLimit(100);
        QCOMPARE(cache.totalCostLimit(), std::int64_t(100));
        QCOMPARE(cache.totalCost(), std::int64_t(50));
        QVERIFY(cache.object("9")); // the newest stay
        QVERIFY(!cache.object("0"));
    }

    void removeAllEmptiesEverything() {
        MemoryCache<std::string, int> cache(100, 100);
        cache.setObject("a", 1, 10);
        cache.removeAllObjects();
        QCOMPARE(cache.count(), std::size_t(0));
        QCOMPARE(cache.totalCost(), std::int64_t(0));
        QVERIFY(!cache.object("a"));
    }
};

TANDLE_QTEST_GUILESS_MAIN(MemoryCacheTest);
#include "MemoryCacheTest.moc"
