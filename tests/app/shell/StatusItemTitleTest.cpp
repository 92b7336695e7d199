/*
 * Checks how a pasteboard preview becomes the tray title, first by calling status_title::text
 * directly, then through a launched app delegate. The delegate tests feed previews in through the
 * fixture's pendingRead and onPasteboardChange callbacks and read the result back from the status
 * item. The showPasteboardText setting gates the title, so what a test expects depends on whether
 * it sets that before launch or afterwards.
 */
#include "DelegateFixture.h"
#include "support/QtTestRegistry.h"

#include "tandle/shell/StatusItemTitle.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

using namespace tandle;
using tandle::test::DelegateFixture;

// QVariant must know this type before addColumn and QFETCH can carry it through the data table.
Q_DECLARE_METATYPE(tandle::PasteboardPreview)

class StatusItemTitleTest : public QObject {
    Q_OBJECT
private slots:
    void titleShortensWhatIsOnTheClipboard_data() {
        QTest::addColumn<PasteboardPreview>("preview");
        QTest::addColumn<QString>("title"); // null: no title
        QTest::newRow("text") << PasteboardPreview::makeText("  hello\n\tworld ") << "hello world";
        // Of 43 characters the first 19 are kept, and the ellipsis follows with no space before
        // it.
        QTest::newRow("long text")
            << PasteboardPreview::makeText("The quick brown fox jumps over the lazy dog")
            << "The quick brown fox…";
        QTest::newRow("right to left")
            << PasteboardPreview::makeText("مرحبا بالعالم") << "مرحبا بالعالم";
        QTest::newRow("emoji") << PasteboardPreview::makeText("👩‍👩‍👧 family")
                               << "👩‍👩‍👧 family";
        QTest::newRow("blank text") << PasteboardPreview::makeText(" \n ") << QString();
        QTest::newRow("one file") << PasteboardPreview::makeFile("Résumé.pdf", 1) << "Résumé.pdf";
        QTest::newRow("one nameless file") << PasteboardPreview::makeFile("", 1) << "[file]";
        QTest::newRow("three files") << PasteboardPreview::makeFile("a.txt", 3) << "a.txt (+2)";
        // The name looks like a QString::arg placeholder; filling in the name and then the count
        // in separate steps would replace the %2 with the count.
        QTest::newRow("name with a placeholder")
            << PasteboardPreview::makeFile("%2.txt", 2) << "%2.txt (+1)";
        // A name of blanks counts as no name, so the total is shown instead of "+2".
        QTest::newRow("three nameless files") << PasteboardPreview::makeFile(" ", 3) << "[3 files]";
        QTest::newRow("image") << PasteboardPreview::image() << "[image]";
        QTest::newRow("other") << PasteboardPreview::other() << QString();
    }
    void titleShortensWhatIsOnTheClipboard() {
        QFETCH(PasteboardPreview, preview);
        QFETCH(QString, title);
        const auto shown = status_title::text(preview, true);
        // Only a null QString means no title; an empty one would still demand a title.
        QCOMPARE(shown.has_value(), !title.isNull());
        if (shown)
            QCOMPARE(*shown, title);
        QCOMPARE(status_title::text(preview, false), std::nullopt);
    }

    void launchReadsTheClipboardOnceForTheTitleThenFollowsChanges() {
        DelegateFixture f;
        f.defaults->set("showPasteboardText", true);
        f.launch();
        QCOMPARE(f.delegate->statusItem()->title(), std::nullopt);
        QVERIFY(f.pendingRead);
        f.pendingRead(PasteboardPreview::makeText("at launch"));
        QCOMPARE(f.delegate->statusItem()->title(), QString("at launch"));
        QCOMPARE(f.delegate->statusItem()->tray().toolTip(), QString("at launch"));

        f.onPasteboardChange(PasteboardPreview::image());
        QCOMPARE(f.delegate->statusItem()->title(), QString("[image]"));
        f.onPasteboardChange(PasteboardPreview::other());
        QCOMPARE(f.delegate->statusItem()->title(), std::nullopt);
        QCOMPARE(f.delegate->statusItem()->tray().toolTip(), QString("Tandle"));
    }

    void titleStaysOffByDefaultAndFollowsTheSetting() {
        DelegateFixture f;
        f.launch();
        f.onPasteboardChange(PasteboardPreview::makeText("secretless"));
        QCOMPARE(f.delegate->statusItem()->title(), std::nullopt);
        f.defaults->set("showPasteboardText", true);
        // No clipboard change arrives in between, so the text that came while the title was off
        // must still be available here.
        f.delegate->updateStatusTitle();
        QCOMPARE(f.delegate->statusItem()->title(), QString("secretless"));
    }
};

TANDLE_QTEST_MAIN(StatusItemTitleTest);
#include "StatusItemTitleTest.moc"
