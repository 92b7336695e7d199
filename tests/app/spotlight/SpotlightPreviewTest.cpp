/*
 * Checks the preview pane from its formatting functions up to a real window driven by clicks and
 * keys. The function tests pass values in and compare strings; the window tests fill a
 * SpotlightFixture, wrap it in PreviewView and let settle() carry work between the executor and
 * Qt's event loop. Rows added to an empty fixture go in before viewAppeared(), and that call comes
 * before the view is made. Timers move by executor.advance(), and the tests of late answers step
 * the background and main queues by hand. The default locale and the clipboard are shared by the
 * whole process, so tests that depend on them set them first.
 */
#include "SpotlightFixture.h"

#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/store/HistoryStore.h"
#include "core/text/TextStatistics.h"

#include "support/FakeLinkFetcher.h"
#include "support/FakeWorkspace.h"
#include "support/QtTestRegistry.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/LazyTextView.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/spotlight/SpotlightColorFormats.h"
#include "tandle/spotlight/SpotlightDetailsLine.h"
#include "tandle/spotlight/SpotlightFooter.h"
#include "tandle/spotlight/SpotlightFooterContent.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightLineGutter.h"
#include "tandle/spotlight/SpotlightLinkCard.h"
#include "tandle/spotlight/SpotlightPreviewContent.h"
#include "tandle/spotlight/SpotlightPreviewPane.h"
#include "tandle/system/ThumbnailCache.h"
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <fstream>

using namespace tandle;
using tandle::test::FakeLinkFetcher;
using tandle::test::FakeWorkspace;
using tandle::test::SpotlightFixture;
namespace layout = tandle::spotlight_layout;
namespace preview = tandle::spotlight_preview;

namespace {

// Puts a fixture's model on screen for the length of a test. The fixture is held by reference and
// must outlive this object. Members are destroyed in reverse order, so the panel goes before the
// thumbnail cache that was handed to the view shown in it.
struct PreviewView {
    SpotlightFixture& f;
    ThumbnailCache thumbnails;
    PopoverPanel panel;
    SpotlightHUDView* view;
    // Tells whether the window really came up. Tests that measure positions or ask isVisible() can
    // check it first, so that a missing window is reported as such and not as a wrong layout.
    bool exposed = false;

    explicit PreviewView(SpotlightFixture& fixture)
        : f(fixture), panel(layout::panelSize, layout::cornerRadius, *fixture.defaults),
          view(new SpotlightHUDView(fixture.model, fixture.controller, thumbnails)) {
        panel.setContentView(view);
        panel.makeKeyAndOrderFront();
        exposed = QTest::qWaitForWindowExposed(&panel);
        settle();
        // Showing the panel may already have logged something. Clearing the log here lets a test
        // compare it with exactly what its own clicks caused.
        f.services.log.clear();
    }
    // Finished executor work can post Qt events, and handling those can queue new executor work,
    // so one pass of each is not enough. Three rounds cover the chains used here, such as a read
    // followed by its inspection and the redraw. Tests that need to stop halfway must not call
    // this.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            f.executor.drain();
            QCoreApplication::processEvents();
        }
    }
    SpotlightPreviewPane& pane() { return view->previewPane(); }
};

// The names are looked up by the number of the section, so their order must follow the order of
// preview::Section; a section added in the middle there needs its name at the same place here. No
// section at all reads as "-", which keeps an empty result visible in a failure message.
QString sectionsText(const std::vector<preview::Section>& sections) {
    static const char* names[] = {"file", "image", "editor", "text", "colour", "link", "chips"};
    QStringList out;
    for (preview::Section section : sections)
        out << QString::fromLatin1(names[int(section)]);
    return out.isEmpty() ? QStringLiteral("-") : out.join(u' ');
}

// Builds an item by hand, without a store, for the functions that look at nothing but the item and
// the values passed along. Only a file gets a path; the callers set sizes and pixel dimensions
// themselves.
ClipboardItem makeItem(ItemKind kind, std::optional<std::string> text) {
    ClipboardItem i;
    i.id = Uuid::generate();
    i.kind = kind;
    i.text = std::move(text);
    if (kind == ItemKind::file)
        i.filePath = "/tmp/report.pdf";
    return i;
}

} // namespace

class SpotlightPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void sectionsFollowTheItem_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasImageFile");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("notWebsite");
        QTest::addColumn<QString>("expected");
        // The kinds go through the table as plain numbers and are turned back with ItemKind(kind)
        // in the test.
        const int text = int(ItemKind::text), image = int(ItemKind::image),
                  file = int(ItemKind::file);
        QTest::newRow("file only its box") << file << "" << false << false << false << "file";
        QTest::newRow("image with its file") << image << "" << true << false << false << "image";
        // An image is shown as a picture only while its file is there. Without the file the item
        // falls through to the text rules, so its text is what remains to show.
        QTest::newRow("image without file goes on as text")
            << image << "shot text" << false << false << false << "text";
        QTest::newRow("plain text") << text << "hello there" << false << false << false << "text";
        QTest::newRow("Hebrew") << text << "שלום עולם" << false << false << false << "text";
        QTest::newRow("emoji") << text << "🎉 party 🎉" << false << false << false << "text";
        // The text is a colour and would give "text colour" otherwise; an open editor takes the
        // place of both sections.
        QTest::newRow("editing replaces all")
            << text << "#ff0000" << false << true << false << "editor";
        QTest::newRow("colour") << text << "#ff0000" << false << false << false << "text colour";
        // Spaces around the address do not count, so this is still a bare link and the text
        // section is left out. In the next case other words surround the address, and the text
        // comes back beside the card.
        QTest::newRow("link only")
            << text << "  https://example.com/a  " << false << false << false << "link";
        QTest::newRow("link in prose")
            << text << "see https://example.com/a now" << false << false << false << "text link";
        // Once an address is known to be no website its card goes away, and the text that the card
        // had replaced is shown again.
        QTest::newRow("link no website")
            << text << "https://example.com/a" << false << false << true << "text";
        QTest::newRow("terminal command")
            << text << "$ ls -la" << false << false << false << "text chips";
    }
    void sectionsFollowTheItem() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, hasImageFile);
        QFETCH(bool, editing);
        QFETCH(bool, notWebsite);
        QFETCH(QString, expected);
        // An empty text column stands for an item with no text at all, not for one holding an
        // empty string. The three flags are passed in the order image file, editing, no website.
        const ClipboardItem item = makeItem(
            ItemKind(kind), text.isEmpty() ? std::nullopt : std::optional(text.toStdString()));
        QCOMPARE(sectionsText(preview::sections(item, {hasImageFile, editing, notWebsite})),
                 expected);
    }

    void aTextWithoutTextShowsNothing() {
        QCOMPARE(sectionsText(preview::sections(makeItem(ItemKind::text, std::nullopt), {})),
                 QStringLiteral("-"));
    }

    void linkOnlyText() {
        const DetectedURL link{"https://example.com", "example.com", true};
        QVERIFY(preview::isLinkOnlyText(link, false, "example.com\n"));
        QVERIFY(preview::isLinkOnlyText(link, false, "https://example.com"));
        // The true in the middle rules the bare link out even though the text equals the address
        // exactly; a missing link does the same in the next line.
        QVERIFY(!preview::isLinkOnlyText(link, true, "https://example.com"));
        QVERIFY(!preview::isLinkOnlyText(std::nullopt, false, "https://example.com"));
        QVERIFY(!preview::isLinkOnlyText(link, false, "visit example.com"));
        const DetectedURL plain{"http://example.com", "example.com", false};
        QVERIFY(preview::isLinkOnlyText(plain, false, "example.com"));
        // Longer than 2,048 characters never counts as the bare link.
        const std::string padded = "https://example.com" + std::string(2100, ' ');
        // The text is 19 characters of address and 2,100 spaces, 2,119 in all. Trimmed, it would
        // match, so the limit has to be applied to the untrimmed length.
        QVERIFY(!preview::isLinkOnlyText(link, false, padded));
    }

    // A result of 0 means no numbers are wanted, which is the case for an empty text and for a
    // single line. From two lines on the result is the number of breaks plus one.
    void lineNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one line") << QStringLiteral("one line") << 0;
        QTest::newRow("two lines") << QStringLiteral("a\nb") << 2;
        // Counting "\r" and "\n" separately would give 5 here; the pair is one break, so two
        // breaks make 3 lines.
        QTest::newRow("crlf is one break") << QStringLiteral("a\r\nb\r\nc") << 3;
        QTest::newRow("lone cr") << QStringLiteral("a\rb") << 2;
        QTest::newRow("line separator") << QStringLiteral("א\u2028ב\u2029ג") << 3;
        // The empty line after a final break has a number too: one break gives 2.
        QTest::newRow("trailing newline") << QStringLiteral("a\n") << 2;
        // 599 breaks and a last "x" make 600 lines, and the result stops at 500, the most the
        // gutter is asked to number.
        QTest::newRow("600 lines") << QStringLiteral("x\n").repeated(599) + "x" << 500;
    }
    void lineNumbers() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(preview::lineNumberCount(text), expected);
    }

    // Both forms parse the text and write it anew, so the keys come out sorted whatever their
    // order was. The readable form indents by two spaces, puts a space on each side of the colon
    // and keeps "ü" as a letter instead of an escape. Text that is cut off or is not JSON gives no
    // result in either form.
    void jsonCopies() {
        const std::string json = R"({"b":[1,2],"a":"ü"})";
        const auto pretty = preview::jsonCopy(json, true);
        QVERIFY(pretty);
        QVERIFY(pretty->find("\n  \"a\" : \"ü\",\n") != std::string::npos);
        QVERIFY(pretty->find("\"a\"") < pretty->find("\"b\""));
        const auto minified = preview::jsonCopy("{ \"a\" : [ 1 , 2 ] }", false);
        QVERIFY(minified);
        QCOMPARE(QString::fromStdString(*minified), QStringLiteral(R"({"a":[1,2]})"));
        QVERIFY(!preview::jsonCopy("{\"a\": ", true));
        QVERIFY(!preview::jsonCopy("not json", false));
    }

    void countsUseGroupingAndTheSingularForOne() {
        // The grouping commas come from the default locale. Another test may have changed it, so
        // each test that expects English figures sets it before asking for a string.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(preview::editorCountsText(12345, 1234567),
                 QStringLiteral("12,345 words · 1,234,567 chars"));
        QCOMPARE(preview::editorCountsText(1, 1), QStringLiteral("1 word · 1 char"));
        // Zero takes the plural; the singular is for exactly one.
        QCOMPARE(preview::editorCountsText(0, 0), QStringLiteral("0 words · 0 chars"));
        QCOMPARE(preview::detailsText(preview::textStatsLine(1200, 3, 1, 40)),
                 QStringLiteral("1,200 chars • 3 words • 1 line • ~40 tokens"));
        QCOMPARE(preview::detailsText(preview::textStatsLine(1, 1, 2, 1)),
                 QStringLiteral("1 char • 1 word • 2 lines • ~1 token"));
        QCOMPARE(spotlight_footer::countText(0, 1), QStringLiteral("1 clip"));
        // The first argument is the number of picks, the second the number of clips listed. A
        // single pick does not yet count as a stack, so the total is still shown.
        QCOMPARE(spotlight_footer::countText(1, 1234), QStringLiteral("1,234 clips"));
    }

    void colorFormats_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<QString>("expected");
        // 0x33, 0x66 and 0xCC are 51, 102 and 204. The largest part is 0.8 and the smallest 0.2,
        // so lightness is their middle, 50%, and saturation 60%. With blue on top the hue is 60 ×
        // (4 + (0.2 − 0.4) / 0.6) = 220.
        QTest::newRow("opaque blue")
            << "#3366CC" << 0x33 / 255.0 << 0x66 / 255.0 << 0xCC / 255.0 << 1.0
            << "#3366CC | rgb(51, 102, 204) | hsl(220, 60%, 50%) | "
               "Color(red: 0.20, green: 0.40, blue: 0.80)";
        // Any real transparency changes the names as well as the values: rgb becomes rgba, hsl
        // becomes hsla, and the SwiftUI form gains an opacity. The hex form stays at six digits.
        QTest::newRow("half red") << "#FF0000" << 1.0 << 0.0 << 0.0 << 0.5
                                  << "#FF0000 | rgba(255, 0, 0, 0.50) | hsla(0, 100%, 50%, 0.50) | "
                                     "Color(red: 1.00, green: 0.00, blue: 0.00, opacity: 0.50)";
        QTest::newRow("alpha 0.9995 is opaque") << "#FF0000" << 1.0 << 0.0 << 0.0 << 0.9995
                                                << "#FF0000 | rgb(255, 0, 0) | hsl(0, 100%, 50%) | "
                                                   "Color(red: 1.00, green: 0.00, blue: 0.00)";
        // All three parts are equal, so there is no hue to compute and both hue and saturation
        // must come out as 0 without a division by the zero difference. 128 / 255 is 0.502, which
        // rounds to 0.50 and 50%.
        QTest::newRow("grey") << "#808080" << 128 / 255.0 << 128 / 255.0 << 128 / 255.0 << 1.0
                              << "#808080 | rgb(128, 128, 128) | hsl(0, 0%, 50%) | "
                                 "Color(red: 0.50, green: 0.50, blue: 0.50)";
        // A trace of blue turns the hue to about −0.24 degrees, that is 359.76 after adding the
        // full circle. Rounding gives 360, and it is left at 360 instead of going back to 0.
        QTest::newRow("hue not wrapped") << "#FF0001" << 1.0 << 0.0 << 1 / 255.0 << 1.0
                                         << "#FF0001 | rgb(255, 0, 1) | hsl(360, 100%, 50%) | "
                                            "Color(red: 1.00, green: 0.00, blue: 0.00)";
    }
    void colorFormats() {
        QFETCH(QString, hex);
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        QFETCH(double, alpha);
        QFETCH(QString, expected);
        // The process's locale must not turn the full stops into commas.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto formats =
            spotlightColorFormats(DetectedColor{hex.toStdString(), red, green, blue, alpha});
        QStringList labels, values;
        for (const auto& format : formats) {
            labels << format.label;
            values << format.value;
        }
        // Set back before the comparisons: a failed QCOMPARE leaves the slot at once, and the
        // German default would then reach the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(labels.join(u' '), QStringLiteral("HEX RGB HSL SwiftUI"));
        QCOMPARE(values.join(QStringLiteral(" | ")), expected);
    }

    void colorChipCopiesWithItsCheckmark() {
        SpotlightFixture f("");
        f.addTexts({"border: #3366CC;"});
        f.controller.viewAppeared();
        PreviewView v(f);
        QCOMPARE(sectionsText(v.pane().shownSections()), QStringLiteral("text colour"));
        // Looks the chip up by name at each use. The pane may rebuild its widgets during settle(),
        // and a pointer kept from before would then be stale.
        auto chip = [&v](const char* label) {
            return v.pane().findChild<QPushButton*>(QStringLiteral("colorChip") + label);
        };
        QVERIFY(chip("RGB"));
        QCOMPARE(chip("RGB")->toolTip(), QStringLiteral("Copy RGB format: rgb(51, 102, 204)"));
        QTest::mouseClick(chip("RGB"), Qt::LeftButton);
        v.settle();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("rgb(51, 102, 204)"));
        QVERIFY(chip("RGB")->property("showsCheckmark").toBool());
        // The HSL click comes 1.0 second after the RGB click. After 0.6 more the RGB mark is 1.6
        // seconds old and gone, while the HSL mark is 0.6 old. If the first timer cleared
        // whichever mark is showing, HSL would lose its mark here. Another second ends it too.
        f.executor.advance(1.0);
        QTest::mouseClick(chip("HSL"), Qt::LeftButton);
        f.executor.advance(0.6); // the RGB click's time is up; HSL keeps its mark
        v.settle();
        QVERIFY(!chip("RGB")->property("showsCheckmark").toBool());
        QVERIFY(chip("HSL")->property("showsCheckmark").toBool());
        f.executor.advance(1.0);
        v.settle();
        QVERIFY(!chip("HSL")->property("showsCheckmark").toBool());
        QVERIFY(f.services.log.empty()); // no toast, nothing pasted
    }

    void linkSectionShowsTheCardAndOpensThroughThePanel() {
        SpotlightFixture f("");
        f.addTexts({"https://example.org"});
        f.controller.viewAppeared();
        // The fetcher, cache and workspace are declared before the view that uses them, so they
        // are destroyed after it. The cache in turn needs the fetcher, which fixes the order of
        // those two.
        FakeLinkFetcher fetcher;
        WebMetadataCache cache{{f.executor, f.clock, fetcher, QString()}};
        FakeWorkspace workspace;
        PreviewView v(f);
        v.view->setLinkServices(cache, workspace);
        v.settle();
        QCOMPARE(sectionsText(v.pane().shownSections()), QStringLiteral("link"));
        auto* card = v.pane().findChild<SpotlightLinkCard*>(QStringLiteral("linkCard"));
        QVERIFY(card);
        v.settle();
        QVERIFY(fetcher.requested.contains(QStringLiteral("https://example.org")));
        card->open();
        // The panel's own rule opens it: no direct desktop call, panels hidden, no refocus.
        QVERIFY(workspace.openedURLs.isEmpty());
        QCOMPARE(f.logText(), QStringLiteral("open https://example.org; hide"));
    }

    void aBareDomainThatIsNoWebsiteShowsOnlyItsText() {
        SpotlightFixture f("");
        f.addTexts({"example.org"});
        f.controller.viewAppeared();
        FakeLinkFetcher fetcher;
        WebMetadataCache cache{{f.executor, f.clock, fetcher, QString()}};
        FakeWorkspace workspace;
        PreviewView v(f);
        v.view->setLinkServices(cache, workspace);
        v.settle();
        // Until the fetch is answered, the domain gets the benefit of the doubt and shows as a
        // link. The failure below is of the definite kind, which settles that it is no website,
        // and the pane goes back to the text.
        QCOMPARE(sectionsText(v.pane().shownSections()), QStringLiteral("link"));
        QVERIFY(fetcher.answer(QStringLiteral("https://example.org"),
                               LinkFetchFailure{LinkFetchFailure::Kind::definite, "no host"}));
        v.settle();
        QCOMPARE(sectionsText(v.pane().shownSections()), QStringLiteral("text"));
    }

    // The three kinds of line are compared part by part here and also as joined text, because the
    // symbols don't appear in the joined text and the bullets don't appear in the parts.
    void detailsLines() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Each label as "symbol:text"; a bare text has no symbol.
        const auto labels = [](const preview::DetailsLine& line) {
            QStringList out;
            for (const auto& label : line)
                out << label.symbol + u':' + label.text;
            return out.join(u'|');
        };
        QCOMPARE(labels(preview::textStatsLine(7, 2, 1, 3)),
                 QStringLiteral("character:7 chars|doc.plaintext:2 words|text.alignleft:1 line|"
                                "cpu:~3 tokens"));
        ClipboardItem file = makeItem(ItemKind::file, std::nullopt);
        // The name has two dots and letters outside ASCII. Only what follows the last dot is the
        // extension, shown in capitals. Sizes use steps of 1,000, so 12,000 bytes are 12 kB.
        file.filePath = "/tmp/Отчёт.final.pdf";
        file.fileSize = 12000;
        QCOMPARE(labels(preview::fileDetailsLine(file)),
                 QStringLiteral("internaldrive:12 kB|:PDF"));
        QCOMPARE(preview::detailsText(preview::fileDetailsLine(file)),
                 QStringLiteral("12 kB • PDF"));
        file.fileSize.reset();
        QCOMPARE(labels(preview::fileDetailsLine(file)), QStringLiteral(":PDF"));
        // Without a size the extension keeps its separator.
        QCOMPARE(preview::detailsText(preview::fileDetailsLine(file)), QStringLiteral("• PDF"));
        // The size was already reset above and this name has no extension, so nothing is left to
        // show and the line is empty.
        file.filePath = "/tmp/Makefile";
        QVERIFY(preview::fileDetailsLine(file).empty());
        ClipboardItem shot = makeItem(ItemKind::image, std::nullopt);
        shot.imagePixelSize = "4×3";
        // 2,500 bytes are 2.5 kB, shown rounded up as 3 kB.
        QCOMPARE(labels(preview::imageDetailsLine(shot, 2500)),
                 QStringLiteral("aspectratio:4×3 px|internaldrive:3 kB"));
        QCOMPARE(labels(preview::imageDetailsLine(shot, std::nullopt)),
                 QStringLiteral("aspectratio:4×3 px"));
        // An empty pixel size is treated like a missing one; otherwise a lone " px" would stand in
        // the line.
        shot.imagePixelSize = "";
        QCOMPARE(labels(preview::imageDetailsLine(shot, 2500)),
                 QStringLiteral("internaldrive:3 kB"));
        QVERIFY(preview::imageDetailsLine(shot, std::nullopt).empty());
    }

    // The counts of the largest rows stand whole in the pane, above the paste button: eight
    // figures each (a 50 MB text), and a line that cannot hold them all goes on below.
    void theDetailsOfALargeRowStandWhole_data() {
        QTest::addColumn<qint64>("characters");
        QTest::addColumn<qint64>("words");
        QTest::addColumn<qint64>("lines");
        // About six characters a word, with no break at all: 50,000,000 / 6 rounded up gives
        // 8,333,334. The log case has about 45 characters and seven words a line. With short lines
        // both words and lines reach eight figures, the widest case here.
        QTest::newRow("50 MB of prose") << qint64(50'000'000) << qint64(8'333'334) << qint64(1);
        QTest::newRow("50 MB of a log")
            << qint64(50'000'000) << qint64(7'777'778) << qint64(1'111'112);
        QTest::newRow("50 MB of short lines")
            << qint64(50'000'000) << qint64(25'000'000) << qint64(25'000'000);
        QTest::newRow("a small text") << qint64(120) << qint64(20) << qint64(3);
    }
    void theDetailsOfALargeRowStandWhole() {
        QFETCH(qint64, characters);
        QFETCH(qint64, words);
        QFETCH(qint64, lines);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SpotlightFixture f;
        PreviewView v(f);
        // Sizes and positions mean something only after the window has been laid out, so a window
        // that never came up ends the test here.
        QVERIFY(v.exposed);
        SpotlightDetailsLine& line = v.pane().summary();
        // The figures are given to the line directly, so no text of 50 MB has to be built. The
        // tokens are a quarter of the characters, 12,500,000 for the large cases. The events
        // processed next let the labels take their new places.
        line.setLine(preview::textStatsLine(characters, words, lines, characters / 4));
        QCoreApplication::processEvents();
        const QWidget* paste =
            v.pane().findChild<QPushButton*>(QStringLiteral("previewPasteButton"));
        QVERIFY(paste);
        // Both rectangles are converted to the coordinates of the whole view, as are the labels
        // below. Widgets with different parents could not be compared in their own coordinates.
        const QRect pasteRect(paste->mapTo(v.view, QPoint()), paste->size());
        const QRect pane(v.pane().mapTo(v.view, QPoint()), v.pane().size());
        QStringList cut;
        std::vector<QRect> shown;
        int labels = 0;
        for (const QLabel* label : line.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(v.view))
                continue;
            // Adds one for each label that is not a separator, symbols included, since a symbol
            // label has no "•" as its text either.
            labels += label->text() != QStringLiteral("•");
            const QRect rect(label->mapTo(v.view, QPoint()), label->size());
            // Whole means that the label is at least as wide as its content asks for and lies
            // inside both the view and the pane, clear of the paste button. The width test catches
            // a shortened text, the others a label pushed out of place.
            const bool whole = label->width() >= label->sizeHint().width() &&
                               v.view->rect().contains(rect) && pane.contains(rect) &&
                               !rect.intersects(pasteRect);
            // Compares with the labels already accepted into the list, so each pair is tested
            // once, when its second label comes up.
            const bool apart = std::none_of(shown.begin(), shown.end(), [&](const QRect& other) {
                return other.intersects(rect);
            });
            // A symbol label has no text, so its symbol name is reported instead; the failure
            // message then says which one was cut.
            if (!whole || !apart)
                cut << (label->text().isEmpty() ? label->property("symbol").toString()
                                                : label->text());
            shown.push_back(rect);
        }
        // Four symbols and four texts; a "•" where a line goes on below is left out.
        QCOMPARE(labels, 8);
        QVERIFY2(cut.isEmpty(),
                 qPrintable(QStringLiteral("cut: ") + cut.join(QStringLiteral(", "))));
        // The text read back is the complete line with its separators, however the labels were
        // spread over rows on screen.
        QCOMPARE(line.text(), preview::detailsText(preview::textStatsLine(characters, words, lines,
                                                                          characters / 4)));
    }

    void theDetailsLineShowsASymbolBesideEachLabel() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SpotlightFixture f;
        PreviewView v(f);
        QStringList symbols;
        for (const auto* symbol :
             v.pane().summary().findChildren<QLabel*>(QStringLiteral("detailsSymbol")))
            symbols << symbol->property("symbol").toString();
        QCOMPARE(symbols, QStringList({"character", "doc.plaintext", "text.alignleft", "cpu"}));
        QStringList texts;
        // Symbol labels carry an object name, while texts and separators have none, which is how
        // this loop tells them apart. Four parts need three separators between them.
        for (const auto* label : v.pane().summary().findChildren<QLabel*>())
            if (label->objectName().isEmpty())
                texts << label->text();
        QCOMPARE(texts.filter(QStringLiteral("•")).size(), 3);
    }

    void theSummaryFollowsACommittedEdit() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SpotlightFixture f;
        PreviewView v(f);
        QVERIFY(v.pane().summary().text().startsWith(QStringLiteral("6 chars")));
        f.model.beginInlineEdit(f.row('a'));
        v.settle();
        // "note a" has 6 characters and " and more" adds 9, hence the 15 below. Return ends the
        // edit, and the count has to follow the saved text without the highlight moving to another
        // item.
        QTest::keyClicks(v.pane().editor(), " and more");
        QTest::keyClick(v.pane().editor(), Qt::Key_Return);
        v.settle();
        QVERIFY2(v.pane().summary().text().startsWith(QStringLiteral("15 chars")),
                 qPrintable(v.pane().summary().text()));
    }

    void fileBoxRevealsOrRemoves() {
        SpotlightFixture f("");
        // This text is there so that the removal at the end can be told from an emptied history:
        // one item must remain.
        f.addTexts({"keep"});
        const std::filesystem::path file = f.dir / "report.pdf";
        { std::ofstream(file) << "x"; }
        f.store.addFile(file, std::nullopt, std::nullopt);
        f.controller.viewAppeared();
        PreviewView v(f);
        auto* title = v.pane().findChild<QLabel*>(QStringLiteral("fileTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("report.pdf"));
        auto* reveal = v.pane().findChild<QPushButton*>(QStringLiteral("revealButton"));
        QVERIFY(reveal);
        QTest::mouseClick(reveal, Qt::LeftButton);
        // Shown in the file manager; the panel stays open.
        QCOMPARE(f.logText(), QStringLiteral("perform Reveal in Finder"));
        // The same button acts by whether the file is there at the time of the click. With the
        // file gone there is nothing to reveal, so the entry is taken out of the history and only
        // "keep" is left.
        std::filesystem::remove(file);
        QTest::mouseClick(reveal, Qt::LeftButton);
        v.settle();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
    }

    // The footer changes at two picks, not at one: a single pick keeps the ordinary hints, the
    // total and the beta badge. From two on, the stack actions take over, the count speaks of
    // staged items and the badge goes.
    void footerHintsAndCounts_data() {
        QTest::addColumn<int>("staged");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("beta");
        QTest::newRow("none") << 0 << "Copy|Preview|Quick Copy|Settings"
                              << "7 clips" << true;
        QTest::newRow("one pick") << 1 << "Copy|Preview|Quick Copy|Settings"
                                  << "7 clips" << true;
        QTest::newRow("two picks") << 2 << "Paste All|Paste Stack|Loop Stack|Delete Staged|Deselect"
                                   << "2 staged" << false;
    }
    void footerHintsAndCounts() {
        QFETCH(int, staged);
        QFETCH(QString, labels);
        QFETCH(QString, count);
        QFETCH(bool, beta);
        QStringList shown;
        for (const auto& hint : spotlight_footer::hints(std::size_t(staged)))
            shown << hint.label;
        QCOMPARE(shown.join(u'|'), labels);
        QCOMPARE(spotlight_footer::countText(std::size_t(staged), 7), count);
        QCOMPARE(spotlight_footer::showsBeta(std::size_t(staged)), beta);
        // The caps read as the desktop's keys: no Mac glyphs left.
        for (const auto& hint : spotlight_footer::hints(std::size_t(staged)))
            QVERIFY2(!hint.keyCap.contains(u'⌘'), qPrintable(hint.keyCap));
    }

    void emptyStateTexts() {
        const auto none = spotlight_footer::emptyState("");
        QCOMPARE(none.symbol, QStringLiteral("doc.on.clipboard"));
        QCOMPARE(none.title, QStringLiteral("Clipboard is empty"));
        QVERIFY(none.subtitle.isEmpty());
        // Only a truly empty search means an empty clipboard. Spaces are taken as a search without
        // results, so the text is not trimmed before the choice.
        const auto spaces = spotlight_footer::emptyState("  ");
        QCOMPARE(spaces.title, QStringLiteral("No matching clips"));
        QCOMPARE(spaces.subtitle, QStringLiteral("Try searching with different keywords"));
    }

    void viewShowsFooterAndEmptyState() {
        SpotlightFixture f;
        PreviewView v(f);
        QVERIFY(v.exposed);
        SpotlightFooter& footer = v.view->footerBar();
        QCOMPARE(footer.countLabel().text(), QStringLiteral("5 clips"));
        QVERIFY(footer.betaBadge().isVisible());
        // Space opens the desktop's preview, and the hint says so in its words.
        QVERIFY2(footer.hintLabels().contains(QStringLiteral("Preview")),
                 qPrintable(footer.hintLabels().join(u'|')));
        // Two picks are the smallest number that switches the footer to its staged form, with the
        // five hints of that form.
        f.pick(QStringLiteral("ab"));
        v.settle();
        QCOMPARE(footer.countLabel().text(), QStringLiteral("2 staged"));
        QVERIFY(!footer.betaBadge().isVisible());
        QCOMPARE(footer.hintLabels().size(), 5);
        // The staged hints have no Settings among them, so the picks are cleared before the
        // settings button is clicked.
        f.model.clearPicks();
        QTest::mouseClick(&footer.settingsButton(), Qt::LeftButton);
        QCOMPARE(f.settingsOpened, 1);

        // The store still holds its five clips; the footer counts the rows that match the search,
        // hence "0 clips".
        f.type("nothing matches this");
        v.settle();
        QVERIFY(v.view->emptyState().isVisible());
        QCOMPARE(v.view->emptyTitle().text(), QStringLiteral("No matching clips"));
        QVERIFY(v.view->emptySubtitle().isVisible());
        QCOMPARE(footer.countLabel().text(), QStringLiteral("0 clips"));
    }

    void headerCopyShowsCheckmarkFor1_2Seconds() {
        SpotlightFixture f;
        PreviewView v(f);
        SpotlightPreviewPane& pane = v.pane();
        QVERIFY(pane.isVisible());
        QCOMPARE(pane.sourceName().text(), QStringLiteral("Editor"));
        QTest::mouseClick(&pane.copyButton(), Qt::LeftButton);
        v.settle();
        QCOMPARE(f.logText(), QStringLiteral("copy note a toast"));
        QVERIFY(pane.copyButton().property("showsCheckmark").toBool());
        // The two steps stand on either side of the limit: 1.1 seconds after the click the mark is
        // still there, and at 1.3 it is gone. The copied item's id in the state is cleared with
        // it, since a leftover id would keep the item marked as copied.
        f.executor.advance(1.1);
        v.settle();
        QVERIFY(pane.copyButton().property("showsCheckmark").toBool());
        f.executor.advance(0.2);
        v.settle();
        QVERIFY(!pane.copyButton().property("showsCheckmark").toBool());
        QVERIFY(!f.state().copiedItemID);
    }

    // The first copy is made at 0 seconds and the second, of b, at 1.0. At 1.5 the first copy's
    // 1.2 seconds are over but the second has had only 0.5, so the first timer must notice that
    // the mark now belongs to another item and leave it.
    void aLaterCopyKeepsItsOwnCheckmark() {
        SpotlightFixture f;
        PreviewView v(f);
        QTest::mouseClick(&v.pane().copyButton(), Qt::LeftButton);
        f.executor.advance(1.0);
        f.highlight('b');
        v.settle();
        QTest::mouseClick(&v.pane().copyButton(), Qt::LeftButton);
        f.executor.advance(0.5); // the first copy's time is up, not the second's
        v.settle();
        QCOMPARE(f.state().copiedItemID, std::optional(f.row('b').id));
    }

    void favouriteButtonToggles() {
        SpotlightFixture f;
        PreviewView v(f);
        QCOMPARE(v.pane().favoriteButton().toolTip(), QStringLiteral("Favorite"));
        // The tooltip names what the next click will do, so it turns to "Unfavorite" once the star
        // is set. The row is read from the store's side as well, to show that the click changed
        // the item and not just the button.
        QTest::mouseClick(&v.pane().favoriteButton(), Qt::LeftButton);
        v.settle();
        QVERIFY(f.row('a').isFavorite);
        QCOMPARE(v.pane().favoriteButton().toolTip(), QStringLiteral("Unfavorite"));
    }

    void moreActionsMenuPerKind() {
        SpotlightFixture f;
        // Key hints pass through KeyGlyphs::linuxText() here as well as in the menu, so the test
        // fixes which entries appear and in what order, not how the keys are spelled. An em dash
        // stands for a separator.
        const QStringList textMenu{KeyGlyphs::linuxText(QStringLiteral("Quick Look (Space)")),
                                   QStringLiteral("—"),
                                   KeyGlyphs::linuxText(QStringLiteral("Edit Text… (⌘E)")),
                                   QStringLiteral("Transform Text"),
                                   QStringLiteral("—"),
                                   QStringLiteral("Add Tag"),
                                   QStringLiteral("—"),
                                   QStringLiteral("Delete")};
        const auto textTitles = menuTitles(f.model.moreActionsMenu(f.row('e')));
        QCOMPARE(QStringList(textTitles.begin(), textTitles.end()), textMenu);
        // An image has no text to edit or transform, so those two entries are missing, and
        // annotating takes a group of its own before Delete.
        const ClipboardItem shot = f.addImage(std::nullopt);
        const auto imageTitles = menuTitles(f.model.moreActionsMenu(shot));
        QCOMPARE(QStringList(imageTitles.begin(), imageTitles.end()),
                 (QStringList{KeyGlyphs::linuxText(QStringLiteral("Quick Look (Space)")), "—",
                              "Add Tag", "—", "Annotate Image…", "—", "Delete"}));
    }

    void pasteButtonPastesTheHighlightedItem() {
        SpotlightFixture f;
        PreviewView v(f);
        QTest::mouseClick(&v.pane().pasteButton(), Qt::LeftButton);
        QCOMPARE(f.logText(), QStringLiteral("select note a"));
    }

    void textBlockSyntaxAndJsonButtons() {
        SpotlightFixture f("");
        f.addTexts({R"({"b": 1, "a": [true, null]})"});
        f.controller.viewAppeared();
        PreviewView v(f);
        auto* badge = v.pane().findChild<QLabel*>(QStringLiteral("syntaxBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->text(), QStringLiteral("JSON"));
        QVERIFY(!v.pane().findChild<SpotlightLineGutter*>(QStringLiteral("lineGutter")));
        auto* minify = v.pane().findChild<QPushButton*>(QStringLiteral("Minify"));
        QVERIFY(minify);
        // The clipboard outlives a test. Emptied first, it can hold the expected text only if this
        // click put it there.
        QApplication::clipboard()->clear();
        QTest::mouseClick(minify, Qt::LeftButton);
        // The keys come back sorted, "a" before "b", because the text is parsed and written anew.
        // Only the clipboard gets this form.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(R"({"a":[true,null],"b":1})"));
        QCOMPARE(f.store.items.get().size(), std::size_t(1)); // the item is left alone
        QVERIFY(f.services.log.empty());                      // and no toast
    }

    void plainTextHasGutterButNoJsonButtons() {
        SpotlightFixture f("");
        f.addTexts({"first\nsecond\nשלישי"});
        f.controller.viewAppeared();
        PreviewView v(f);
        auto* badge = v.pane().findChild<QLabel*>(QStringLiteral("syntaxBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->text(), QStringLiteral("TEXT"));
        // The JSON buttons depend on the text being a JSON document, so they are not created for
        // plain text; looking one up by name gives null.
        QVERIFY(!v.pane().findChild<QPushButton*>(QStringLiteral("Prettify")));
        auto* gutter = v.pane().findChild<SpotlightLineGutter*>(QStringLiteral("lineGutter"));
        QVERIFY(gutter);
        // Two breaks make three numbered lines; the right-to-left last line counts like the
        // others.
        QCOMPARE(gutter->count(), 3);
    }

    void inlineEditorKeys() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SpotlightFixture f;
        PreviewView v(f);
        f.model.beginInlineEdit(f.row('a'));
        v.settle();
        QPlainTextEdit* editor = v.pane().editor();
        QVERIFY(editor);
        QCOMPARE(v.pane().shownSections(), std::vector{preview::Section::inlineEditor});
        QCOMPARE(editor->toPlainText(), QStringLiteral("note a"));
        QCOMPARE(v.pane().editorCounts()->text(), QStringLiteral("2 words · 6 chars"));
        // The keys below must add to the end of "note a", so the caret is put there first whatever
        // place the editor opened with.
        editor->moveCursor(QTextCursor::End);
        // Return alone saves, so a new line needs Shift or Alt with it. Both are stored as "\n":
        // "note a" has 6 characters, the two breaks add 2 and "more" adds 4, which gives the 12
        // characters and 3 words below.
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Return, Qt::AltModifier);
        QTest::keyClicks(editor, "more");
        v.settle();
        QCOMPARE(QString::fromStdString(f.state().editingText), QStringLiteral("note a\n\nmore"));
        QCOMPARE(v.pane().editorCounts()->text(), QStringLiteral("3 words · 12 chars"));
        QTest::keyClick(editor, Qt::Key_Return);
        v.settle();
        QVERIFY(!f.state().isEditing());
        // Saving must keep the highlight on the edited item, and the editor widget has to be gone
        // afterwards, so a pointer to it must not be used past this step.
        QVERIFY(f.itemWithText("note a\n\nmore").id == f.state().selectedItem()->id);
        QVERIFY(!v.pane().editor());
    }

    void escapeCancelsWithoutSaving() {
        SpotlightFixture f;
        PreviewView v(f);
        f.model.beginInlineEdit(f.row('a'));
        v.settle();
        QTest::keyClicks(v.pane().editor(), "xyz");
        QTest::keyClick(v.pane().editor(), Qt::Key_Escape);
        v.settle();
        // Cancelling has to clear three things together: the editing mode, the typed text, which
        // could otherwise turn up in a later edit, and the focus, which goes back to the search
        // field.
        QVERIFY(!f.state().isEditing());
        QVERIFY(f.state().editingText.empty());
        QVERIFY(f.state().isSearchFocused);
        QCOMPARE(f.row('a').text, std::optional<std::string>("note a"));
    }

    void pasteCommitsAnOpenEditFirst() {
        SpotlightFixture f;
        PreviewView v(f);
        f.model.beginInlineEdit(f.row('a'));
        v.settle();
        QTest::keyClicks(v.pane().editor(), "!");
        // There is no settle() between typing and clicking. The log is right only if the click
        // itself saves the edit before it hands the item over; otherwise "note a" would be pasted.
        QTest::mouseClick(&v.pane().pasteButton(), Qt::LeftButton);
        QCOMPARE(f.logText(), QStringLiteral("select note a!"));
    }

    void aTruncatedTextIsEditedWhole() {
        SpotlightFixture f("");
        // 300 + 1 + 600 makes 901 characters, more than the list keeps. If the editor opened on
        // the cut text, saving it would lose the rest, so it has to load the stored text first.
        const std::string whole = std::string(300, 'a') + " " + std::string(600, 'b');
        f.addTexts({whole});
        f.controller.viewAppeared();
        PreviewView v(f);
        QVERIFY(f.state().selectedItem()->isTextTruncated);
        f.model.beginInlineEdit(*f.state().selectedItem());
        v.settle();
        QVERIFY(v.pane().editor());
        QCOMPARE(v.pane().editor()->toPlainText().size(), qsizetype(whole.size()));
    }

    void statisticsCountTheWholeText() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SpotlightFixture f("");
        // Long enough to be counted off the main thread; the list holds 500 characters.
        std::string whole;
        for (int i = 0; i < 10000; ++i)
            whole += "word ";
        // 10,000 times five characters, a break and seven letters make 50,008 characters. Four of
        // those letters take two bytes in UTF-8, so a count of bytes would give 50,012.
        whole += "\nünïcödé";
        f.addTexts({whole});
        f.controller.viewAppeared();
        PreviewView v(f);
        QVERIFY(f.state().selectedItem()->isTextTruncated);
        // Takes the first three parts and leaves out the token estimate. The space before the next
        // separator stays, which is why the expected text ends in one.
        QCOMPARE(v.pane().summary().text().section(u'•', 0, 2),
                 QStringLiteral("50,008 chars • 10,001 words • 2 lines "));
    }

    // A text the list holds cut is shown by its beginning while the whole one is read off the
    // main thread; a read that answers after another item was highlighted is dropped.
    void aLateReadOfAnEarlierHighlightIsDropped() {
        SpotlightFixture f("");
        const std::string whole = std::string(3000, 'w') + " the real end";
        f.addTexts({whole, "short note"});
        f.controller.viewAppeared();
        PreviewView v(f);
        // Finds the text label afresh on each call, since it may be replaced when the highlight
        // moves; with no label the result is an empty text.
        const auto body = [&v] {
            auto* label = v.pane().findChild<LazyTextView*>(QStringLiteral("textBody"));
            return label ? label->text() : QString();
        };
        QCOMPARE(body(), QStringLiteral("short note"));

        f.model.moveSelection(1, false);
        // Handles Qt's events but leaves the executor's queues alone, so the read is still waiting
        // and the state before its answer can be looked at. settle() would run everything through.
        QCoreApplication::processEvents();
        QVERIFY(f.state().selectedItem()->isTextTruncated);
        QCOMPARE(body(), QString::fromStdString(*f.state().selectedItem()->text)); // the beginning
        QVERIFY(v.pane().summary().text().isEmpty()); // no count of the beginning alone
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1));
        f.executor.runBackground(); // read; its answer waits on the main queue

        // The highlight leaves the long text while its answer is waiting in the main queue.
        // runMain() then delivers it, and it must be recognised as belonging to another item, or
        // it would overwrite "short note".
        f.model.moveSelection(-1, false);
        QCoreApplication::processEvents();
        f.executor.runMain();
        QCoreApplication::processEvents();
        QCOMPARE(body(), QStringLiteral("short note"));
        QVERIFY2(v.pane().summary().text().startsWith(QStringLiteral("10 chars")),
                 qPrintable(v.pane().summary().text()));

        // Highlighted again, it is read again and shown whole.
        f.model.moveSelection(1, false);
        v.settle();
        QCOMPARE(body(), QString::fromStdString(whole));
    }

    // What the pane draws from a long text (its syntax, lines, link, colour and chips) is worked
    // out on a worker: once the text is read, the listed beginning stands until the worker is
    // done, and the main thread only takes the outcome.
    void aReadTextIsInspectedOffTheMainThread() {
        SpotlightFixture f("");
        // 600 numbers with their separators make a document of 2,901 characters. The list cuts it
        // off in the middle, so the listed part has no closing brackets and cannot be parsed.
        std::string json = "{\"items\": [";
        for (int i = 0; i < 600; ++i)
            json += (i ? ", " : "") + std::to_string(i);
        json += "]}";
        f.addTexts({json, "short note"});
        f.controller.viewAppeared();
        PreviewView v(f);
        const auto body = [&v] {
            auto* text = v.pane().findChild<LazyTextView*>(QStringLiteral("textBody"));
            return text ? text->text() : QString();
        };
        const auto prettify = [&v] {
            return v.pane().findChild<QPushButton*>(QStringLiteral("Prettify"));
        };
        f.model.moveSelection(1, false);
        QCoreApplication::processEvents();
        const QString listed = QString::fromStdString(*f.state().selectedItem()->text);
        QVERIFY(f.state().selectedItem()->isTextTruncated);
        QCOMPARE(body(), listed);
        QVERIFY(!prettify()); // the beginning alone is no JSON document

        f.executor.runBackground(); // the read
        f.executor.runMain();       // its answer, handed on to be inspected
        QCoreApplication::processEvents();
        QCOMPARE(body(), listed);
        // Exactly one job is waiting, the inspection. The pane still shows the beginning although
        // the whole text has been read, which proves that the main thread did not do the work
        // itself.
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1));

        f.executor.runBackground(); // the inspection
        f.executor.runMain();
        QCoreApplication::processEvents();
        // The text and its buttons arrive together, from one finished inspection.
        QCOMPARE(body(), QString::fromStdString(json));
        QVERIFY(prettify());
    }

    // A change of the history reads the shown text again: another program changed the end of
    // a cut text, which the list's beginning cannot tell.
    void aChangeOfTheHistoryReadsTheShownTextAgain() {
        SpotlightFixture f("");
        const std::string before = std::string(2000, 'l') + " old end";
        f.addTexts({before});
        f.controller.viewAppeared();
        PreviewView v(f);
        const ClipboardItem item = *f.state().selectedItem();
        QVERIFY(item.isTextTruncated);
        const auto body = [&v] {
            // Uses the label without a check, so it may only be called while the pane shows a
            // text.
            return v.pane().findChild<LazyTextView*>(QStringLiteral("textBody"))->text();
        };
        QVERIFY(body().endsWith(QStringLiteral(" old end")));

        // A second connection to the same database file plays the other program. It is closed
        // again before the store makes its own change.
        SQLiteHistoryDatabase other(f.historyFolder() / "history.sqlite3");
        // The two calls report in opposite ways: the result of open() must be false to go on, that
        // of updateText() must be true. The new text has the same length and the same first 2,000
        // characters, so only reading it again can reveal the change.
        QVERIFY(!other.open());
        QVERIFY(other.updateText(item.id, std::string(2000, 'l') + " new end"));
        other.close();
        f.store.toggleFavorite(item); // any change of the history
        v.settle();
        QVERIFY(body().endsWith(QStringLiteral(" new end")));
    }

    // A large text is shown by its first 100,000 characters, read without the rest; its counts
    // are of the whole stored text, made a piece at a time off the main thread. A change of the
    // history that cannot have changed it reads nothing again.
    void aLargeTextShowsItsBeginningAndCountsTheWholeText() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SpotlightFixture f("");
        std::string whole;
        // Adds words until the size is just past the store's own limit, so the test follows that
        // constant if it changes.
        while (whole.size() <= std::size_t(HistoryStore::largeTextBytes))
            whole += "word ";
        whole += "\nend";
        f.addTexts({whole, "short note"});
        f.controller.viewAppeared();
        PreviewView v(f);
        f.model.moveSelection(1, false);
        v.settle();
        const ClipboardItem listed = *f.state().selectedItem();
        QVERIFY(f.store.fullTextIsLarge(listed));
        const QString body = v.pane().findChild<LazyTextView*>(QStringLiteral("textBody"))->text();
        // The text is plain ASCII, so 100,000 bytes are also 100,000 characters and the cut cannot
        // split a letter.
        QCOMPARE(body, QString::fromStdString(whole.substr(0, 100'000)));
        const TextStatistics stats = TextStatistics::compute(whole, 100'000);
        QVERIFY2(v.pane().summary().text().startsWith(QLocale().toString(stats.characters) +
                                                      QStringLiteral(" chars")),
                 qPrintable(v.pane().summary().text()));
        // The one line break stands just before "end", at the very end of the text. Two lines can
        // be counted only by something that went through the text to its last piece.
        QVERIFY(v.pane().summary().text().contains(QStringLiteral("2 lines")));

        f.store.toggleFavorite(listed); // a change of the history, not of this text
        QCoreApplication::processEvents();
        // Only the writer's turn, which writes the star: nothing is read again.
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1));
        // Taken before the writer's turn and compared after it: the store's own write must not
        // move this version.
        const std::uint64_t landed = f.store.outsideVersion();
        f.executor.drain();
        QCOMPARE(f.store.outsideVersion(), landed);
        QCOMPARE(v.pane().findChild<LazyTextView*>(QStringLiteral("textBody"))->text(), body);
    }

    // The count of a long text runs on a worker; the pane may be gone (the program quitting)
    // before it ends. The worker must not touch the pane: under the sanitizers a read of the
    // freed pane fails this test.
    void aCountOutlivingThePaneTouchesNothingOfIt() {
        SpotlightFixture f("");
        std::string older;
        std::string newer;
        // Each text has 36,000 characters. The one added last is highlighted first, so the move
        // below goes to the older one and starts a read of it.
        for (int i = 0; i < 6000; ++i) {
            older += "older ";
            newer += "newer ";
        }
        f.addTexts({older, newer});
        f.controller.viewAppeared();
        // Held by a pointer so that the view can be destroyed in the middle of the test while the
        // fixture and its executor live on.
        auto v = std::make_unique<PreviewView>(f);
        f.model.moveSelection(1, false);
        QCoreApplication::processEvents();
        f.executor.runMain();
        // The older text is read whole, then its count starts.
        f.executor.runBackground();
        f.executor.runMain();
        QCoreApplication::processEvents();
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1));

        // The count is queued but has not run yet. Destroying the pane now and then running the
        // worker gives the order that matters: the job has to work on what it carries itself, and
        // its answer has to find out that nobody is left to take it.
        v.reset();
        f.executor.runBackground();
        QCOMPARE(f.executor.runMain(), std::size_t(1)); // the answer lands and is dropped
    }

    void dismissRemovesAMissingFileEntry() {
        SpotlightFixture f("");
        f.addTexts({"keep"});
        const std::filesystem::path file = f.dir / "gone.txt";
        { std::ofstream(file) << "x"; }
        f.store.addFile(file, std::nullopt, std::nullopt);
        // Deleted after it was added, so the history has an entry whose file is gone. The entry is
        // the newest and stands at the front, where its id is taken to mark it as missing before
        // the view appears.
        std::filesystem::remove(file);
        f.services.missing.insert(f.store.items.get().front().id);
        f.controller.viewAppeared();
        PreviewView v(f);
        QCOMPARE(v.pane().shownSections(), std::vector{preview::Section::fileBox});
        QVERIFY(v.pane().missingStrip().isVisible());
        // Dismissing removes the entry from the history itself and not just the notice. The
        // comparison of the remaining text shows that the right one of the two went.
        QTest::mouseClick(&v.pane().dismissMissingButton(), Qt::LeftButton);
        v.settle();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        QCOMPARE(f.store.items.get().front().text, std::optional<std::string>("keep"));
    }
};

// Q_OBJECT is used in a .cpp, so the class's meta-object code has to be included here, below the
// class it refers to. Without it the program does not link.
TANDLE_QTEST_MAIN(SpotlightPreviewTest);
#include "SpotlightPreviewTest.moc"
