/*
 * Checks what the panel's view shows and how it is laid out, from row states and colours to
 * heights, key hints, titles and previews. Rules that need no window are tested through the view's
 * static functions. The rest start a stack in HUDFixture, find the view inside the controller's
 * panel and measure it, click it or render it to an image. Pixel checks compare with colours
 * blended from the theme palette, within a small tolerance. Layout tests accept one or two lines
 * of hints, since text widths depend on the installed fonts.
 */
#include "HUDFixture.h"
#include "support/QtTestRegistry.h"

#include "tandle/look/ThemePalette.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

using namespace tandle;
using tandle::test::HUDFixture;
using State = PasteStackHUDView::RowState;
using States = std::vector<State>;
using Letters = std::vector<std::string>;

// Both types are used as test data columns, which QTest stores as QVariant, so they must be
// declared as metatypes.
Q_DECLARE_METATYPE(ClipboardItem)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Call it only after a stack has started: the panel is null until the first show, and this uses it
// unchecked.
PasteStackHUDView* viewOf(const HUDFixture& f) {
    return f.controller->panel()->findChild<PasteStackHUDView*>();
}

// Applies the view's static rule to every index of the running stack. It reads no pixels, so tests
// that care about the painting also sample the row colours.
States statesOf(const HUDFixture& f) {
    States states;
    for (int i = 0; i < f.controller->total(); ++i)
        states.push_back(
            PasteStackHUDView::rowState(i, f.controller->cursor(), f.controller->isLooping()));
    return states;
}

// Ordinary source-over blending on an opaque bottom colour, rounded to whole channel values. Black
// at alpha 20 over white gives 255 * (1 - 20 / 255) = 235 in each channel.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    const auto mix = [&](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

// Painting in layers rounds at each layer, while the expected colour is rounded separately, so
// each channel may be off by 2. Alpha is not compared.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// The view alone, drawn over white.
QImage rendered(PasteStackHUDView& view) {
    QImage img(view.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    // The flags leave out DrawWindowBackground, so wherever the view paints nothing the white fill
    // shows through. The blended expectations and the clear card test depend on that.
    view.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// The colour of a row's fill, away from its marker, title and outline, on a white backdrop.
QColor rowFill(PasteStackHUDView& view, int row) {
    const QImage img = rendered(view);
    const QRect r = view.rowRect(row);
    // The row's rectangle is in the coordinates of the rows widget, while the image covers the
    // view, so the point is mapped first. It lies 6 pixels in from the right edge at mid-height.
    const QPoint p = view.rowsWidget()->mapTo(&view, QPoint(r.right() - 6, r.center().y()));
    return img.pixelColor(p);
}

// Leaves all fields but the id and the kind at their defaults, so a test sets just the ones its
// case is about.
ClipboardItem item(ItemKind kind) {
    ClipboardItem i;
    i.id = Uuid::generate();
    i.kind = kind;
    return i;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is run first and fills the
// table that the slot of the same name reads row by row with QFETCH.
class PasteStackHUDViewTest : public QObject {
    Q_OBJECT
private slots:
    // With the cursor at 1, row 0 lies behind it and is done, row 1 is current and row 2 is still
    // to come. Each state has its own fill.
    void queueOfThreeMarksDoneCurrentAndNumberedRows() {
        HUDFixture f;
        f.start("ABC", false);
        f.controller->select(1);
        PasteStackHUDView* view = viewOf(f);
        QVERIFY(view);
        QCOMPARE(statesOf(f), States({State::done, State::current, State::other}));
        QCOMPARE(PasteStackHUDView::positionText(f.controller->position(), f.controller->total()),
                 QString("2 of 3"));
        QVERIFY(!f.controller->isLooping());

        const ThemePalette cream(AppTheme::tandleCream, ColorScheme::light);
        // The row fills lie on the card, which is itself blended over the white backdrop. The
        // expected colours are therefore built in the same order, the card first and then the
        // row's tint.
        const QColor card = over(cream.background(), Qt::white);
        QVERIFY(near(rowFill(*view, 0), over(QColor(0, 0, 0, 20), card)));
        QColor accent = cream.accent();
        accent.setAlphaF(0.18f);
        QVERIFY(near(rowFill(*view, 1), over(accent, card)));
        // Compared without blending, since a row in the other state is expected to hide the card
        // beneath it.
        QVERIFY(near(rowFill(*view, 2), cream.cardBackground()));
    }

    // In a loop the rows before the cursor come round again, so row 0 is drawn like any other
    // waiting row and not as done.
    void loopingStackHasNoDoneRows() {
        HUDFixture f;
        f.start("ABC", true);
        f.controller->select(1);
        QCOMPARE(statesOf(f), States({State::other, State::current, State::other}));
        const ThemePalette cream(AppTheme::tandleCream, ColorScheme::light);
        QVERIFY(near(rowFill(*viewOf(f), 0), cream.cardBackground()));
    }

    void clickOnADoneRowWritesItAndMakesItCurrent() {
        HUDFixture f;
        f.start("ABC", false);
        f.controller->select(2);
        PasteStackHUDView* view = viewOf(f);
        // Selecting C has already written it, so the list is cleared to leave only what the clicks
        // write.
        f.written.clear();
        // The click is sent to the rows widget, because rowRect uses that widget's coordinates.
        QTest::mouseClick(view->rowsWidget(), Qt::LeftButton, {}, view->rowRect(0).center());
        QCOMPARE(f.written, Letters({"A"}));
        // Going back to A makes B and C waiting rows again: the states depend on the cursor alone,
        // not on what was written before.
        QCOMPARE(statesOf(f), States({State::current, State::other, State::other}));
        QTest::mouseClick(view->rowsWidget(), Qt::LeftButton, {}, view->rowRect(0).center());
        QCOMPARE(f.written, Letters({"A", "A"})); // the current row writes its item again
    }

    // The button has the same effect as cancelling: the stack is emptied, the panel is hidden, the
    // listener stops and no sound plays.
    void closeButtonEndsTheStackWithoutASound() {
        HUDFixture f;
        f.start("ABC", false);
        auto* close = qobject_cast<QAbstractButton*>(viewOf(f)->closeButton());
        QVERIFY(close);
        QCOMPARE(close->toolTip(), QString("Exit Stack (Shift+Esc)"));
        close->click();
        QCOMPARE(f.stack.total(), 0);
        QVERIFY(!f.controller->isVisible());
        QVERIFY(!f.controller->panel()->isVisible());
        QVERIFY(!f.listening());
        QCOMPARE(f.pops, 0);
    }

    // The order matters as well as the text, because hintRow keeps hints from the front and treats
    // the last two as the exit pair. The flag marks texts drawn as key caps; words and the dot
    // between pairs are plain.
    void keyHintsReadInTheLinuxForm() {
        std::vector<std::pair<QString, bool>> hints;
        for (const auto& h : PasteStackHUDView::keyHints())
            hints.emplace_back(h.text, h.isKeyCap);
        const std::vector<std::pair<QString, bool>> expected{
            {"Ctrl+V", true},  {"Paste & Advance", false}, {"·", false},   {"Shift+↑↓", true},
            {"Select", false}, {"Shift+Esc", true},        {"Exit", false}};
        QCOMPARE(hints, expected);
    }

    // "n of m" keeps its width as the numbers change, in a font whose digits differ in width.
    void positionDigitsHaveEqualWidths() {
        QFont font;
        bool proportional = false;
        // Looks for a font in which "1" and "8" differ in width and leaves it in the variable for
        // the checks below. With a font of equal digits the test would pass without proving
        // anything, so it is skipped then.
        for (const QString& family : QFontDatabase::families()) {
            font = QFont(family);
            font.setPixelSize(12);
            const QFontMetrics m(font);
            if (m.horizontalAdvance(QChar(u'1')) != m.horizontalAdvance(QChar(u'8'))) {
                proportional = true;
                break;
            }
        }
        if (!proportional)
            QSKIP("no installed font has digits of different widths");
        // "1 of 11" and "8 of 88" have the same number of digits, so only the digit widths can
        // make them differ. Plain measuring must tell them apart and tabularWidth must not.
        const QString narrow = PasteStackHUDView::positionText(1, 11);
        const QString wide = PasteStackHUDView::positionText(8, 88);
        QVERIFY(QFontMetrics(font).horizontalAdvance(narrow) !=
                QFontMetrics(font).horizontalAdvance(wide));
        QCOMPARE(PasteStackHUDView::tabularWidth(narrow, font),
                 PasteStackHUDView::tabularWidth(wide, font));
        // The fixed width must also be wide enough for the real text, or the wide digits would be
        // cut.
        QVERIFY(PasteStackHUDView::tabularWidth(wide, font) >=
                QFontMetrics(font).horizontalAdvance(wide));
    }

    // The heights follow 44 per row plus 10, up to 340: five rows give 230, seven give 318, and
    // eight would give 362 but stop at 340. An empty list gets the height of one row.
    void listHeightAndScrollIndicatorsFollowTheCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("indicators");
        QTest::newRow("none") << 0 << 54 << false;
        QTest::newRow("one") << 1 << 54 << false;
        QTest::newRow("five") << 5 << 230 << false;
        QTest::newRow("six") << 6 << 274 << true;
        QTest::newRow("seven") << 7 << 318 << true;
        QTest::newRow("eight") << 8 << 340 << true;
        QTest::newRow("forty") << 40 << 340 << true;
    }
    void listHeightAndScrollIndicatorsFollowTheCount() {
        QFETCH(int, count);
        QFETCH(int, height);
        QFETCH(bool, indicators);
        QCOMPARE(PasteStackHUDView::listHeight(count), height);
        QCOMPARE(PasteStackHUDView::showsScrollIndicators(count), indicators);
        // An empty stack is not shown, so there would be no view to measure below.
        if (count == 0)
            return;
        HUDFixture f;
        // The same letter repeated gives as many items with ids of their own, all sharing one file
        // on disk. This reaches forty rows without needing forty letters.
        f.start(std::string(static_cast<std::size_t>(count), 'x'), false);
        QScrollArea* list = viewOf(f)->list();
        // Within the tallest card, 360, the list takes what the header and the hints leave and
        // scrolls the rest: 262 beside one line of hints, 236 beside two.
        const int room = 360 - 2 * 14 - 26 - 2 * 10 - PasteStackHUDView::cardHintsHeight();
        QVERIFY(room == 262 || room == 236);
        // Six rows ask for 274 but get 262 or 236, whereas the 230 of five rows fits either way.
        QCOMPARE(list->height(), std::min(height, room));
        QCOMPARE(PasteStackHUDView::shownListHeight(count), std::min(height, room));
        // The policy goes by the count, not by the measured room. Five rows fit even beside two
        // lines of hints, so turning the bar off up to there hides no row.
        QCOMPARE(list->verticalScrollBarPolicy(),
                 indicators ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }

    // The panel is as tall as its card: margins of 14 around the header, the list and the hints
    // (one line, or two when the exit pair takes its own), 10 between them, the list as high as
    // the stack asks up to the tallest card.
    void panelIsAsTallAsItsCard_data() {
        // One and five rows fit whole beside either height of hints. Seven and forty exceed the
        // room, so the list is cut and the panel has the full 360.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("listHeight"); // 0: what the tallest card leaves it
        QTest::newRow("one") << 1 << 54;
        QTest::newRow("five") << 5 << 230;
        QTest::newRow("seven") << 7 << 0;
        QTest::newRow("forty") << 40 << 0;
    }
    void panelIsAsTallAsItsCard() {
        QFETCH(int, count);
        QFETCH(int, listHeight);
        const int hints = PasteStackHUDView::cardHintsHeight();
        QVERIFY(hints == 24 || hints == 50);
        if (listHeight == 0)
            listHeight = 360 - 2 * 14 - 26 - 2 * 10 - hints;
        // One row with one line of hints gives 28 + 26 + 54 + 20 + 24 = 152. Five rows with two
        // lines give 354, still below the limit.
        const int height = std::min(360, 2 * 14 + 26 + listHeight + 2 * 10 + hints);
        HUDFixture f;
        f.start(std::string(static_cast<std::size_t>(count), 'x'), false);
        QWidget* panel = f.controller->panel();
        QCOMPARE(panel->size(), QSize(320, height));
        PasteStackHUDView* view = viewOf(f);
        QCOMPARE(view->geometry(), panel->rect());
        const QRect list = view->list()->geometry();
        QCOMPARE(list.height(), listHeight);
        // The close button's parent is the header, so this checks the card's top margin.
        QCOMPARE(view->closeButton()->parentWidget()->geometry().top(), 14);
        QCOMPARE(list.top(), 14 + PasteStackHUDView::headerHeight + 10);
        // The hints, with their extra margin of 2, end 14 above the card's bottom.
        QCOMPARE(list.bottom() + 1 + 10 + hints + 14, height);
    }

    // The hints fit the card's width with no word cut, and the exit pair always shows, at the
    // right edge: on the first line when everything fits there, else on a second line of its
    // own, the others on the first as far as they fit, in their order, each key with its word.
    void theExitHintAlwaysShowsAndNoWordIsCut_data() {
        // Only the width of 600 is required to hold all hints on one line. For the other two the
        // fonts decide, and the checks below take either layout.
        QTest::addColumn<int>("width");
        QTest::newRow("the card's") << PasteStackHUDView::hintsWidth;
        QTest::newRow("wide") << 600;
        QTest::newRow("narrow") << 160;
    }
    void theExitHintAlwaysShowsAndNoWordIsCut() {
        QFETCH(int, width);
        const PasteStackHUDView::HintRow row = PasteStackHUDView::hintRow(width);
        const auto& all = PasteStackHUDView::keyHints();
        const std::size_t n = row.hints.size();
        // Checked first because n is unsigned: with fewer than two hints, n - 2 would wrap round
        // to a huge index.
        QVERIFY(n >= 2);
        QStringList texts;
        for (const auto& hint : row.hints)
            texts << hint.text;
        // The exit pair, last and pushed right.
        QCOMPARE(row.pushedRight, n - 2);
        QCOMPARE(row.hints[n - 2].text, all[all.size() - 2].text);
        QCOMPARE(row.hints[n - 1].text, QStringLiteral("Exit"));
        // The others: the first ones, in their order, ending on a word.
        for (std::size_t i = 0; i < n - 2; ++i)
            QCOMPARE(row.hints[i].text, all[i].text);
        // The last of the remaining hints must be a word. A key cap there would have lost its
        // word, and a dot would separate nothing.
        if (n > 2)
            QVERIFY2(!row.hints[n - 3].isKeyCap && row.hints[n - 3].text != QStringLiteral("·"),
                     qPrintable(texts.join(' ')));
        // Measures the hints from one index up to but not including another: each text in its own
        // font, padding on both sides of a key cap, and spacing between neighbours. The max keeps
        // an empty range at 0 instead of taking one spacing away.
        const auto lineWidth = [&](std::size_t from, std::size_t to) {
            int total = row.spacing * std::max(0, int(to - from) - 1);
            for (std::size_t i = from; i < to; ++i)
                total += QFontMetrics(PasteStackHUDView::hintFont(row.hints[i]))
                             .horizontalAdvance(row.hints[i].text) +
                         (row.hints[i].isKeyCap ? 2 * row.capPadding : 0);
            return total;
        };
        // With the exit pair below, each line has to fit by itself and hints may have been left
        // out of the first. On a single line nothing may be missing, since the pair moves down as
        // soon as the hints do not all fit.
        if (row.exitBelow) {
            QVERIFY2(lineWidth(0, n - 2) <= width, qPrintable(texts.join(' ')));
            QVERIFY2(lineWidth(n - 2, n) <= width, qPrintable(texts.join(' ')));
            QCOMPARE(PasteStackHUDView::hintsHeightOf(row), 50);
        } else {
            QVERIFY2(lineWidth(0, n) <= width, qPrintable(texts.join(' ')));
            QCOMPARE(n, all.size());
            QCOMPARE(PasteStackHUDView::hintsHeightOf(row), 24);
        }
        if (width == 600) {
            QCOMPARE(n, all.size());
            QVERIFY(!row.exitBelow);
        }
        // These are the macOS modifier symbols, which the hints must spell out as words such as
        // Ctrl and Shift.
        for (const QChar glyph : {u'⌘', u'⌃', u'⌥', u'⇧'})
            QVERIFY(!texts.join(' ').contains(glyph));
    }

    void movingTheCursorOutOfViewScrollsItsRowToTheCentre() {
        HUDFixture f;
        f.start("ABCDEFGHIJKLMNOPQRST", false);
        PasteStackHUDView* view = viewOf(f);
        QScrollBar* bar = view->list()->verticalScrollBar();
        QCOMPARE(bar->value(), 0); // nothing scrolls when first shown
        // Row 9 of 20 lies far enough from both ends that the scroll range does not keep it from
        // reaching the centre.
        f.controller->select(9);
        QVariantAnimation* animation = view->scrollAnimation();
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QCOMPARE(animation->duration(), 200);
        // Jumps to the end of the animation, which sets the final scroll value at once without
        // waiting 200 milliseconds.
        animation->setCurrentTime(animation->duration());
        // The row's rectangle is in content coordinates, so the scroll value is taken off to get
        // its place in the viewport. One pixel of difference is allowed because halving whole
        // numbers rounds.
        const int rowCentre = view->rowRect(9).center().y() - bar->value();
        QVERIFY(std::abs(rowCentre - view->list()->viewport()->height() / 2) <= 1);
    }

    // The fallback titles differ by kind. Missing text becomes "Empty text" while text of blanks
    // is trimmed to nothing. An image treats an empty name or size as missing, but a file keeps an
    // empty name as it is.
    void rowTitles_data() {
        QTest::addColumn<ClipboardItem>("item");
        QTest::addColumn<QString>("title");
        const auto text = [](std::optional<std::string> t) {
            ClipboardItem i = item(ItemKind::text);
            i.text = std::move(t);
            return i;
        };
        const auto image = [](std::optional<std::string> name, std::optional<std::string> size) {
            ClipboardItem i = item(ItemKind::image);
            i.fileName = std::move(name);
            i.imagePixelSize = std::move(size);
            return i;
        };
        const auto file = [](std::optional<std::string> name) {
            ClipboardItem i = item(ItemKind::file);
            i.fileName = std::move(name);
            // The path is set so that the row without a name shows that the title falls back to
            // "File" and is not taken from the path.
            i.filePath = "/tmp/x";
            return i;
        };
        QTest::newRow("text padded by blanks") << text("\n  \tHello world \n\n") << "Hello world";
        QTest::newRow("text without text") << text(std::nullopt) << "Empty text";
        QTest::newRow("text of blanks only") << text(" \n\t ") << "";
        QTest::newRow("non-Latin") << text(" Привет, 世界 ") << QString::fromUtf8("Привет, 世界");
        QTest::newRow("right-to-left")
            << text("\u05e9\u05dc\u05d5\u05dd\n") << QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd");
        QTest::newRow("emoji") << text(" 🌱 plant ") << QString::fromUtf8("🌱 plant");
        QTest::newRow("image with a name") << image("shot.png", "640×480") << "shot.png";
        QTest::newRow("image with a size only")
            << image(std::nullopt, "640×480") << QString::fromUtf8("Image (640×480)");
        QTest::newRow("image with empty name and size") << image("", "") << "Image";
        QTest::newRow("image with neither") << image(std::nullopt, std::nullopt) << "Image";
        QTest::newRow("file with a name") << file("report.pdf") << "report.pdf";
        QTest::newRow("file with an empty name") << file("") << "";
        QTest::newRow("file without a name") << file(std::nullopt) << "File";
    }
    void rowTitles() {
        QFETCH(ClipboardItem, item);
        QFETCH(QString, title);
        QCOMPARE(PasteStackHUDView::rowTitle(item), title);
    }

    // Each row checks two separate answers: the file a thumbnail would be made from, if there is
    // one, and the symbol. The symbol is given even where a file exists, as none of them depends
    // on the thumbnail.
    void previews_data() {
        QTest::addColumn<ClipboardItem>("item");
        QTest::addColumn<std::optional<QString>>("imagePath");
        QTest::addColumn<QString>("thumbnail"); // empty: the symbol is drawn
        QTest::addColumn<QString>("symbol");
        const auto text = [](std::string t) {
            ClipboardItem i = item(ItemKind::text);
            i.text = std::move(t);
            return i;
        };
        ClipboardItem image = item(ItemKind::image);
        image.originalPath = "/home/u/Screenshot.png";
        ClipboardItem file = item(ItemKind::file);
        file.filePath = "/home/u/report.pdf";
        ClipboardItem bareImage = item(ItemKind::image);
        const std::optional<QString> none;
        // This image has an original path too, so the row shows that the stored file is preferred.
        // The next row takes the stored file away and gets the original.
        QTest::newRow("stored image")
            << image << std::optional<QString>("/data/images/1.png") << "file:///data/images/1.png"
            << "photo";
        QTest::newRow("image by its original") << image << none << "file:///home/u/Screenshot.png"
                                               << "photo";
        QTest::newRow("image without any file") << bareImage << none << ""
                                                << "photo";
        QTest::newRow("file") << file << none << "file:///home/u/report.pdf"
                              << "doc";
        // Text that is an absolute path gets that file's thumbnail, yet its symbol stays that of
        // text and not that of a file.
        QTest::newRow("text holding a path") << text("/etc/hosts") << none << "file:///etc/hosts"
                                             << "doc.text";
        QTest::newRow("text holding a file address")
            << text("file:///tmp/a%20b.txt") << none << "file:///tmp/a%20b.txt"
            << "doc.text";
        QTest::newRow("web link") << text("https://example.org") << none << ""
                                  << "link";
        QTest::newRow("plain web link") << text("http://example.org") << none << ""
                                        << "link";
        // The scheme is matched by case, so an upper-case address counts as plain text.
        QTest::newRow("upper-case scheme") << text("HTTPS://example.org") << none << ""
                                           << "doc.text";
        QTest::newRow("hex colour") << text("#436850") << none << ""
                                    << "paintpalette";
        QTest::newRow("rgb colour") << text("rgb(1,2,3)") << none << ""
                                    << "paintpalette";
        QTest::newRow("other text") << text("hello") << none << ""
                                    << "doc.text";
        QTest::newRow("empty text") << text("") << none << ""
                                    << "doc.text";
    }
    void previews() {
        QFETCH(ClipboardItem, item);
        QFETCH(std::optional<QString>, imagePath);
        QFETCH(QString, thumbnail);
        QFETCH(QString, symbol);
        const auto url = PasteStackHUDView::thumbnailURL(item, imagePath);
        // No address becomes a null QString, which Qt compares equal to the empty text in the
        // table. Full encoding keeps "%20" from being turned into a space.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), thumbnail);
        QCOMPARE(PasteStackHUDView::iconName(item), symbol);
    }

    void rowPreviewShowsTheThumbnailOfTheItemsFile() {
        HUDFixture f;
        std::vector<std::pair<QUrl, int>> requested;
        // Keeps the fixture's lookup of the item's file and replaces just the thumbnail maker, so
        // the address recorded below comes through the store.
        PasteStackHUDView::Services services = f.storeThumbnails();
        services.thumbnail = [&](const QUrl& url, int height) {
            requested.emplace_back(url, height);
            QPixmap red(44, 44);
            red.fill(Qt::red);
            return red;
        };
        // The view services are handed over when the controller is built, so it has to be replaced
        // before the stack starts.
        f.makeController(services);
        f.start("AB", false);
        PasteStackHUDView* view = viewOf(f);
        const QImage img = rendered(*view);
        // Checked before front() is called, which is undefined for an empty vector.
        QVERIFY(!requested.empty());
        QCOMPARE(requested.front().first,
                 QUrl::fromLocalFile(QString::fromStdString(f.fileFor('A').string())));
        QCOMPARE(requested.front().second, 22);
        // The preview sits after the 8-point inset, the 18-point marker and 8 points of space.
        const QRect row = view->rowRect(0);
        // The sum is 45, with 11 being half of the requested height of 22, so the sample falls in
        // the middle of a square preview.
        const QPoint centre =
            view->rowsWidget()->mapTo(view, QPoint(8 + 18 + 8 + 11, row.center().y()));
        QCOMPARE(img.pixelColor(centre), QColor(Qt::red));
    }

    // The sample at x = 3 lies inside the card's margin of 14, clear of rows and hints, so it
    // shows the card's background alone.
    void classicThemeLeavesTheCardClear() {
        HUDFixture f;
        f.defaults->set(QStringLiteral("appTheme"), QStringLiteral("systemClassic"));
        f.start("ABC", false);
        PasteStackHUDView* view = viewOf(f);
        QCOMPARE(rendered(*view).pixelColor(3, view->height() / 2), QColor(Qt::white));
        // The theme changes while the panel is open and the same view is rendered again, so the
        // view has to pick up the new setting without being rebuilt.
        f.defaults->set(QStringLiteral("appTheme"), QStringLiteral("tandleCream"));
        const ThemePalette cream(AppTheme::tandleCream, ColorScheme::light);
        QVERIFY(near(rendered(*view).pixelColor(3, view->height() / 2),
                     over(cream.background(), Qt::white)));
    }
};

TANDLE_QTEST_MAIN(PasteStackHUDViewTest);
#include "PasteStackHUDViewTest.moc"
