#include "DelegateFixture.h"

#include "tandle/shell/StatusItemTitle.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

using namespace tandle;
using tandle::test::DelegateFixture;

Q_DECLARE_METATYPE(tandle::PasteboardPreview)

namespace {

ClipboardContents contents(QStringList types, QList<QUrl> files = {}, QByteArray png = {},
                           std::optional<QString> string = std::nullopt) {
    ClipboardContents c;
    c.types = std::move(types);
    c.fileUrls = std::move(files);
    c.png = std::move(png);
    c.string = std::move(string);
    return c;
}

} // namespace

class StatusItemTitleTest : public QObject {
    Q_OBJECT
private slots:
    void previewTakesRefusalThenFilesThenImageThenText_data() {
        QTest::addColumn<ClipboardContents>("read");
        QTest::addColumn<PasteboardPreview>("preview");
        const QList<QUrl> twoFiles{QUrl::fromLocalFile("/home/a/Report 2.pdf"),
                                   QUrl::fromLocalFile("/home/a/b.txt")};
        QTest::newRow("nothing") << contents({}) << PasteboardPreview::otherPreview();
        QTest::newRow("password hint")
            << contents({"text/plain", "org.nspasteboard.ConcealedType"}, {}, {}, "hunter2")
            << PasteboardPreview::otherPreview();
        QTest::newRow("transient")
            << contents({"org.nspasteboard.TransientType", "text/plain"}, {}, {}, "x")
            << PasteboardPreview::otherPreview();
        QTest::newRow("files before text")
            << contents({"text/uri-list", "text/plain"}, twoFiles, {}, "file:///home/a")
            << PasteboardPreview::filePreview("Report 2.pdf", 2);
        QTest::newRow("folder") << contents({"text/uri-list"}, {QUrl("file:///home/a/Фото/")})
                                << PasteboardPreview::filePreview("Фото", 1);
        QTest::newRow("image before text")
            << contents({"image/png", "text/plain"}, {}, QByteArray("png"), "caption")
            << PasteboardPreview::imagePreview();
        QTest::newRow("text") << contents({"text/plain"}, {}, {}, "שלום 👋")
                              << PasteboardPreview::textPreview("שלום 👋");
        QTest::newRow("empty text")
            << contents({"text/plain"}, {}, {}, "") << PasteboardPreview::otherPreview();
    }
    void previewTakesRefusalThenFilesThenImageThenText() {
        QFETCH(ClipboardContents, read);
        QFETCH(PasteboardPreview, preview);
        QCOMPARE(PasteboardPreview::fromContents(read), preview);
    }

    void titleShortensWhatIsOnTheClipboard_data() {
        QTest::addColumn<PasteboardPreview>("preview");
        QTest::addColumn<QString>("title"); // null: no title
        QTest::newRow("text") << PasteboardPreview::textPreview("  hello\n\tworld ")
                              << "hello world";
        QTest::newRow("long text")
            << PasteboardPreview::textPreview("The quick brown fox jumps over the lazy dog")
            << "The quick brown fox…";
        QTest::newRow("right to left")
            << PasteboardPreview::textPreview("مرحبا بالعالم") << "مرحبا بالعالم";
        QTest::newRow("emoji") << PasteboardPreview::textPreview("👩‍👩‍👧 family")
                               << "👩‍👩‍👧 family";
        QTest::newRow("blank text") << PasteboardPreview::textPreview(" \n ") << QString();
        QTest::newRow("one file") << PasteboardPreview::filePreview("Résumé.pdf", 1)
                                  << "Résumé.pdf";
        QTest::newRow("one nameless file") << PasteboardPreview::filePreview("", 1) << "[file]";
        QTest::newRow("three files") << PasteboardPreview::filePreview("a.txt", 3) << "a.txt (+2)";
        QTest::newRow("name with a placeholder")
            << PasteboardPreview::filePreview("%2.txt", 2) << "%2.txt (+1)";
        QTest::newRow("three nameless files")
            << PasteboardPreview::filePreview(" ", 3) << "[3 files]";
        QTest::newRow("image") << PasteboardPreview::imagePreview() << "[image]";
        QTest::newRow("other") << PasteboardPreview::otherPreview() << QString();
    }
    void titleShortensWhatIsOnTheClipboard() {
        QFETCH(PasteboardPreview, preview);
        QFETCH(QString, title);
        const auto shown = status_title::text(preview, true);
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
        f.pendingRead(PasteboardPreview::textPreview("at launch"));
        QCOMPARE(f.delegate->statusItem()->title(), QString("at launch"));
        QCOMPARE(f.delegate->statusItem()->tray().toolTip(), QString("at launch"));

        f.onPasteboardChange(PasteboardPreview::imagePreview());
        QCOMPARE(f.delegate->statusItem()->title(), QString("[image]"));
        f.onPasteboardChange(PasteboardPreview::otherPreview());
        QCOMPARE(f.delegate->statusItem()->title(), std::nullopt);
        QCOMPARE(f.delegate->statusItem()->tray().toolTip(), QString("Tandle"));
    }

    void titleStaysOffByDefaultAndFollowsTheSetting() {
        DelegateFixture f;
        f.launch();
        f.onPasteboardChange(PasteboardPreview::textPreview("secretless"));
        QCOMPARE(f.delegate->statusItem()->title(), std::nullopt);
        f.defaults->set("showPasteboardText", true);
        f.delegate->updateStatusTitle();
        QCOMPARE(f.delegate->statusItem()->title(), QString("secretless"));
    }
};

QTEST_MAIN(StatusItemTitleTest)
#include "StatusItemTitleTest.moc"
