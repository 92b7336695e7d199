#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

using namespace tandle::test;

// The whole program under a window manager: a link highlighted in the spotlight panel is
// fetched by the link-fetch helper found next to the program, whose answer reaches the card.
class TandleLinkPreviewX11Test : public ProgramFixture {
    Q_OBJECT

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        tandle_.keepOutput = true;
        // The line looked for is an info line: shown only when the logging rules ask for it.
        tandle_.environment = [](QProcessEnvironment& environment) {
            environment.insert("QT_LOGGING_RULES", "*.info=true");
        };
        QVERIFY2(startProgram({"displayStyle=spotlight\n", {60, 400}, QPoint(5, 790)}),
                 qPrintable(failure_));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    // A host that cannot exist: the helper's own answer (the name not found), not a helper
    // that could not be started. The log says what failed without the link, which is what the
    // user copied, and without the program's own tags.
    void highlightedLinkIsFetchedByTheHelper() {
        const QString link = QStringLiteral("https://no-such-host.invalid/article?token=s3cr3t");
        QVERIFY2(copyAndAwait({link}), qPrintable(failure_));
        QVERIFY(summon());
        const QString answered = QStringLiteral(
            "Link preview failed: A server with the specified hostname could not be found.");
        QTRY_VERIFY2_WITH_TIMEOUT(tandle_.output().contains(answered), qPrintable(tandle_.output()),
                                  patience);
        for (const char* copied : {"no-such-host", "/article", "s3cr3t", "[WebMetadataCache]"})
            QVERIFY2(!tandle_.output().contains(QString::fromUtf8(copied)),
                     qPrintable(tandle_.output()));
    }
};

static int runTandleLinkPreviewX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleLinkPreviewX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleLinkPreviewX11Test, runTandleLinkPreviewX11Test);

#include "TandleLinkPreviewX11Test.moc"
