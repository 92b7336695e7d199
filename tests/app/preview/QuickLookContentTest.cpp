/*
 * Checks what the preview shows for each kind of item and state, first as data and then as
 * widgets. quickLookPieces() turns the view model into a set of optional pieces, which signature()
 * flattens into one line, so a whole state can be compared with one string. Later tests open the
 * real window and check that its widgets follow the model, and that long names and long texts are
 * laid out properly. The small label functions for types, sizes, links and sources are tested on
 * their own. Expected numbers rely on the US English locale that initTestCase() sets.
 */
#include "tandle/preview/QuickLookContent.h"
#include "app/preview/PreviewFixture.h"
#include "core/text/SmartDetector.h"
#include "support/QtTestRegistry.h"
#include "tandle/links/WebMetadataCardView.h"
#include "tandle/look/BusySpinner.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/popover/RowPresentation.h"
#include "tandle/presentation/CountText.h"
#include "tandle/presentation/LazyTextView.h"
#include "tandle/preview/QuickLookContentView.h"
#include "tandle/preview/QuickLookFooter.h"
#include "tandle/preview/QuickLookTextView.h"
#include "tandle/preview/QuickLookWindowView.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace tandle;
using tandle::test::PreviewFixture;

namespace {

using Content = QuickLookPieces::Content;

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a content kind is added.
QString contentName(Content content) {
    switch (content) {
    case Content::none:
        return "none";
    case Content::text:
        return "text";
    case Content::pureLink:
        return "pureLink";
    case Content::imageLoading:
        return "imageLoading";
    case Content::imageUnavailable:
        return "imageUnavailable";
    case Content::image:
        return "image";
    case Content::file:
        return "file";
    case Content::edit:
        return "edit";
    }
    // Reached only by a value outside the enumerators; the empty name then makes the comparison
    // fail visibly.
    return {};
}

// The pieces as one line: the content, then every piece shown, in a fixed order.
QString signature(const QuickLookPieces& p) {
    QStringList parts{contentName(p.content)};
    if (p.link)
        parts << "card:" + QString::fromStdString(p.link->domain);
    if (p.notice)
        parts << "notice";
    if (p.modeControl)
        parts << "mode";
    if (p.typePill)
        parts << "type:" + *p.typePill;
    if (p.unsavedMark)
        parts << "unsaved";
    if (p.annotateButton)
        parts << "annotate";
    if (p.copyButton)
        parts << "copy";
    if (p.statistics)
        parts << "stats";
    if (p.colour)
        parts << "colour:" + QString::fromStdString(p.colour->hexString);
    if (p.linkPill)
        parts << "pill:" + QString::fromStdString(p.linkPill->domain);
    if (p.fullTextToggle)
        parts << "toggle:" + *p.fullTextToggle;
    if (p.editButtons)
        parts << "save";
    if (p.pixelSizePill)
        parts << "pixels:" + *p.pixelSizePill;
    if (p.fileSizePill)
        parts << "size:" + *p.fileSizePill;
    if (p.openInPreview)
        parts << "openImage";
    if (p.openInFinder)
        parts << "reveal";
    return parts.join(' ');
}

// The item lives in memory and is not put in the fixture's store. The rows that edit take theirs
// from the fixture's text() instead.
ClipboardItem textItem(const std::string& text) {
    ClipboardItem item;
    item.kind = ItemKind::text;
    item.text = text;
    return item;
}

// The setup brings a new fixture into the state under test. The name does more than label a
// failure: two image rows are recognised by it later, and their expected text is empty here
// because it depends on a file's size.
struct Row {
    const char* name;
    std::function<void(PreviewFixture&)> setup;
    QString expected;
};

// Loads straight into the view model, without opening the window through the preview.
void show(PreviewFixture& f, const ClipboardItem& item,
          const std::optional<std::filesystem::path>& image = std::nullopt) {
    f.model.loadItem(item, image, {});
}

// The text rows show which pieces depend on the content. A link inside a sentence gives both card
// and pill, while a bare address becomes the content itself and keeps just the pill, even with
// spaces or a newline around it. Colours are written in upper case, so "#ff8800" is expected as
// #FF8800. An empty text still counts as text.
std::vector<Row> pieceRows() {
    return {
        {"no item", [](PreviewFixture&) {}, "none"},
        {"plain text", [](PreviewFixture& f) { show(f, textItem("Hello there")); },
         "text mode copy stats"},
        {"empty text", [](PreviewFixture& f) { show(f, textItem("")); }, "text mode copy stats"},
        {"right-to-left text", [](PreviewFixture& f) { show(f, textItem("שלום עולם مرحبا")); },
         "text mode copy stats"},
        {"emoji and CJK", [](PreviewFixture& f) { show(f, textItem("🍣 寿司 👍🏽")); },
         "text mode copy stats"},
        {"link inside a sentence",
         [](PreviewFixture& f) { show(f, textItem("Read https://example.org/a today")); },
         "text card:example.org mode copy stats pill:example.org"},
        {"bare address with spaces and a newline",
         [](PreviewFixture& f) { show(f, textItem("  example.com/path\n")); },
         "pureLink mode copy stats pill:example.com"},
        {"a link alone", [](PreviewFixture& f) { show(f, textItem("https://kde.org/")); },
         "pureLink mode copy stats pill:kde.org"},
        {"colour code", [](PreviewFixture& f) { show(f, textItem("#ff8800")); },
         "text mode copy stats colour:#FF8800"},
        {"long text", [](PreviewFixture& f) { show(f, textItem(std::string(250'000, 'a'))); },
         "text notice mode copy stats toggle:Show full text"},
        {"long text shown whole",
         [](PreviewFixture& f) {
             // The text has to be loaded first, since the toggle acts on the item being shown. The
             // notice stays when the whole text is shown; the toggle's wording is what changes.
             show(f, textItem(std::string(250'000, 'a')));
             f.model.toggleShowAllText();
         },
         "text notice mode copy stats toggle:Truncate preview"},
        {"editing, unchanged",
         [](PreviewFixture& f) {
             // While editing, the link in the text gives neither card nor pill and the copy button
             // goes, but the colour is still picked up.
             show(f, f.text("draft #00ff00 https://example.org"));
             f.model.beginEditing({}, false);
         },
         "edit mode stats colour:#00FF00 save"},
        {"editing, changed",
         [](PreviewFixture& f) {
             show(f, f.text("draft"));
             f.model.beginEditing({}, false);
             // Set after editing has begun, so the buffer differs from the stored "draft". The
             // colour comes from the buffer: "draft" holds none.
             f.model.editText.set("#123456");
         },
         "edit mode unsaved stats colour:#123456 save"},
        {"image",
         [](PreviewFixture& f) {
             show(f, PreviewFixture::imageItem(), f.pngFile("shot.png", 40, 30));
         },
         ""},
        {"unreadable image",
         [](PreviewFixture& f) {
             // A file that cannot be decoded has no pixel size and nothing to annotate, yet its
             // byte size is known and it can still be opened elsewhere.
             show(f, PreviewFixture::imageItem(), f.brokenImageFile("broken.png"));
         },
         "imageUnavailable type:PNG Image copy size:13 bytes openImage"},
        {"image with a stored pixel size",
         [](PreviewFixture& f) {
             // Name and picture disagree on purpose: the type comes from the original path, HEIC,
             // and not from small.png, and the stored 4032×3024 wins over the decoded 10×10.
             ClipboardItem item = PreviewFixture::imageItem("/photos/IMG_1.heic");
             item.imagePixelSize = "4032×3024";
             show(f, item, f.pngFile("small.png", 10, 10));
         },
         ""},
        {"file with size and path",
         [](PreviewFixture& f) {
             ClipboardItem item = PreviewFixture::fileItem("/home/ana/Report.pdf");
             item.fileSize = 2'400'000;
             show(f, item);
         },
         "file type:PDF File copy size:2.4 MB reveal"},
        {"file without name, path or size",
         [](PreviewFixture& f) {
             // With no name there is no extension to put in the type, with no size no size pill,
             // and with no path nothing to reveal.
             ClipboardItem item;
             item.kind = ItemKind::file;
             show(f, item);
         },
         "file type:File copy"},
        {"video file",
         [](PreviewFixture& f) { show(f, PreviewFixture::fileItem("/clips/Trip.MOV")); },
         "file type:Video copy reveal"},
    };
}

} // namespace

class QuickLookContentTest : public QObject {
    Q_OBJECT

private slots:
    // Every window writes a size one way, in decimal units.
    void byteCounts_data() {
        // Sizes step by 1000, not 1024, so 52'428'800 bytes read 52.4 MB and not 50. Kilobytes are
        // whole, 12'345 giving 12 kB, while larger units keep one decimal unless it is zero. The
        // unit is chosen after rounding: 999'600 bytes would be 1000 kB and so become 1 MB.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0 bytes";
        QTest::newRow("one") << qint64(1) << "1 byte";
        QTest::newRow("under a kilobyte") << qint64(999) << "999 bytes";
        QTest::newRow("a kilobyte") << qint64(1000) << "1 kB";
        QTest::newRow("whole kilobytes") << qint64(12'345) << "12 kB";
        QTest::newRow("rounds up to a megabyte") << qint64(999'600) << "1 MB";
        QTest::newRow("a tenth of a megabyte") << qint64(1'234'567) << "1.2 MB";
        QTest::newRow("50 MiB") << qint64(52'428'800) << "52.4 MB";
        QTest::newRow("whole gigabytes") << qint64(2'000'000'000) << "2 GB";
    }
    void byteCounts() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The locale is passed in, so these rows do not depend on the default one.
        QCOMPARE(byteCountText(bytes, QLocale(QLocale::English, QLocale::UnitedStates)), text);
    }

    // An empty file reads the same in its row and in its preview.
    void anEmptyFileReadsTheSameInItsRowAndItsPreview() {
        PreviewFixture f;
        ClipboardItem item;
        item.kind = ItemKind::file;
        item.fileName = "empty.txt";
        item.filePath = "/tmp/empty.txt";
        // Zero is a known size, unlike a size that is not set, so the pill must be there and read
        // "0 bytes".
        item.fileSize = 0;
        show(f, item);
        const QuickLookPieces pieces = quickLookPieces(f.model);
        QVERIFY(pieces.fileSizePill);
        QCOMPARE(*pieces.fileSizePill, fileInfoLine(item).size.value_or(QString()));
        QCOMPARE(*pieces.fileSizePill, byteCountText(0));
    }

    // QtTest runs this before the first test wherever it is declared. Digit grouping and decimal
    // points in the expected strings depend on it, because widgets format with the default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void eachKindAndStateShowsItsPieces() {
        for (const Row& row : pieceRows()) {
            // One fixture for each row, so neither editing state nor an expanded long text carries
            // over.
            PreviewFixture f;
            row.setup(f);
            const QString actual = signature(quickLookPieces(f.model));
            QString expected = row.expected;
            // The encoded PNG's length can vary with the encoder, so the expected size is read
            // from the file the setup has just written, and not fixed in the table.
            if (QString(row.name) == "image")
                expected = "image type:PNG Image annotate copy pixels:40×30 size:" +
                           byteCountText(std::filesystem::file_size(f.dir / "shot.png")) +
                           " openImage";
            if (QString(row.name) == "image with a stored pixel size")
                expected = "image type:HEIC Image annotate copy pixels:4032×3024 size:" +
                           byteCountText(std::filesystem::file_size(f.dir / "small.png")) +
                           " openImage";
            QVERIFY2(actual == expected, qPrintable(QString(row.name) + ": " + actual));
        }
    }

    void theWindowShowsWhatThePiecesSay() {
        PreviewFixture f;
        f.preview.showPreview(f.text("See https://example.org/docs for more"), std::nullopt,
                              nullptr, {});
        // The same view serves both previews below and is still there after closing, so one lookup
        // is enough.
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QVERIFY(view);
        QVERIFY(!view->showsEmptyState());
        QVERIFY(view->content()->rowCard()->isVisible());
        QVERIFY(!view->content()->notice()->isVisible());
        QVERIFY(view->previewSegment()->isVisible());
        // A plain text needs no type label; the mode control takes its part in the header, and for
        // the image below it is the other way round.
        QVERIFY(!view->typePill()->isVisible());
        QVERIFY(view->copyButton()->isVisible());
        QCOMPARE(view->footer()->linkPill()->text(), QStringLiteral("example.org"));
        QCOMPARE(view->footer()->linesPill()->text(), QStringLiteral("1 line"));
        QVERIFY(!view->footer()->saveButton()->isVisible());

        f.preview.showPreview(PreviewFixture::imageItem(), f.brokenImageFile("gone.png"), nullptr,
                              {});
        QCOMPARE(view->content()->shownContent(), Content::imageUnavailable);
        // findChildren() also returns hidden labels, such as those of other content kinds, so the
        // search has to ask for visibility as well as wording.
        const QList<QLabel*> waiting = view->content()->findChildren<QLabel*>();
        const bool saysUnavailable = std::any_of(waiting.begin(), waiting.end(), [](QLabel* label) {
            return label->isVisible() && label->text() == "Image unavailable";
        });
        QVERIFY(saysUnavailable);
        QVERIFY(!view->content()->imageSpinner()->isVisible()); // nothing is loading any more
        QVERIFY(view->typePill()->isVisible());
        QCOMPARE(view->typePill()->text(), QStringLiteral("PNG Image"));
        QVERIFY(!view->previewSegment()->isVisible());
        QVERIFY(!view->annotateButton()->isVisible());

        f.preview.closePreview();
        // Closing does not destroy the view; it falls back to its empty state, ready for the next
        // item.
        QVERIFY(view->showsEmptyState());
    }

    // A name and a path much longer than the card is wide, without spaces to break at: the name
    // wraps whole within the card, the path to two lines ending in "…". Then the same at the
    // window's smallest size.
    void aLongFileNameAndPathStayWithinTheCard_data() {
        QTest::addColumn<QString>("name");
        // 17 characters and 103 more make a name of 120 with no space to break at. The second row
        // does the same with letters and an emoji that take several bytes in UTF-8, where cutting
        // by bytes would show.
        const QString ascii = QStringLiteral("Quarterly_report_") + QString(103, QChar('x'));
        QTest::newRow("Latin") << ascii;
        QTest::newRow("Cyrillic and emoji")
            << QStringLiteral("Отчёт_за_квартал_📊_") + QString(100, QChar(0x0436));
    }
    void aLongFileNameAndPathStayWithinTheCard() {
        QFETCH(QString, name);
        const QString path = QStringLiteral("/home/ana/Documents/Finance/2026/Quarterly/Drafts/") +
                             name + QStringLiteral(".pdf");
        PreviewFixture f;
        ClipboardItem item = PreviewFixture::fileItem(path.toStdString());
        f.preview.showPreview(item, std::nullopt, nullptr, {});
        QuickLookPanel* window = f.preview.window();
        // The labels break their text to the width they really have, so the window must be on
        // screen before anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* view = window->findChild<QuickLookWindowView*>();
        auto* title = view->content()->findChild<QLabel*>(QStringLiteral("fileTitle"));
        auto* place = view->content()->findChild<QLabel*>(QStringLiteral("filePath"));
        QVERIFY(title && place);
        const QString fullName = QString::fromStdString(*item.fileName);
        // Each line shown fits in the label, and the label in the card.
        const auto fits = [&view](QLabel* label) {
            // Measured with the label's own font, line by line, because the breaks are real
            // newlines in its text. The half pixel allows for fractional text widths against
            // whole-pixel labels.
            const QFontMetricsF metrics(label->font());
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            for (const QString& line : lines)
                if (metrics.horizontalAdvance(line) > label->contentsRect().width() + 0.5)
                    return false;
            // The label may be nested, so its rectangle is mapped into the content widget before
            // asking whether it lies inside.
            const QRect inCard(label->mapTo(view->content(), QPoint(0, 0)), label->size());
            return !lines.isEmpty() && view->content()->rect().contains(inCard);
        };
        for (const QSize size : {QuickLookPanel::initialSize, QuickLookPanel::minimumContentSize}) {
            window->resize(size);
            f.settle();
            QVERIFY2(fits(title), qPrintable(title->text()));
            QVERIFY2(fits(place), qPrintable(place->text()));
            // Breaks inside the name add a newline and no other character, so taking the newlines
            // out has to give back the name itself.
            const QString shownName = title->text().remove(QLatin1Char('\n'));
            // At the smaller size the name may be cut. chopped(1) drops the "…", and what remains
            // must be a true beginning of the name.
            QVERIFY2(shownName == fullName || (shownName.endsWith(QStringLiteral("…")) &&
                                               fullName.startsWith(shownName.chopped(1))),
                     qPrintable(shownName));
            const QStringList pathLines = place->text().split(QLatin1Char('\n'));
            QCOMPARE(pathLines.size(), 2);
            // The first path line is an unaltered beginning of the path; the cut is made at the
            // end of the second.
            QVERIFY(path.startsWith(pathLines[0]));
            QVERIFY2(pathLines[1].endsWith(QStringLiteral("…")), qPrintable(pathLines[1]));
        }
        // At the first size the whole name shows.
        window->resize(QuickLookPanel::initialSize);
        // Growing again after the smallest size shows that the cut name was not kept: the text is
        // worked out anew from the full name.
        f.settle();
        QCOMPARE(title->text().remove(QLatin1Char('\n')), fullName);
    }

    void theLongTextNoticeCountsInTheUsersLocale() {
        PreviewFixture f;
        // Loading into the model is enough for the window's widgets to follow; showPreview() is
        // not called here.
        show(f, textItem(std::string(250'000, 'b')));
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QCOMPARE(view->content()->notice()->text(),
                 QStringLiteral("Large snippet: previewing first 100,000 of 250,000 characters"));
        // The widget really holds the first 100,000 characters, so the notice describes the text
        // itself and not just a label beside it.
        QCOMPARE(view->content()->textView()->text().size(), 100'000);
        // The click goes through the footer's real button, which covers its link to the model as
        // well as the new wording.
        view->footer()->fullTextToggle()->click();
        QCOMPARE(view->content()->notice()->text(),
                 QStringLiteral("Showing all 250,000 characters"));
        QCOMPARE(view->content()->textView()->text().size(), 250'000);
        QCOMPARE(view->footer()->fullTextToggle()->text(), QStringLiteral("Truncate preview"));
    }

    // A long text in the shipped preview wraps inside the viewport beside its scroll bar, is
    // as tall as its lines, and lays out only the lines in view.
    void aLongTextWrapsBesideTheScrollBarAndIsLaidOutAsShown() {
        PreviewFixture f;
        std::string log;
        // Numbered lines make the text differ from line to line. It is plain ASCII, so size()
        // counts characters as well as bytes, and 150'000 of them is above the preview's limit of
        // 100'000.
        for (int n = 0; log.size() < 150'000; ++n)
            log += "INFO request " + std::to_string(n) + " served path=/api/v1/items status=200\n";
        f.preview.showPreview(textItem(log), std::nullopt, nullptr, {});
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QuickLookTextView& text = *view->content()->textView();
        QVERIFY(QTest::qWaitForWindowExposed(f.preview.window()));
        // Lets pending layout and resize events run, so that the scroll bar and the widths below
        // are settled.
        QCoreApplication::processEvents();
        QVERIFY(text.verticalScrollBar()->isVisible());
        // The viewport excludes the scroll bar, so equal widths mean that no text runs beneath it.
        QCOMPARE(text.lines().width(), text.viewport()->width());
        QCOMPARE(text.lines().height(), text.lines().contentHeight());
        // The shown text is 100,000 characters long; fewer than a tenth of them may have been laid
        // out for the first view.
        QVERIFY2(text.lines().laidOutCharacters() < 10'000,
                 qPrintable(QString::number(text.lines().laidOutCharacters())));
    }

    // Prose in the shipped preview wraps between words: no line starts inside a word.
    void proseWrapsBetweenWords() {
        PreviewFixture f;
        std::string prose;
        while (prose.size() < 4'000)
            prose += "Lorem ipsum dolor sit amet, consectetur adipiscing elit; the quick brown fox "
                     "jumps over the lazy dog. ";
        f.preview.showPreview(textItem(prose), std::nullopt, nullptr, {});
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QuickLookTextView& text = *view->content()->textView();
        QVERIFY(QTest::qWaitForWindowExposed(f.preview.window()));
        QCoreApplication::processEvents();
        LazyTextView& lines = text.lines();
        lines.grab(); // lays every line out
        const QString shown = lines.text();
        // One fixed distance between lines, wrapped or not, is what lets the loop below step from
        // line to line.
        const qreal pitch = lines.linePitch();
        int starts = 0;
        // Samples one point near the left edge of each wrapped line. Starting one and a half
        // pitches down leaves out the first line, which begins the text and has no character
        // before it to test.
        for (qreal y = pitch * 1.5 + 10; y < lines.contentHeight() - 10; y += pitch) {
            const int start = lines.positionAt(QPoint(12, int(y)));
            // Position 0 has nothing before it, and a position at the end has no character of its
            // own, so neither can tell whether a word was split.
            if (start <= 0 || start >= shown.size())
                continue;
            ++starts;
            // The character before a line's first one must be white space; a letter there would
            // mean that the word began on the line above.
            QVERIFY2(shown.at(start - 1).isSpace(),
                     qPrintable(shown.mid(start - 8, 8) + u'|' + shown.mid(start, 8)));
        }
        // Without this the test would pass when the loop found no lines at all.
        QVERIFY(starts > 20);
    }

    void theTextIsShownAsPlainTextNeverMarkup() {
        PreviewFixture f;
        const std::string markup = "<b>bold</b> &amp; <img src=x>";
        f.preview.showPreview(f.text(markup), std::nullopt, nullptr, {});
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QCOMPARE(view->content()->textView()->text(), QString::fromStdString(markup));
        ClipboardItem named = f.text("x");
        // The title is a QLabel, which by default guesses whether its text is rich text and would
        // render these tags in italics. Hence the check of the format as well as of the text.
        named.sourceAppName = "<i>Evil</i>";
        f.model.loadItem(named, std::nullopt, {});
        QCOMPARE(view->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(view->titleLabel()->text(), QStringLiteral("<i>Evil</i>"));
    }

    void typeLabels_data() {
        // The kind travels as an int, so ItemKind needs no registration as a column type; the test
        // casts it back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << int(ItemKind::text) << ""
                              << "Text";
        QTest::newRow("png image") << int(ItemKind::image) << "/a/shot.png"
                                   << "PNG Image";
        QTest::newRow("heic image") << int(ItemKind::image) << "/a/IMG.heic"
                                    << "HEIC Image";
        QTest::newRow("image without a path") << int(ItemKind::image) << ""
                                              << "Image";
        QTest::newRow("image without extension") << int(ItemKind::image) << "/a/raw"
                                                 << "Image";
        QTest::newRow("pdf file") << int(ItemKind::file) << "Report.pdf"
                                  << "PDF File";
        QTest::newRow("non-Latin name") << int(ItemKind::file) << "отчёт.docx"
                                        << "DOCX File";
        // Video is recognised whatever the case of the extension, and takes the place of the "MOV
        // File" that the general rule would give.
        QTest::newRow("video") << int(ItemKind::file) << "Trip.MOV"
                               << "Video";
        QTest::newRow("file without a name") << int(ItemKind::file) << ""
                                             << "File";
        QTest::newRow("file without extension") << int(ItemKind::file) << "Makefile"
                                                << "File";
    }
    void typeLabels() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        ClipboardItem item;
        item.kind = ItemKind(kind);
        // An empty name leaves the field unset, which is the case the rows without a name or path
        // are about. Images take their type from the original path, files from the file name.
        if (!name.isEmpty()) {
            if (item.kind == ItemKind::image)
                item.originalPath = name.toStdString();
            else
                item.fileName = name.toStdString();
        }
        QCOMPARE(quickLookTypeLabel(item, std::nullopt), expected);
    }

    void pureLinks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pure");
        QTest::newRow("link alone") << "https://example.org/a" << true;
        QTest::newRow("without scheme, padded") << "  example.org/a \n" << true;
        QTest::newRow("http link") << "http://example.org" << true;
        QTest::newRow("inside a sentence") << "see https://example.org/a" << false;
        QTest::newRow("no link") << "just words" << false;
        QTest::newRow("empty") << "" << false;
        // 20 characters and 2100 more make 2120, beyond the 2048 limit, so a text that is nothing
        // but an address is still not treated as a pure link.
        QTest::newRow("over 2048 characters")
            << "https://example.org/" + QString(2100, 'a') << false;
    }
    void pureLinks() {
        QFETCH(QString, text);
        QFETCH(bool, pure);
        const std::string body = text.toStdString();
        QCOMPARE(isPureURL(SmartDetector::detectURL(body), body), pure);
    }

    void sourceNamesAndPixelSizes() {
        QCOMPARE(quickLookSourceAppName(std::nullopt), QStringLiteral("Unknown"));
        ClipboardItem item = textItem("x");
        QCOMPARE(quickLookSourceAppName(item), QStringLiteral("Unknown"));
        item.sourceAppName = "Écrivain";
        QCOMPARE(quickLookSourceAppName(item), QStringLiteral("Écrivain"));
        ClipboardItem image = PreviewFixture::imageItem();
        // A null image and no stored size leave nothing to say, so the result is empty and not
        // "0×0".
        QCOMPARE(quickLookPixelSizeText(image, QImage()), std::nullopt);
        QCOMPARE(quickLookPixelSizeText(image, QImage(1920, 1080, QImage::Format_RGB32)),
                 std::optional(QStringLiteral("1920×1080")));
        // An empty stored size counts as none, and the decoded image's size is used instead.
        image.imagePixelSize = "";
        QCOMPARE(quickLookPixelSizeText(image, QImage(8, 6, QImage::Format_RGB32)),
                 std::optional(QStringLiteral("8×6")));
        // No path and a path to a file that does not exist both give an empty result, so no size
        // pill claims "0 bytes".
        QCOMPARE(quickLookFileSizeText(image, std::nullopt), std::nullopt);
        QCOMPARE(quickLookFileSizeText(image, std::filesystem::path("/no/such/file.png")),
                 std::nullopt);
    }

    void theHeaderNamesTheSourceAndMarksFavourites() {
        PreviewFixture f;
        ClipboardItem shot = f.text("screenshot note");
        // This bundle identifier gives the item the camera symbol, while the title depends on the
        // source name alone: with that reset, it reads "Unknown".
        shot.sourceBundleID = "com.apple.screencapture";
        shot.isFavorite = true;
        shot.sourceAppName.reset();
        f.preview.showPreview(shot, std::nullopt, nullptr, {});
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QCOMPARE(view->titleLabel()->text(), QStringLiteral("Unknown"));
        const auto labels = view->findChildren<QLabel*>();
        const bool camera = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            // The symbol's name is kept as a property on the label, so the icon can be identified
            // without comparing pixels.
            return label->property("symbol").toString() == "camera.viewfinder";
        });
        QVERIFY(camera);
        QVERIFY(view->favoriteStar()->isVisible());
        shot.isFavorite = false;
        // Loading the changed item again is what updates the header; altering the local copy does
        // nothing by itself.
        f.model.loadItem(shot, std::nullopt, {});
        QVERIFY(!view->favoriteStar()->isVisible());
    }
};

// These tests show real widgets and wait for windows to be exposed, so they need an application
// with a GUI.
TANDLE_QTEST_MAIN(QuickLookContentTest);

#include "QuickLookContentTest.moc"
