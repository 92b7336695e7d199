#include "CompactFixture.h"
#include "support/QtTestRegistry.h"
#include "support/ReadCountingVfs.h"
#include "tandle/compact/InlineCaretView.h"
#include "tandle/compact/InlineRowStyle.h"
#include "tandle/compact/InlineRowView.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/ChoiceMark.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/system/ThumbnailCache.h"
#include "tandle/system/ThumbnailViewSource.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>

using namespace tandle;
using tandle::test::CompactFixture;

namespace {

// The real view in its real panel, shown and key; keys come as the window system
// delivers them, to the panel's window, and reach the view, which holds the keyboard.
struct ShownPanel {
    CompactFixture f;
    PopoverPanel panel{InlineCaretView::panelSize, 10, *f.defaults};
    ThumbnailCache thumbnails;
    InlineCaretView* view = new InlineCaretView(f.model, f.executor, thumbnails);
    bool shownAndKey = false;

    explicit ShownPanel(const std::string& letters = "edcba") : f(letters) {
        panel.setContentView(view);
        panel.makeKeyAndOrderFront();
        shownAndKey = QTest::qWaitForWindowActive(&panel);
        settle();
        f.services.log.clear();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            f.executor.runMain();
            QCoreApplication::processEvents();
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(panel.windowHandle(), key, modifiers);
        settle();
    }
    void type(const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, panel.windowHandle(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        settle();
    }
    InlineRowView& row(int i) { return *view->rows().at(static_cast<std::size_t>(i)); }
    // The footer's hints and count as drawn: each whole inside the panel, none over another.
    bool footerFits() {
        std::vector<QRect> shown;
        for (QWidget* part : view->footer().findChildren<QWidget*>()) {
            if (!part->isVisible() || part->parentWidget() != &view->footer())
                continue;
            const QRect rect(part->mapTo(view, QPoint()), part->size());
            if (!view->rect().contains(rect) || rect.width() < part->sizeHint().width())
                return false;
            for (const QRect& other : shown)
                if (other.intersects(rect))
                    return false;
            shown.push_back(rect);
        }
        return !shown.empty();
    }
    // The footer's hints and count all on one line.
    bool footerOnOneLine() {
        int lowestTop = 0;
        int highestBottom = view->footer().height();
        for (QWidget* part : view->footer().findChildren<QWidget*>()) {
            if (!part->isVisible() || part->parentWidget() != &view->footer())
                continue;
            lowestTop = std::max(lowestTop, part->geometry().top());
            highestBottom = std::min(highestBottom, part->geometry().bottom());
        }
        return lowestTop < highestBottom;
    }
};

} // namespace

// The compact panel on screen: its layout, real key presses, the header, footer and rows.
class CompactViewTest : public QObject {
    Q_OBJECT

private slots:
    void theLayout() {
        ShownPanel p;
        InlineCaretView& v = *p.view;
        QVERIFY(p.shownAndKey);
        QCOMPARE(v.size(), InlineCaretView::panelSize);
        QVERIFY(v.hasFocus());
        QVERIFY(v.list().isVisible());
        QVERIFY(!v.emptyState().isVisible());
        QVERIFY(v.list().height() <= 160);
        QVERIFY(!v.categoryChip().isVisible());
        QVERIFY(!v.queryLabel().isVisible());
        QCOMPARE(v.rows().size(), std::size_t(5));
        QCOMPARE(v.countLabel().text(), QStringLiteral("5 clips"));
        // On one line, the hints that fit beside the count, in their order, none cut or over
        // another: the desktop's key names are wider than the glyphs.
        const QStringList hints{"↵ Copy", "Space Preview", "Ctrl+1–9 Quick Copy", "Ctrl+P Star",
                                "Ctrl+, Settings"};
        const QStringList shown = v.footerEntries();
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join(" | ")));
        QCOMPARE(shown, hints.mid(0, shown.size()));
        QVERIFY(v.countLabel().isVisible());
        QVERIFY(p.footerFits());
        QVERIFY(p.footerOnOneLine());
        QVERIFY(v.footer().geometry().bottom() <= v.height());
        QVERIFY(p.row(0).fields().isSelected);
        QVERIFY(!p.row(1).fields().isSelected);
    }

    // However wide the panel, the footer is one line: the hints its width allows, in their
    // order, then the count.
    void theFooterShowsTheHintsItsWidthAllowsInOrder_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("wide") << 800 << 5;
        QTest::newRow("the panel's") << InlineCaretView::panelSize.width() << 3;
        QTest::newRow("narrow") << 240 << 1;
    }
    void theFooterShowsTheHintsItsWidthAllowsInOrder() {
        QFETCH(int, width);
        QFETCH(int, atLeast);
        ShownPanel p;
        p.panel.resize(width, p.panel.height());
        p.settle();
        QCOMPARE(p.view->width(), width);
        const QStringList hints{"↵ Copy", "Space Preview", "Ctrl+1–9 Quick Copy", "Ctrl+P Star",
                                "Ctrl+, Settings"};
        const QStringList shown = p.view->footerEntries();
        QVERIFY2(shown.size() >= atLeast, qPrintable(shown.join(" | ")));
        QCOMPARE(shown, hints.mid(0, shown.size()));
        QVERIFY(p.view->countLabel().isVisible());
        QVERIFY(p.footerFits());
        QVERIFY(p.footerOnOneLine());
    }

    void typingArrowsAndReturnOnTheRealPanel() {
        ShownPanel p;
        p.type(QStringLiteral("note"));
        QCOMPARE(p.view->queryLabel().text(), QStringLiteral("note"));
        QVERIFY(p.view->clearButton().isVisible());
        p.key(Qt::Key_Down);
        p.key(Qt::Key_Down);
        QVERIFY(p.row(2).fields().isSelected);
        p.key(Qt::Key_Backspace);
        QCOMPARE(p.view->queryLabel().text(), QStringLiteral("not"));
        QVERIFY(p.row(0).fields().isSelected);
        p.key(Qt::Key_Down);
        p.key(Qt::Key_Return);
        QCOMPARE(p.f.logText(), QStringLiteral("select note b"));
    }

    // Keys typed one after the other with no turn between them, as a busy main thread meets
    // them: the query shows each at once, and its rows follow once after them, from one page.
    void aBurstOfTypedKeysIsDrawnAtOnceAndListedOnce() {
        ShownPanel p;
        QCOMPARE(p.view->rows().size(), std::size_t(5));
        const auto pages = p.f.store.pageQueryCount();
        for (const QChar c : QStringLiteral("note c")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(p.view, &press);
        }
        QCOMPARE(p.view->queryLabel().text(), QStringLiteral("note c"));
        QCOMPARE(p.f.store.pageQueryCount(), pages);
        QCOMPARE(p.view->rows().size(), std::size_t(5));
        p.settle();
        QCOMPARE(p.view->rows().size(), std::size_t(1));
        QCOMPARE(p.row(0).fields().item.text, std::optional<std::string>("note c"));
        QCOMPARE(p.f.store.pageQueryCount(), pages + 1);
    }

    // Tab belongs to the key map, never to focus moves.
    // A text far longer than the main thread reads, newest, holding the query at its end: a
    // search lists the short row that holds it at once, and the long one joins it when the
    // page, read on the thread apart, lands.
    void aSearchReadApartIsDrawnWhenItLands() {
        ShownPanel p;
        p.f.addTexts({std::string(3'000'000, 'x') + " note c"});
        p.f.executor.drain(); // its row is written apart
        p.settle();
        p.type(QStringLiteral("note c"));
        QCOMPARE(p.view->rows().size(), std::size_t(1));
        QCOMPARE(p.row(0).fields().item.text, std::optional<std::string>("note c"));
        p.f.executor.drain(); // the reads apart
        p.settle();
        QCOMPARE(p.view->rows().size(), std::size_t(2));
        QCOMPARE(p.row(1).fields().item.text, std::optional<std::string>("note c"));
    }

    // A search whose page cannot be read apart (the disk fails every read meanwhile) ends:
    // the empty list says so instead of searching for good.
    void aSearchThatCannotBeReadStopsSearching() {
        // Every connection the history opens reads through it, and is closed before it goes.
        test::ReadCountingVfs disk;
        ShownPanel p;
        p.f.addTexts({std::string(3'000'000, 'x') + " far tail"});
        p.f.executor.drain(); // its row is written apart
        p.settle();
        p.type(QStringLiteral("far tail"));
        QVERIFY(p.view->emptyState().isVisible());
        QCOMPARE(p.view->emptyText().text(), QStringLiteral("Searching…"));
        disk.failNextReads(1'000'000);
        p.f.executor.drain(); // every reading apart, each failing
        disk.failNextReads(0);
        p.settle();
        QVERIFY(!p.f.store.isSearchingApart());
        QVERIFY(p.view->emptyState().isVisible());
        QCOMPARE(p.view->emptyText().text(), QStringLiteral("The history could not be searched"));
    }

    void tabCyclesCategoriesAndKeepsTheKeyboard() {
        ShownPanel p;
        p.key(Qt::Key_Tab);
        QCOMPARE(p.f.state().selectedCategory, ItemCategory::favorites);
        QVERIFY(p.view->categoryChip().isVisible());
        QVERIFY(p.view->emptyState().isVisible());
        QCOMPARE(p.view->emptyText().text(), QStringLiteral("Clipboard is empty"));
        QVERIFY(p.view->hasFocus());
        p.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(p.f.state().selectedCategory, ItemCategory::all);
        QVERIFY(!p.view->categoryChip().isVisible());
    }

    void theHeaderButtons() {
        ShownPanel p;
        p.key(Qt::Key_Left);
        auto* close = p.view->categoryChip().findChild<QToolButton*>("categoryChipClose");
        QVERIFY(close);
        close->click();
        QCOMPARE(p.f.state().selectedCategory, ItemCategory::all);
        p.type(QStringLiteral("zq"));
        QCOMPARE(p.view->emptyText().text(), QStringLiteral("No matches found"));
        p.view->clearButton().click();
        p.settle();
        QCOMPARE(p.f.state().searchQuery, std::string());
        QVERIFY(p.view->list().isVisible());
    }

    void aSelectedQueryIsWhiteOnTheAccent() {
        ShownPanel p;
        p.type(QStringLiteral("no"));
        p.key(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(p.f.state().isSearchSelected);
        QVERIFY(p.view->queryLabel().styleSheet().contains("color: white"));
        QVERIFY(p.row(0).fields().isSelected);
        p.key(Qt::Key_Right);
        QVERIFY(!p.view->queryLabel().styleSheet().contains("color: white"));
    }

    void theFooterInStagingMode() {
        ShownPanel p;
        p.key(Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(p.view->countLabel().text(), QStringLiteral("5 clips"));
        QCOMPARE(p.row(0).fields().stagingPosition, std::optional<int>(1));
        p.key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(p.view->footerEntries(), QStringList({"↵ Paste All (2)", "Ctrl+S Stack (2)",
                                                       "Ctrl+L Loop (2)", "Ctrl+D Clear"}));
        QCOMPARE(p.view->countLabel().text(), QStringLiteral("2 staged"));
        QVERIFY(p.view->countLabel().isVisible());
        QVERIFY(p.footerFits());
        QVERIFY(p.footerOnOneLine());
        QVERIFY(p.view->footer().geometry().right() <= p.view->width());
        QVERIFY(p.view->clickFooter(QStringLiteral("Clear")));
        p.settle();
        QCOMPARE(p.f.state().staging.count(), 0);
        p.key(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(p.view->clickFooter(QStringLiteral("Loop")));
        QVERIFY(p.f.pasteStack.isLooping());
        QCOMPARE(p.f.pasteStack.total(), 5);
    }

    void clicksOnRows() {
        ShownPanel p;
        QTest::mouseClick(&p.row(2), Qt::LeftButton, Qt::ControlModifier);
        p.settle();
        QCOMPARE(p.f.picks(), QStringLiteral("c"));
        QTest::mouseClick(&p.row(3), Qt::LeftButton);
        p.settle();
        QCOMPARE(p.f.picks(), QStringLiteral("cd"));
        QCOMPARE(p.f.state().selectedIndex, 0);
        p.key(Qt::Key_D, Qt::ControlModifier);
        QTest::mouseClick(&p.row(1), Qt::LeftButton);
        QCOMPARE(p.f.logText(), QStringLiteral("select note b"));
    }

    void showingAgainStartsAfresh() {
        ShownPanel p;
        p.type(QStringLiteral("no"));
        p.key(Qt::Key_Down);
        p.f.model.resetForShow();
        p.settle();
        QVERIFY(!p.view->queryLabel().isVisible());
        QVERIFY(p.row(0).fields().isSelected);
    }

    void rowBadges_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("staged");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shortcut");
        QTest::newRow("first row") << 1 << 0 << "Ctrl+1" << true;
        QTest::newRow("ninth row") << 9 << 0 << "Ctrl+9" << true;
        QTest::newRow("tenth row") << 10 << 0 << "10" << false;
        QTest::newRow("staged third") << 2 << 3 << "3" << false;
    }

    // A large picture or a broken file must not hold up a showing: painting only looks the
    // thumbnail up, the decoding runs in the background, and a file that gives none is not
    // read again on the next repaints.
    void imageRowsDecodeThumbnailsOffThePaintAndOnlyOnce() {
        ShownPanel p("");
        const ClipboardItem good = p.f.addImage(std::nullopt, Qt::blue);
        const ClipboardItem broken = p.f.addImage(std::nullopt, Qt::green);
        const QString brokenFile = QString::fromStdString(p.f.store.imageURL(broken)->string());
        std::ofstream(*p.f.store.imageURL(broken), std::ios::trunc) << "not a png";
        const QString goodFile = QString::fromStdString(p.f.store.imageURL(good)->string());
        p.settle();
        QCOMPARE(p.view->rows().size(), std::size_t(2));

        p.view->grab();
        QVERIFY(p.thumbnails.cached(goodFile).isNull());
        QCOMPARE(p.f.executor.pendingBackground(), std::size_t(2));
        p.f.executor.runBackground();
        p.settle();
        QCOMPARE(p.thumbnails.cached(goodFile).size(), QSize(4, 3));
        QVERIFY(p.thumbnails.cached(brokenFile).isNull());

        for (int paint = 0; paint < 3; ++paint)
            p.view->grab();
        QCOMPARE(p.f.executor.pendingBackground(), std::size_t(0));
    }

    void rowBadges() {
        QFETCH(int, index);
        QFETCH(int, staged);
        QFETCH(QString, text);
        QFETCH(bool, shortcut);
        const inline_row::Badge b =
            inline_row::badge(index, staged ? std::optional<int>(staged) : std::nullopt);
        QCOMPARE(b.text, text);
        QCOMPARE(b.isShortcut, shortcut);
        QCOMPARE(b.isStagingNumber, staged != 0);
    }

    // The spinner of a choice under way covers the row's trailing end: a text cut to the row
    // ends before it, its "…" whole, whatever else the row shows there.
    void aTextCutToTheRowEndsBeforeTheUnderWayMark_data() {
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("favourite");
        QTest::newRow("chosen by its number") << false << false;
        QTest::newRow("a star") << false << true;
        QTest::newRow("highlighted") << true << false;
        QTest::newRow("highlighted, a star") << true << true;
    }
    void aTextCutToTheRowEndsBeforeTheUnderWayMark() {
        QFETCH(bool, highlighted);
        QFETCH(bool, favourite);
        CompactFixture f;
        ThumbnailCache cache;
        ThumbnailViewSource thumbnails(f.executor, cache, [] {});
        QRect mark;
        const auto painted = [&](const QString& text) {
            ClipboardItem item;
            item.kind = ItemKind::text;
            item.text = text.toStdString();
            item.isFavorite = favourite;
            InlineRowView::Fields fields;
            fields.item = item;
            fields.index = 4;
            fields.isSelected = highlighted;
            InlineRowView row(f.model, thumbnails, fields);
            row.resize(InlineCaretView::panelSize.width() - 24, row.height());
            mark = row.trailingFrame(ChoiceMark::squareSide);
            return row.grab().toImage();
        };
        const QImage untitled = painted(QString());
        const QImage cut = painted(QString(300, QLatin1Char('W')));
        int textEnd = -1;
        for (int x = cut.width() - 1; x >= 0 && textEnd < 0; --x)
            for (int y = 0; y < cut.height(); ++y)
                if (cut.pixel(x, y) != untitled.pixel(x, y)) {
                    textEnd = x;
                    break;
                }
        QVERIFY(textEnd >= 0);
        QVERIFY2(textEnd < mark.left(),
                 qPrintable(QStringLiteral("the text ends at %1, the mark begins at %2")
                                .arg(textEnd)
                                .arg(mark.left())));
        // Cut to the room there is, not far short of it.
        QVERIFY(textEnd > mark.left() - (favourite && highlighted ? 40 : 20));
    }

    void rowLooks() {
        const ThemePalette palette(AppTheme::tandleCream, ColorScheme::light);
        ClipboardItem plain;
        plain.kind = ItemKind::text;
        plain.text = "hello";
        ClipboardItem color = plain;
        color.text = "#FF0000";
        ClipboardItem both = plain;
        both.text = "#00FF00 https://example.com";

        QCOMPARE(inline_row::rowLook(plain, false, false, false, palette).background.alpha(), 0);
        QCOMPARE(inline_row::rowLook(plain, false, false, true, palette).background,
                 palette.cardBackground());
        const auto selected = inline_row::rowLook(color, true, true, false, palette);
        QCOMPARE(selected.background, palette.selection());
        QVERIFY(!inline_row::showsReturnGlyph(true, true));
        QVERIFY(inline_row::showsReturnGlyph(true, false));
        const auto tinted = inline_row::rowLook(color, false, false, false, palette);
        QCOMPARE(tinted.background.red(), 255);
        QVERIFY(qAbs(tinted.background.alphaF() - 0.12) < 0.01);
        QCOMPARE(inline_row::rowLook(color, false, false, true, palette).borderWidth, 1.2);
        QVERIFY(inline_row::swatchColor(both).has_value());
    }

    void rowTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        QTest::newRow("line breaks become spaces") << "  one\ntwo\n"
                                                   << "one two";
        QTest::newRow("right to left") << "שלום\nעולם"
                                       << "שלום עולם";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("long text is cut") << QString(300, 'a') << QString(200, 'a');
        QTest::newRow("an emoji at the cut stays whole")
            << QString(199, 'a') + "🙂🙂" << QString(199, 'a');
    }

    void rowTexts() {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        ClipboardItem item;
        item.kind = ItemKind::text;
        item.text = text.toStdString();
        QCOMPARE(inline_row::previewText(item), preview);
    }

    void rowLabels() {
        ClipboardItem image;
        image.kind = ItemKind::image;
        QCOMPARE(inline_row::imageLabel(image), QStringLiteral("Image"));
        image.originalPath = "/tmp/shot.png";
        QCOMPARE(inline_row::imageLabel(image), QStringLiteral("Screenshot"));
        ClipboardItem file;
        file.kind = ItemKind::file;
        QCOMPARE(inline_row::fileLabel(file), QStringLiteral("File"));
        QVERIFY(inline_row::fileSizeText(file).isEmpty());
        file.filePath = "/tmp/clip.mp4";
        QCOMPARE(inline_row::fileSymbol(file), QStringLiteral("video.fill"));
        file.filePath.reset();
        file.fileName = "clip.MOV";
        QCOMPARE(inline_row::fileLabel(file), QStringLiteral("clip.MOV"));
        file.fileName.reset();
        file.filePath.reset();
        ClipboardItem video = file;
        video.fileName = std::nullopt;
        QCOMPARE(inline_row::fileLabel(video), QStringLiteral("File"));
    }

    // The pointer rests on a row while the search changes the rows under it, after the row's
    // menu was closed with Escape: Escape empties the search and every row is listed again.
    void rowsChangingUnderThePointerAfterTheRowMenu() {
        ShownPanel p;
        p.type(QStringLiteral("note d"));
        QCOMPARE(p.view->rows().size(), std::size_t(1));
        QWindow* window = p.panel.windowHandle();
        const QPoint at = p.row(0).mapTo(&p.panel, QPoint(40, 12));
        QCursor::setPos(window->mapToGlobal(at));
        QTest::mouseMove(window, at);
        bool menuShown = false;
        // The row menu runs its own loop: Escape closes it from there.
        QTimer::singleShot(0, [&menuShown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menuShown = true;
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        QTest::mouseClick(window, Qt::RightButton, {}, at);
        QVERIFY(menuShown);
        QVERIFY(!QApplication::activePopupWidget());
        for (int i = 0; i < 2 && !p.f.model.state().searchQuery.empty(); ++i)
            p.key(Qt::Key_Escape);
        QCOMPARE(p.f.model.state().searchQuery, std::string());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(p.view->rows().size(), std::size_t(5));
        QCOMPARE(p.row(0).fields().item.id, p.f.row('a').id);
        QVERIFY(p.f.services.log.empty()); // still open: nothing chosen, nothing dismissed
    }
};

TANDLE_QTEST_MAIN(CompactViewTest);
#include "CompactViewTest.moc"
