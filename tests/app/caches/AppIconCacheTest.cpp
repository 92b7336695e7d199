/*
 * Drives AppIconCache over a fake workspace that counts icon lookups, so a test can tell a cached
 * answer from a fresh one. The tests fill the tables of running and installed icons, ask the cache
 * for icons by application id, and compare pixels, sizes and the lookup count. Each test builds
 * its own workspace and cache, so counts start at zero and no icon carries over.
 */
#include "tandle/system/AppIconCache.h"
#include "support/QtTestRegistry.h"

#include "tests/support/FakeWorkspace.h"

#include <QtTest>

using namespace tandle;

namespace {

QImage solid(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

class AppIconCacheTest : public QObject {
    Q_OBJECT

private slots:
    void missingOrEmptyIdGivesNothingWithoutALookup() {
        test::FakeWorkspace workspace;
        AppIconCache cache(workspace);
        QVERIFY(cache.icon(std::nullopt).isNull());
        QVERIFY(cache.icon(QString()).isNull());
        QCOMPARE(workspace.iconLookups, 0);
        // The empty id is refused, not remembered as an application without an icon.
        QVERIFY(!cache.isKnownMissing(QString()));
    }

    void runningApplicationsIconComesFirstScaledTo32Points() {
        test::FakeWorkspace workspace;
        // The two icons differ in colour, so red proves that the running one won. The 2:1 shape
        // matters too: kept in proportion it would cover 32 × 16 and leave the corners bare.
        workspace.runningIcons.insert("org.example.Editor", solid({256, 128}, Qt::red));
        workspace.installedIcons.insert("org.example.Editor", solid({48, 48}, Qt::blue));
        AppIconCache cache(workspace);
        const QImage icon = cache.icon(QStringLiteral("org.example.Editor"));
        QCOMPARE(icon.deviceIndependentSize(), QSizeF(32, 32));
        // The whole source fills the whole square, not kept in proportion.
        QCOMPARE(QColor(icon.pixel(0, 0)), QColor(Qt::red));
        // The corner is taken from the image's real width and height, which exceed 32 when its
        // device pixel ratio is above 1.
        QCOMPARE(QColor(icon.pixel(icon.width() - 1, icon.height() - 1)), QColor(Qt::red));
    }

    void installedApplicationsIconWhenNoneRuns() {
        test::FakeWorkspace workspace;
        workspace.installedIcons.insert("firefox", solid({48, 48}, Qt::blue));
        AppIconCache cache(workspace);
        QCOMPARE(QColor(cache.icon(QStringLiteral("firefox")).pixel(5, 5)), QColor(Qt::blue));
    }

    void cachedIconIsNotLookedUpAgain() {
        test::FakeWorkspace workspace;
        workspace.runningIcons.insert("a", solid({16, 16}, Qt::red));
        AppIconCache cache(workspace);
        const QImage first = cache.icon(QStringLiteral("a"));
        // Copies of a QImage that share pixels have the same cacheKey, so equal keys mean the
        // stored image came back, not an equal one made anew.
        QCOMPARE(cache.icon(QStringLiteral("a")).cacheKey(), first.cacheKey());
        QCOMPARE(workspace.iconLookups, 1);
        QCOMPARE(cache.iconCount(), std::size_t(1));
    }

    void applicationWithoutIconIsNeverLookedUpAgainEvenAfterATrim() {
        test::FakeWorkspace workspace;
        AppIconCache cache(workspace);
        QVERIFY(cache.icon(QStringLiteral("com.unknown")).isNull());
        QVERIFY(cache.isKnownMissing(QStringLiteral("com.unknown")));
        cache.removeAllIcons();
        // The icon turns up only after the first miss. A null answer with the count still at 1
        // shows that removeAllIcons keeps the record of missing ids.
        workspace.runningIcons.insert("com.unknown", solid({16, 16}, Qt::red));
        QVERIFY(cache.icon(QStringLiteral("com.unknown")).isNull());
        QCOMPARE(workspace.iconLookups, 1);
    }

    void trimEmptiesIconsSoTheyAreLookedUpAgain() {
        test::FakeWorkspace workspace;
        workspace.runningIcons.insert("a", solid({16, 16}, Qt::red));
        AppIconCache cache(workspace);
        cache.icon(QStringLiteral("a"));
        cache.removeAllIcons();
        QCOMPARE(cache.iconCount(), std::size_t(0));
        QVERIFY(!cache.icon(QStringLiteral("a")).isNull());
        QCOMPARE(workspace.iconLookups, 2);
    }

    void holdsAtMostTwoHundredIcons() {
        test::FakeWorkspace workspace;
        // One more than the limit. Ids 0 to 200 cost 201 lookups, id 0 goes out when id 200 comes
        // in, and asking for it again is the 202nd.
        for (int i = 0; i < 201; ++i)
            workspace.runningIcons.insert(QString::number(i), solid({8, 8}, Qt::red));
        AppIconCache cache(workspace);
        for (int i = 0; i < 201; ++i)
            cache.icon(QString::number(i));
        QCOMPARE(cache.iconCount(), std::size_t(200));
        cache.icon(QStringLiteral("0")); // the oldest was evicted and is looked up again
        QCOMPARE(workspace.iconLookups, 202);
    }
};

TANDLE_QTEST_GUILESS_MAIN(AppIconCacheTest);
#include "AppIconCacheTest.moc"
