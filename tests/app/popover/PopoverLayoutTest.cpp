/*
 * Checks the popover's main view, from its plain layout functions up to real widgets on the
 * offscreen screen. Column order, bar title and background are compared directly as function
 * results. The widget tests change the model or store, or click a widget, and then let queued work
 * run before they look at the widgets; some set up a single row by hand instead. Results are read
 * from the model's state, from the widgets, and from logs kept by fake services and a fake
 * screenshot intake. A change the model cannot notice, such as a flag in a fake, is followed by an
 * empty model update that makes the layout look again.
 */
#include "tandle/popover/PopoverLayout.h"
#include "app/rows/RowFixture.h"
#include "core/store/HistoryStore.h"
#include "support/FakeWorkspace.h"
#include "support/QtTestRegistry.h"
#include "tandle/look/MenuBarPicture.h"
#include "tandle/popover/HistoryRow.h"
#include "tandle/popover/HistoryRowHeader.h"
#include "tandle/popover/PopoverHeader.h"
#include "tandle/popover/PopoverHistoryList.h"
#include "tandle/popover/TransformPopover.h"
#include "tandle/system/AppIconCache.h"
#include "tandle/system/DragSourceView.h"
#include "tandle/system/TextDragSource.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace tandle;
using namespace tandle::test;

namespace {

// Turns a column into one line that a test can compare. The three dividers share one sign, so just
// their position tells them apart. A piece missing from the map makes at() throw, so a new piece
// needs a name here.
QString pieceNames(const std::vector<PopoverPiece>& pieces) {
    static const std::map<PopoverPiece, QString> names{
        {PopoverPiece::dragStrip, "strip"},
        {PopoverPiece::header, "header"},
        {PopoverPiece::headerDivider, "—"},
        {PopoverPiece::categoryBar, "categories"},
        {PopoverPiece::tagBar, "tags"},
        {PopoverPiece::categoryDivider, "—"},
        {PopoverPiece::noteComposer, "note"},
        {PopoverPiece::screenshotBanner, "banner"},
        {PopoverPiece::historyEmptyMessage, "empty history"},
        {PopoverPiece::emptyState, "no matches"},
        {PopoverPiece::historyList, "list"},
        {PopoverPiece::cancelBanner, "cancel"},
        {PopoverPiece::stackBar, "stack bar"},
        {PopoverPiece::toolbarDivider, "—"},
        {PopoverPiece::toolbar, "toolbar"}};
    QStringList out;
    for (PopoverPiece piece : pieces)
        out << names.at(piece);
    return out.join(' ');
}

// The popover's body on the offscreen screen, over a real store.
struct LayoutFixture : RowFixture {
    // The layout asks for this through a lambda that reads the member at call time, so a test may
    // change it after the layout is built.
    bool access = true;
    // Keeps the intake's calls in the order they were made, because grantRestartsTheIntake checks
    // the order as well as the calls.
    std::vector<std::string> intakeLog;
    bool watcherReady = false;
    // What the fake folder dialog answers: true for a chosen folder, false for a cancelled choice.
    bool grantAnswer = true;
    // Must stay the last member. Members are initialised in the order of their declaration, and
    // the services passed here capture this fixture and read the members above. It is also
    // destroyed first, while those members still exist.
    PopoverLayout layout{layoutServices()};

    // Shows the layout and runs the queued work once, so a test starts with the rows already
    // built.
    LayoutFixture() {
        layout.show();
        settle();
    }

    // Builds an intake whose steps do no real work but write a word to the log, and pairs it with
    // the fixture's own clock and settings. The lambdas hold a pointer to this fixture, so it must
    // outlive the layout.
    PopoverLayoutServices layoutServices() {
        ScreenshotIntake intake;
        intake.chooseFolder = [this] {
            intakeLog.push_back("choose");
            return grantAnswer;
        };
        intake.isWatcherReady = [this] { return watcherReady; };
        // Stores the flag and logs the change, so a test can see both the final value and the
        // moment it was set.
        intake.setWatcherReady = [this](bool ready) {
            watcherReady = ready;
            intakeLog.push_back(ready ? "ready" : "not ready");
        };
        intake.startFolderWatch = [this] { intakeLog.push_back("watch"); };
        intake.scanFolder = [this](bool initial) {
            intakeLog.push_back(initial ? "scan initial" : "scan");
        };
        intake.ingestNewQueryResults = [this] { intakeLog.push_back("ingest"); };
        return {env, *defaults, intake, [this] { return access; }, [this] { return clock.now(); },
                {}};
    }

    // Work run by the executor may post Qt events, and handling those may queue more work. The two
    // queues are therefore emptied in turn, three times over.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            executor.runMain();
            QCoreApplication::processEvents();
        }
    }
    HistoryRow* rowWidget(char c) { return layout.historyList()->row(row(c).id); }
    // Finds the widget lying directly on the row's preview, which is where a real click on the
    // row's content lands. Deeper children are left out of the search.
    QWidget* dragOverlay(char c) {
        return rowWidget(c)->preview()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // A null point means the widget's centre. QPoint(0, 0) counts as null too, so the exact top
    // left corner cannot be clicked through this helper. The queued work runs before it returns,
    // so the caller sees the result of the click.
    void click(QWidget* widget, Qt::KeyboardModifiers mods = {}, QPoint at = {}) {
        QTest::mouseClick(widget, Qt::LeftButton, mods, at.isNull() ? widget->rect().center() : at);
        settle();
    }
    // isVisible is true just when the parents are shown as well, which is why the constructor
    // shows the layout.
    bool visible(PopoverPiece piece) { return layout.piece(piece)->isVisible(); }
};

} // namespace

class PopoverLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void columnShowsThePiecesOfTheState_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("pieces");
        // The start that these columns share. The divider after the categories is not part of it,
        // because the tag bar may come in between.
        const QString top = "strip header — categories ";
        QTest::newRow("empty history") << "historyEmpty" << top + "— empty history — toolbar";
        QTest::newRow("nothing matches") << "filteredEmpty" << top + "— no matches — toolbar";
        QTest::newRow("rows") << "" << top + "— list — toolbar";
        // The tag bar sits above the category divider, so it belongs to the categories and not to
        // the list.
        QTest::newRow("tags category") << "tags" << top + "tags — list — toolbar";
        QTest::newRow("composer over banner")
            << "note noAccess" << top + "— note banner list — toolbar";
        // A single pick is not enough for the stack bar; the next case shows it with two.
        QTest::newRow("one pick, no stack bar") << "pick1" << top + "— list — toolbar";
        // The cancel banner comes from the running stack and the stack bar from the two picks, so
        // both can stand under the list at once.
        QTest::newRow("stack running and two picks")
            << "stack pick2" << top + "— list cancel stack bar — toolbar";
    }
    void columnShowsThePiecesOfTheState() {
        QFETCH(QString, setup);
        QFETCH(QString, pieces);
        PopoverState state;
        // The setup is searched for words, so they can be combined: "note noAccess" opens the
        // composer and also takes the folder access away.
        if (setup.contains("tags"))
            state.selectedCategory = ItemCategory::tags;
        if (setup.contains("note"))
            state.noteDraft = std::string();
        if (setup.contains("stack"))
            state.stackActive = true;
        const int picks = setup.contains("pick2") ? 2 : setup.contains("pick1") ? 1 : 0;
        // Random ids will do, because the column depends on the number of picks and not on which
        // rows they are.
        for (int i = 0; i < picks; ++i)
            state.staging.togglePick(Uuid::generate());
        // Both "historyEmpty" and "filteredEmpty" contain "Empty", so an empty history also counts
        // as an empty filtered list. The first table case thereby proves that the history message
        // wins over "no matches" when both apply.
        const ColumnInputs inputs{state, setup.contains("historyEmpty"),
                                  setup.contains("Empty") || setup.contains("filteredEmpty"),
                                  !setup.contains("noAccess")};
        QCOMPARE(pieceNames(popoverColumn(inputs)), pieces);
    }

    void stackBarTitleCountsPicksAndNamesTheMode() {
        QCOMPARE(stackBarTitle(2, false), QStringLiteral("Paste Stack (2)"));
        QCOMPARE(stackBarTitle(3, true), QStringLiteral("Loop Stack (3)"));
    }

    void backgroundFollowsThemeAndScheme() {
        // Alpha 0 leaves the background fully see-through for this theme.
        QCOMPARE(popoverBackground("systemClassic", ColorScheme::dark).alpha(), 0);
        const QColor dark = popoverBackground("tandleCream", ColorScheme::dark);
        // rgb() puts a full alpha value in the top byte. The mask removes it, so just red, green
        // and blue are compared; the real alpha is checked on its own.
        QCOMPARE(dark.rgb() & 0xFFFFFF, 0x1C1E1Bu);
        // QColor stores alpha as an integer, so it is rounded to whole percent before comparing
        // instead of being matched as an exact fraction.
        QCOMPARE(qRound(dark.alphaF() * 100), 94);
        // A theme name that is not known still gets a colour: the light cream one in a light
        // scheme.
        const QColor light = popoverBackground("anything else", ColorScheme::light);
        QCOMPARE(light.rgb() & 0xFFFFFF, 0xFBF9F5u);
        QCOMPARE(qRound(light.alphaF() * 100), 96);
    }

    void emptyHistoryShowsItsMessageAndBuildsNoRow() {
        LayoutFixture f;
        f.store.clearAll();
        f.settle();
        QVERIFY(f.visible(PopoverPiece::historyEmptyMessage));
        QVERIFY(!f.visible(PopoverPiece::historyList));
        auto* label = qobject_cast<QLabel*>(f.layout.piece(PopoverPiece::historyEmptyMessage));
        QCOMPARE(label->text(), QStringLiteral("Copied text and screenshots will appear here."));
        // Plain text keeps QLabel from guessing at markup in the message.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // The popover keeps its size even when there is no row to fill it.
        QCOMPARE(f.layout.size(), QSize(350, 420));
    }

    void rowsAreNumberedInShownOrder() {
        LayoutFixture f;
        const auto rows = f.layout.historyList()->builtRows();
        QCOMPARE(int(rows.size()), 5);
        // Numbers count from 1 in list order, and the shortcut hint uses the same number: row 1
        // shows Ctrl+1.
        QCOMPARE(rows.front()->number(), 1);
        QCOMPARE(rows.front()->item().text, std::optional<std::string>("note a"));
        QCOMPARE(rows.back()->number(), 5);
        QCOMPARE(rows.front()->presentation().shortcutHint, QStringLiteral("Ctrl+1"));
    }

    void listBuildsRowsOnlyAsItScrollsTowardsThem() {
        LayoutFixture f;
        std::vector<std::string> texts;
        for (int i = 0; i < 80; ++i)
            texts.push_back("row " + std::to_string(i));
        f.addTexts(texts);
        f.settle();
        PopoverHistoryList* list = f.layout.historyList();
        // The fixture's five rows and the 80 new ones are all counted, though few of them have a
        // widget yet.
        QCOMPARE(list->shownCount(), 85);
        // How many rows fit depends on the row height and the fonts, so the test sets a loose
        // bound of 30 instead of an exact number.
        const int builtAtFirst = int(list->builtRows().size());
        QVERIFY2(builtAtFirst < 30, qPrintable(QString::number(builtAtFirst)));

        std::vector<int> cameIntoView;
        // Set after the first rows were built, so it reports just the rows that the scroll brings
        // into view.
        list->onRowCameIntoView = [&](int index) { cameIntoView.push_back(index); };
        const Uuid last = f.row('e').id; // the oldest row, at the end
        // Jumping to the end builds the rows in between as well: 85 widgets exist afterwards, and
        // the last index reported is 84, counted from 0.
        list->scrollToRow(last);
        QCOMPARE(int(list->builtRows().size()), 85);
        QVERIFY(!cameIntoView.empty());
        QCOMPARE(cameIntoView.back(), 84);
        // Row geometry is measured in the scrolled content, so the visible area is a rectangle
        // that starts at the scroll bar's value and has the viewport's size.
        QVERIFY(list->row(last)->geometry().intersects(QRect(0, list->verticalScrollBar()->value(),
                                                             list->viewport()->width(),
                                                             list->viewport()->height())));
    }

    void sourceIconComesFromTheCacheElseTheRowFallsBack() {
        FakeWorkspace workspace;
        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        // Just this one bundle id has an icon. The lookups below with another id, or with none,
        // therefore give a null image.
        workspace.installedIcons.insert("org.example.editor", icon);
        AppIconCache icons(workspace);
        ClipboardItem item;
        item.sourceBundleID = "org.example.editor";
        QVERIFY(!sourceAppIcon(item, icons).isNull());
        item.sourceBundleID = "com.apple.screencapture";
        QVERIFY(sourceAppIcon(item, icons).isNull());
        // The fallback is chosen from the item's source: a screen capture gets a camera symbol
        // when no icon is found.
        QCOMPARE(sourceAppFallbackSymbol(item), QStringLiteral("camera.viewfinder"));
        item.sourceBundleID.reset();
        QVERIFY(sourceAppIcon(item, icons).isNull());
    }

    void dragSourceFollowsTheKindAndIsAbsentWithoutAnImageFile() {
        RowFixture f;
        ClipboardItem image;
        image.id = Uuid::generate();
        image.kind = ItemKind::image; // no stored image file name
        HistoryRow row(f.env);
        const PopoverState state;
        // Bundles the arguments of presentRow, so the image and the text are presented under the
        // same conditions.
        auto present = [&](const ClipboardItem& item) {
            return presentRow({item, 1, state, true, {}, false, f.clock.now()});
        };
        const ThemePalette palette(AppTheme::tandleCream, ColorScheme::light);
        row.setRow(image, 1, present(image), palette);
        // Without a file name there is nothing to hand to a drag, so no drag source is made. The
        // click below must then reach the row by another way.
        QVERIFY(!row.preview()->findChild<DragSourceView*>());
        QVERIFY(row.presentation().showsActionLine); // "Annotate…" still shows
        // A click on its content still pastes it.
        row.resize(330, 80);
        QTest::mouseClick(row.preview(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(f.logText(), QStringLiteral("copy ? toast; hide reactivate"));

        const ClipboardItem text = f.row('a');
        // The same widget is reused for a text item, so setRow has to add the drag source that the
        // image left out.
        row.setRow(text, 1, present(text), palette);
        QVERIFY(row.preview()->findChild<DragSourceView*>());
    }

    void plainClickPastesAndModifierClicksPick() {
        LayoutFixture f;
        // The click lands on the drag overlay, not on the row itself, so this also shows that the
        // overlay passes a plain click on.
        f.click(f.dragOverlay('c'));
        QCOMPARE(f.logText(), QStringLiteral("copy note c toast; hide reactivate"));
        f.services.log.clear();

        // On a row that is not in picking mode the modifier starts picking with this row, at
        // position 1, instead of pasting it.
        f.click(f.dragOverlay('d'), Qt::ControlModifier);
        QVERIFY(f.model.state().isSelecting);
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("d"));
        QCOMPARE(f.rowWidget('d')->presentation().pickPosition, std::optional<int>(1));
        // In picking mode a plain click toggles; Command changes nothing there.
        f.click(f.dragOverlay('b'));
        // The picks go from d to d, b with the plain click, and this second click on d takes it
        // out again, which leaves b.
        f.click(f.dragOverlay('d'), Qt::ControlModifier);
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("b"));
        // The log was cleared after the first paste, so an empty log shows that none of the
        // picking clicks copied anything.
        QVERIFY(f.services.log.empty());
    }

    void shiftClickRangesFromTheHighlightedRow() {
        LayoutFixture f;
        f.highlight('d');
        f.settle();
        f.click(f.dragOverlay('b'), Qt::ShiftModifier);
        QVERIFY(f.model.state().isSelecting);
        // The range runs from the highlighted row towards the clicked one. The picks are therefore
        // d, c, b, the reverse of the list order.
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("dcb"));
    }

    void headerClicksStarOrDoNothingInTheTrailingGroup() {
        LayoutFixture f;
        HistoryRowHeader* header = f.rowWidget('a')->header();
        // Outside picking mode the leading part of the header is the star.
        f.click(header, {}, header->leadingRect().center());
        QVERIFY(f.store.item(f.row('a').id)->isFavorite);
        f.click(header, {}, header->trailingRect().center());
        // Neither click reached the row, which would have pasted it and logged a copy.
        QVERIFY(f.services.log.empty());
        // The rest of the header belongs to the row.
        f.click(header, Qt::ControlModifier, QPoint(header->width() / 2, 9));
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("a"));
    }

    void checkboxIgnoresCommandButHonoursShift() {
        LayoutFixture f;
        // One pick switches the list to picking mode, where the leading part of the header acts as
        // the checkbox.
        f.pick("e");
        f.settle();
        HistoryRowHeader* header = f.rowWidget('c')->header();
        // Control makes no difference on the checkbox: the first click adds c and the second
        // removes it, just as plain clicks would.
        f.click(header, Qt::ControlModifier, header->leadingRect().center());
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("ec"));
        f.click(header, Qt::ControlModifier, header->leadingRect().center());
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("e"));
        // Looked up again after the updates, so the test does not depend on the row having kept
        // its header widget.
        header = f.rowWidget('c')->header();
        f.click(header, Qt::ShiftModifier, header->leadingRect().center());
        // The range starts at the remaining pick e and runs up to c, which brings in d on the way.
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("edc"));
    }

    void lateLeaveOfOneRowKeepsTheNextRowsHover() {
        RowFixture f;
        f.rowActions.setHoveredRow(f.row('a').id, true);
        f.rowActions.setHoveredRow(f.row('b').id, true);
        // The leave event of a arrives after the enter event of b. It may clear the hover just if
        // a is still the hovered row; otherwise b would lose its hover while the pointer is on it.
        f.rowActions.setHoveredRow(f.row('a').id, false);
        QCOMPARE(f.model.state().hoveredID, std::optional<Uuid>(f.row('b').id));
    }

    void hidingOrDeactivatingThePanelClearsTheHover() {
        QWidget panel; // outlives the fixture's layout placed in it
        LayoutFixture f;
        f.layout.setParent(&panel);
        panel.show();
        f.settle();
        f.rowActions.setHoveredRow(f.row('c').id, true);
        f.rowActions.setHoveredMoreButton(f.row('c').id, true);
        QEvent deactivate(QEvent::WindowDeactivate);
        // The event goes to the panel, not to the layout, so the layout has to follow the window
        // it was placed in. sendEvent delivers at once, and the hover must be gone by the next
        // line.
        QCoreApplication::sendEvent(&panel, &deactivate);
        QVERIFY(!f.model.state().hoveredID);
        QVERIFY(!f.model.state().hoveredMoreButtonID);

        // After a hide and reshow a key command acts on the first row, not the stale hover.
        f.rowActions.setHoveredRow(f.row('c').id, true);
        panel.hide();
        panel.show();
        f.settle();
        // With the hover cleared and no highlight, the target falls back to the first row. Had the
        // hover survived the hide, this would be c.
        QCOMPARE(f.model.targetItem()->id, f.row('a').id);
    }

    void showMoreExpandsTheRowIntoItsTextView() {
        LayoutFixture f;
        // 90 letters without a space and then a short word: 95 characters, more than the collapsed
        // row shows, so it gets the toggle.
        const ClipboardItem item = f.addText(std::string(90, 'x') + " tail", "org.x", "X");
        f.settle();
        HistoryRow* row = f.layout.historyList()->row(item.id);
        QVERIFY(row->presentation().needsExpandToggle);
        f.rowActions.toggleExpanded(item.id);
        f.settle();
        QVERIFY(row->presentation().expanded);
        // The expanded text is shown in a scroll area. The row pointer stays in use across both
        // toggles, so the widget has to be updated in place.
        QVERIFY(row->findChild<QAbstractScrollArea*>());
        f.rowActions.toggleExpanded(item.id);
        f.settle();
        QVERIFY(!row->presentation().expanded);
    }

    void aTextRowDragsItsWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("longer than the collapsed preview") << QString(300, u'x');
        QTest::newRow("500, the most a record holds") << QString(500, u'y');
        // Longer than the 500 characters a record holds, so the drag cannot rely on the record's
        // text alone and has to fetch the full one.
        QTest::newRow("stored cut") << QString(1200, u'z');
        // Ten characters repeated 30 times give 300 characters but 540 bytes in UTF-8, so counting
        // bytes and counting characters give different lengths.
        QTest::newRow("Hebrew") << QStringLiteral("שלום עולם ").repeated(30);
        // The three code points take six UTF-16 units, and 140 repeats make 840. A cut at a fixed
        // number of units could split a surrogate pair or part the thumb from its skin tone.
        QTest::newRow("emoji") << QStringLiteral("🙂👍🏽").repeated(140);
        QTest::newRow("short lines") << QStringLiteral("one\ntwo\n").repeated(40);
    }
    void aTextRowDragsItsWholeText() {
        QFETCH(QString, text);
        RowFixture f;
        // The item comes from the store and is not put together by hand, so a text too long for
        // the record has its full version where the drag will look for it.
        const ClipboardItem item =
            f.addText(text.toStdString(), std::string("org.example"), std::string("Example"));
        HistoryRow row(f.env);
        const PopoverState state;
        const ThemePalette palette(AppTheme::tandleCream, ColorScheme::light);
        row.setRow(item, 1, presentRow({item, 1, state, true, {}, false, f.clock.now()}), palette);
        auto* drag = row.preview()->findChild<TextDragSource*>();
        QVERIFY(drag);
        // Builds the payload a real drag would carry without starting one, so the test needs no
        // mouse and no drop target.
        const auto payload = drag->makeDrag();
        QVERIFY(payload);
        QCOMPARE(payload->mimeData->text(), text);
    }

    // A collapsed text row shows the text's own lines, at most two: a copied C file or JSON is
    // not glued into one line, whatever its line ends.
    void aCollapsedTextRowKeepsItsLineBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << QStringLiteral("int add(int a, int b) {") << 1;
        QTest::newRow("C file, LF") << QStringLiteral("#include <stdio.h>\nint add(int a) {") << 2;
        // CR LF has to count as one break. Read as two, it would put an empty line after the first
        // one and push the function out of the two lines shown.
        QTest::newRow("C file, CR LF")
            << QStringLiteral("#include <stdio.h>\r\n\r\nint add(int a, int b) {\r\n") << 2;
        // A lone CR ends a line as well, so this text takes two lines and not one.
        QTest::newRow("old Mac CR") << QStringLiteral("first\rsecond") << 2;
        // Six lines in the source, but the row stops at two.
        QTest::newRow("JSON, cut to two")
            << QStringLiteral("{\n  \"name\" : \"tandle\",\n  \"b\" : [\n\ttrue\n  ]\n}") << 2;
    }
    void aCollapsedTextRowKeepsItsLineBreaks() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        RowFixture f;
        const ClipboardItem item =
            f.addText(text.toStdString(), std::string("org.example"), std::string("Example"));
        HistoryRow row(f.env);
        const PopoverState state;
        const ThemePalette palette(AppTheme::tandleCream, ColorScheme::light);
        row.setRow(item, 1, presentRow({item, 1, state, true, {}, false, f.clock.now()}), palette);
        QWidget* preview = row.preview();
        QVERIFY(preview && preview->hasHeightForWidth());
        // The number of lines is checked through the height. With a line spacing of 13.5 pixels,
        // for example, one line must give 14 and two must give 27, as the product is rounded up to
        // whole pixels.
        const qreal spacing = QFontMetricsF(preview->font()).lineSpacing();
        // Wide enough for each of the texts' lines in one.
        QCOMPARE(preview->heightForWidth(600), int(std::ceil(spacing * lines)));
    }

    // A large text is read off the main thread from the start of its drag; the drop takes the
    // whole text once read.
    void aLargeTextRowDragsItsWholeTextReadInTheBackground() {
        RowFixture f;
        std::string large;
        // Grows the text until it is just past the store's limit, so the test still holds if that
        // limit is changed.
        while (large.size() <= std::size_t(HistoryStore::largeTextBytes))
            large += "large text row ";
        const ClipboardItem item = f.addText(large, std::string("org.example"), std::nullopt);
        f.executor.drain(); // the store's copy of the large text's log into the file
        QVERIFY(f.store.fullTextIsLarge(item));
        HistoryRow row(f.env);
        const PopoverState state;
        const ThemePalette palette(AppTheme::tandleCream, ColorScheme::light);
        row.setRow(item, 1, presentRow({item, 1, state, true, {}, false, f.clock.now()}), palette);
        auto* drag = row.preview()->findChild<TextDragSource*>();
        QVERIFY(drag);
        // Making the payload queues the read but does not wait for it. The payload already says
        // that it has text, so a drop target can accept it before the text is there.
        const auto payload = drag->makeDrag();
        QVERIFY(payload);
        QVERIFY(payload->mimeData->hasText());
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1)); // not read yet
        // The executor runs background work when told to, which lets the test look at the payload
        // both before and after the read.
        f.executor.runBackground();
        QCOMPARE(payload->mimeData->text(), QString::fromStdString(large));
    }

    void missingFileRowOffersTheOrangeDismissCapsule() {
        LayoutFixture f;
        const ClipboardItem gone = f.addFile("/nonexistent/Отчёт.pdf");
        // Marks the file as missing in the fake services. The model does not hear of this, so the
        // empty update on the next line makes the layout ask again.
        f.services.missing.insert(gone.id);
        f.model.update([](PopoverState&) {});
        f.settle();
        ChipButton* dismiss = nullptr;
        // The chip is found by its label, since the row may hold other chips.
        for (ChipButton* chip : f.layout.historyList()->row(gone.id)->findChildren<ChipButton*>())
            if (chip->text() == QStringLiteral("Dismiss"))
                dismiss = chip;
        QVERIFY(dismiss);
        const ChipButton::Look& look = dismiss->look();
        QCOMPARE(look.leadingSymbol, QStringLiteral("xmark"));
        QCOMPARE(look.symbolPixels, 8);
        QCOMPARE(look.font.pixelSize(), 10);
        QCOMPARE(look.font.weight(), QFont::DemiBold);
        QCOMPARE(look.ink, QColor(255, 149, 0));
        // rgb() leaves the alpha out, so this compares the base colour; the 18 percent fill
        // strength is checked on its own with a small tolerance for rounding.
        QCOMPARE(look.fill.rgb(), QColor(255, 149, 0).rgb());
        QVERIFY(std::abs(look.fill.alphaF() - 0.18) < 0.01);
        QVERIFY(!look.capsule);
        QCOMPARE(look.cornerRadius, 4.0);
        QCOMPARE(dismiss->toolTip(), QStringLiteral("Remove this missing file entry from history"));
        // Drawn: the fill tints the chip orange, away from its glyph and text.
        const QImage drawn = dismiss->grab().toImage();
        // Two pixels in from the left edge at half height is clear of the rounded corners, whose
        // radius of 4 matters just at the top and bottom.
        const QColor fill = drawn.pixelColor(2, drawn.height() / 2);
        // Orange has full red and no blue, so even a faint tint must show more red than blue.
        QVERIFY(fill.alpha() > 0 && fill.red() > fill.blue());
    }

    void tagBarAndSearchFieldSitOnTheirFills() {
        LayoutFixture f;
        f.model.update([](PopoverState& s) { s.selectedCategory = ItemCategory::tags; });
        f.settle();
        QWidget* tagBar = f.layout.piece(PopoverPiece::tagBar);
        QVERIFY(tagBar->isVisible());
        const QImage band = tagBar->grab().toImage();
        // Samples close to the bottom right corner, away from the tags, to see the band's own
        // fill.
        QVERIFY(band.pixelColor(band.width() - 2, band.height() - 2).alpha() > 0);

        QLineEdit* search = f.layout.header()->searchField();
        const QImage field = search->grab().toImage();
        const int middle = field.height() / 2;
        // A rounded fill: tinted inside, clear in the very corner.
        QVERIFY(field.pixelColor(2, middle).alpha() > 0);
        // The corner is compared with the inside instead of with zero, because smoothing of the
        // curve may leave a trace of colour there.
        QVERIFY(field.pixelColor(0, 0).alpha() < field.pixelColor(2, middle).alpha());
    }

    void draggedRowLeavesTheListUntilTheDragEnds() {
        LayoutFixture f;
        const ClipboardItem c = f.row('c');
        // Hides the row for the length of the drag. The item stays in the store, so ending the
        // drag can bring it back.
        f.rowActions.dragBegan(c);
        f.settle();
        QCOMPARE(f.shown(), QStringLiteral("abde"));
        // False means that no target took the drop: the row returns and the monitor is not told.
        f.rowActions.dragEnded(false, c);
        QCOMPARE(f.shown(), QStringLiteral("abcde"));
        QVERIFY(f.trashedAfterDrag.empty());

        f.defaults->set("deleteScreenshotAfterPaste", true);
        f.rowActions.dragBegan(c);
        // An accepted drop with the setting on reports the item to the monitor, whatever its kind;
        // the monitor decides what is removed.
        f.rowActions.dragEnded(true, c);
        // Not a screenshot: the monitor keeps it, so its row comes back.
        QCOMPARE(f.shown(), QStringLiteral("abcde"));
        QCOMPARE(f.trashedAfterDrag, std::vector<std::string>{"note c"});
    }

    void draggedOutScreenshotStaysHiddenUntilTheMonitorRemovesIt() {
        LayoutFixture f;
        f.defaults->set("deleteScreenshotAfterPaste", true);
        // The source id is what makes this item count as a screenshot; its content is ordinary
        // text.
        const ClipboardItem shot =
            f.addText("note s", std::string("com.apple.screencapture"), std::string("Screenshot"));
        f.settle();
        QCOMPARE(f.shown(), QStringLiteral("sabcde"));
        f.rowActions.dragBegan(shot);
        // The row stays away after the drag has ended. Bringing it back now would make it flash up
        // until the monitor removes it.
        f.rowActions.dragEnded(true, shot);
        f.settle();
        QCOMPARE(f.shown(), QStringLiteral("abcde"));

        // Dropped on one of our own windows: nothing left the app, the row comes back.
        f.trashedAfterDrag.clear();
        f.rowActions.dragBegan(shot);
        // Has to come between the begin and the end of the drag, because dragEnded decides then
        // whether the item left the app. With this note an accepted drop is treated like a
        // cancelled one.
        f.rowActions.noteDropInsideOwnWindow();
        f.rowActions.dragEnded(true, shot);
        f.settle();
        QCOMPARE(f.shown(), QStringLiteral("sabcde"));
        QVERIFY(f.trashedAfterDrag.empty());
    }

    void aDropOnTheSearchFieldIsNoDragOut() {
        LayoutFixture f;
        f.defaults->set("deleteScreenshotAfterPaste", true);
        const ClipboardItem shot =
            f.addText("note s", std::string("com.apple.screencapture"), std::string("Screenshot"));
        f.settle();
        auto* overlay =
            f.layout.historyList()->row(shot.id)->preview()->findChild<DragSourceView*>();
        QVERIFY(overlay);
        // The platform's drag reports a drop that one of our widgets took.
        overlay->setDragPerformer(
            [](QWidget*, DragPayload, QPoint) { return DragOutcome(Qt::CopyAction, true); });
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(4, 4));
        // Moves 8 pixels each way from the press at (4, 4), which is 16 in all and beyond Qt's
        // default drag distance of 10. The event is built by hand so that it carries the left
        // button as held down.
        QMouseEvent move(QEvent::MouseMove, QPointF(12, 12), overlay->mapToGlobal(QPointF(12, 12)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &move);
        f.settle();
        // The accepted copy alone would have trashed the screenshot, since the setting is on. The
        // flag for our own window must reach the row actions to stop that.
        QVERIFY(f.trashedAfterDrag.empty());
        QCOMPARE(f.shown(), QStringLiteral("sabcde"));
    }

    void grantRestartsTheIntake_data() {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("log");
        // The order matters: the first scan deals with the screenshots already in the folder, and
        // just then is the watcher marked ready and the new results taken in.
        QTest::newRow("first grant") << true << false << "choose watch scan initial ready ingest";
        // The folder's screenshots are marked seen even once the watcher is ready.
        QTest::newRow("later grant") << true << true << "choose watch scan initial ready ingest";
        // A cancelled choice ends after the dialog: no watch, no scan, and the ready flag stays as
        // it was.
        QTest::newRow("cancelled") << false << false << "choose";
    }
    void grantRestartsTheIntake() {
        QFETCH(bool, granted);
        QFETCH(bool, ready);
        QFETCH(QString, log);
        LayoutFixture f;
        f.access = false;
        f.grantAnswer = granted;
        f.watcherReady = ready;
        // The access flag was changed after the layout was built, and nothing announces that. The
        // empty update makes the layout read it again and show the banner.
        f.model.update([](PopoverState&) {});
        f.settle();
        QVERIFY(f.visible(PopoverPiece::screenshotBanner));
        auto* banner =
            f.layout.piece(PopoverPiece::screenshotBanner)->findChild<ScreenshotAccessBanner*>();
        f.click(banner);
        QStringList steps;
        for (const std::string& step : f.intakeLog)
            steps << QString::fromStdString(step);
        QCOMPARE(steps.join(' '), log);
    }

    void previewFollowsTheHighlightOnlyWhileOpen() {
        LayoutFixture f;
        f.highlight('d');
        f.settle();
        QVERIFY(f.services.log.empty());
        // The flag is set directly on the fake, so the preview counts as open without a logged
        // call that would blur the comparison below.
        f.services.previewVisible = true;
        f.highlight('b');
        f.settle();
        QCOMPARE(f.logText(), QStringLiteral("preview note b"));
        f.services.log.clear();
        // An open preview does not go blank when the highlight goes away; it moves to the first
        // row, a.
        f.model.update([](PopoverState& s) { s.selectedID.reset(); });
        f.settle();
        QCOMPARE(f.logText(), QStringLiteral("preview note a"));
    }

    // Opened beside the popover's panel, the preview follows the highlight, and its copy button
    // chooses the row it shows then.
    void thePreviewOpensBesideThePanelAndCopiesTheRowItShows() {
        LayoutFixture f;
        f.model.togglePreview(f.row('d'));
        // Compares addresses: the anchor has to be the panel window itself.
        QCOMPARE(f.services.previewAnchor, &f.panelWindow);
        f.highlight('b');
        f.settle();
        f.services.log.clear();
        // Runs the callback that the preview was given when it opened on d. It must use the row
        // shown now, so b is copied.
        f.services.copyFromPreview();
        QCOMPARE(f.logText(), QStringLiteral("copy note b toast; hide reactivate"));
    }

    void previewOfAVanishedFileClosesAndDeletesIt() {
        LayoutFixture f;
        f.services.previewVisible = true;
        const Uuid gone = f.row('c').id;
        // Marked as missing before the highlight moves, because the move is what makes the preview
        // look for the file.
        f.services.missing.insert(gone);
        f.highlight('c');
        f.settle();
        QCOMPARE(f.logText(), QStringLiteral("close preview"));
        // The row is gone from the store, and the log holds just the closing, so the preview was
        // never asked to show the missing file.
        QVERIFY(!f.store.item(gone));
    }

    void transformPopoverOpensWithItsItemAndClosesOnAClickOutside() {
        LayoutFixture f;
        // Setting the item is enough to open the popover; no separate show call is made.
        f.model.update([&](PopoverState& s) { s.transformItem = f.row('a'); });
        f.settle();
        QVERIFY(f.layout.transformPopover()->isVisible());
        // The search field serves as a spot outside the popover. The click has to clear the item
        // in the model as well as hide the widget, or the next update would open it again.
        f.click(f.layout.header()->searchField());
        QVERIFY(!f.model.state().transformItem);
        QVERIFY(!f.layout.transformPopover()->isVisible());
    }

    void newNoteOpensTheComposerAndIsDisabledWhileOpen() {
        LayoutFixture f;
        QToolButton* button = f.layout.header()->newNoteButton();
        QCOMPARE(button->toolTip(), QStringLiteral("Write a note straight into history"));
        f.click(button);
        // An empty draft and no draft are different: the empty string means an open composer with
        // nothing typed yet, while nullopt means that it is closed.
        QCOMPARE(f.model.state().noteDraft, std::optional<std::string>(""));
        QVERIFY(!f.model.state().isSearchFocused);
        QVERIFY(f.model.state().isNoteFocused);
        // While a draft is open the button is off, so a second click cannot start another one over
        // it.
        QVERIFY(!button->isEnabled());
        QVERIFY(f.visible(PopoverPiece::noteComposer));
    }

    // The header shows the chosen menu-bar picture in its own colours, not a stand-in.
    void theHeaderShowsTheChosenMenuBarPicture() {
        LayoutFixture f;
        f.defaults->set("menuBarIconStyle", "cactusColor");
        f.model.update([](PopoverState&) {});
        f.settle();
        const QPixmap shown = f.layout.header()->iconPicture();
        // Drawn at the pixel ratio of the shown picture, since another ratio would give an image
        // of another size.
        const QPixmap chosen =
            menuBarPicture(QStringLiteral("cactusColor"), 16, Qt::black, shown.devicePixelRatio());
        // Images of different formats do not compare as equal even when they look the same, so
        // both are converted to one format first.
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                 chosen.toImage().convertToFormat(QImage::Format_ARGB32));
    }

    void typingInTheSearchFieldFiltersTheRows() {
        LayoutFixture f;
        // Real key events go to the field, so this covers the way from the widget to the model's
        // query. The full text "note b" matches one of the five rows.
        QTest::keyClicks(f.layout.header()->searchField(), "note b");
        f.settle();
        QCOMPARE(f.model.state().query, std::string("note b"));
        QCOMPARE(int(f.layout.historyList()->builtRows().size()), 1);
        // The keys are added to what is already there, which makes the query "note bzzz". No row
        // matches, and the no-matches message appears.
        QTest::keyClicks(f.layout.header()->searchField(), "zzz");
        f.settle();
        QVERIFY(f.visible(PopoverPiece::emptyState));
    }
};

TANDLE_QTEST_MAIN(PopoverLayoutTest);
#include "PopoverLayoutTest.moc"
