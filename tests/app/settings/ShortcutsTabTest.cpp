/*
 * Exercises the Shortcuts page inside a real settings window: recording a chord, choosing a
 * display style, choosing the placement, and painting the miniatures. Clicks go to the caps and
 * cards, while key events go to the window, so the tests also show whether the recorder takes keys
 * before the window's shortcuts do. Results are read from the widgets, from the defaults and from
 * the set of registered hot keys. The painting tests need no window: they draw the miniatures into
 * images and compare pixels.
 */
#include "tandle/settings/ShortcutsTab.h"
#include "SettingsTestServices.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/settings/DisplayStyleCard.h"
#include "tandle/settings/DisplayStyleMiniScreen.h"
#include "tandle/settings/FlatKeyCap.h"
#include "tandle/settings/SettingsView.h"
#include "tandle/settings/SettingsWindowController.h"
#include "tandle/settings/ShortcutRecorderView.h"

#include <QComboBox>
#include <QPainter>
#include <QTabWidget>
#include <QTest>

using namespace tandle;

namespace {

// The settings window open on the Shortcuts page, the summon shortcut registered.
struct ShortcutsTabFixture : test::SettingsFixture {
    test::SettingsTestServices services;
    // Declared after the services, so the controller and its window are destroyed before what they
    // use.
    std::unique_ptr<SettingsWindowController> controller;

    // The callback fills the defaults before the controller exists, so the page finds the values
    // when it is built. The selected tab is written after it and therefore wins over any tab the
    // callback stores.
    explicit ShortcutsTabFixture(const std::function<void(UserDefaults&)>& stored = {}) {
        if (stored)
            stored(*defaults);
        defaults->set(QString::fromLatin1(defaults::settingsSelectedTab), "shortcuts");
        controller =
            std::make_unique<SettingsWindowController>(services.services(*defaults, executor));
        controller->show();
    }
    SettingsView& view() { return *controller->view(); }
    ShortcutsTab& tab() { return *view().findChild<ShortcutsTab*>(); }
    ShortcutRecorderView& recorder() { return *tab().recorder(); }
    QWidget& window() { return *controller->window(); }
    QString caps() { return recorder().modifierCap().text() + "|" + recorder().keyCap().text(); }
    QString stored(const char* key) { return defaults->string(QString::fromLatin1(key), "<none>"); }
    DisplayStyleCard& card(int i) { return *tab().cards()[std::size_t(i)]; }
    // Presses and lets go of modifiers in order, as a keyboard would report them.
    void chord(const QList<Qt::Key>& keys) {
        Qt::KeyboardModifiers held;
        for (Qt::Key k : keys) {
            // A press carries the modifiers that were down before it: for Control and Shift, none
            // and then Control.
            QTest::keyPress(&window(), k, held);
            held |= modifierOf(k);
        }
        for (Qt::Key k : keys) {
            // A release still carries its own modifier, which is removed from the mask only
            // afterwards. Keys come up in the order they went down.
            QTest::keyRelease(&window(), k, held);
            held &= ~modifierOf(k);
        }
    }
    static Qt::KeyboardModifier modifierOf(Qt::Key k) {
        switch (k) {
        case Qt::Key_Control:
            return Qt::ControlModifier;
        case Qt::Key_Shift:
            return Qt::ShiftModifier;
        case Qt::Key_Alt:
            return Qt::AltModifier;
        default:
            return Qt::MetaModifier;
        }
    }
};

// Width, colours and background are the same for equal arguments, so two pictures that differ only
// in selected show just what selection paints.
QImage picture(DisplayStyle style, bool selected, int width) {
    QImage image(width, DisplayStyleMiniScreen::frameHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DisplayStyleMiniScreen::paint(painter, QRectF(image.rect()), style, selected, Qt::black,
                                  QColor(0, 122, 255));
    return image;
}

// The smallest rectangle holding every pixel in which the two pictures differ.
QRect difference(const QImage& a, const QImage& b) {
    // Starts null, and uniting a null rectangle with a pixel gives that pixel. Equal pictures
    // therefore return a null rectangle with width 0. Both images must have the same size, since
    // the loops use that of the first.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// The Shortcuts page: the recorder on the real hot-key centre, the display-style cards, the
// placement picker and the miniatures.
class ShortcutsTabTest : public QObject {
    Q_OBJECT
private slots:
    void theShortcutShowsInTheDesktopsWords() {
        ShortcutsTabFixture f;
        // The stored form of this shortcut is ⌘B; the page shows ⌘ as Ctrl.
        QCOMPARE(f.caps(), u"Ctrl|B"_qs);
        QCOMPARE(f.recorder().modifierCap().toolTip(),
                 QString::fromUtf8(ShortcutRecorderView::modifierTip));
    }

    void recordingAChordSavesItThroughTheHotkeyCentre() {
        ShortcutsTabFixture f;
        QTest::mouseClick(&f.recorder().modifierCap(), Qt::LeftButton);
        QCOMPARE(f.recorder().modifierCap().look(), FlatKeyCap::Look::recording);
        // Releasing the last of the two keys completes the modifiers stage and moves the recording
        // to the key cap.
        f.chord({Qt::Key_Control, Qt::Key_Shift});
        // The modifiers go at once, with the old key; the key cap records next.
        QCOMPARE(f.stored("hotkeyDisplay"), u"⇧⌘B"_qs);
        QCOMPARE(f.recorder().keyCap().look(), FlatKeyCap::Look::recording);
        QTest::keyClick(&f.window(), Qt::Key_V);
        QCOMPARE(f.caps(), u"Ctrl+Shift|V"_qs);
        QCOMPARE(f.stored("hotkeyDisplay"), u"⇧⌘V"_qs);
        QCOMPARE(f.defaults->value("hotkeyKeyCode").toUInt(), 9u);
        // 768 is 512 + 256, the values for ⇧ and ⌘.
        QCOMPARE(f.defaults->value("hotkeyModifiers").toUInt(), 768u);
        // The new chord must be registered and the old one released; otherwise the former shortcut
        // would go on working.
        QVERIFY(f.services.hotkeys.holds({9, 768}));
        QVERIFY(!f.services.hotkeys.holds({11, 256}));
        QCOMPARE(f.services.hotkey->displayText(), u"Ctrl+Shift+V"_qs);

        QCOMPARE(f.recorder().keyCap().look(), FlatKeyCap::Look::finished);
        // Moves the manual clock past the confirmation, after which the cap returns to its resting
        // look.
        f.executor.advance(ShortcutRecorderModel::confirmationSeconds);
        QCOMPARE(f.recorder().keyCap().look(), FlatKeyCap::Look::rest);
    }

    void whileRecordingNoShortcutOfTheWindowRuns() {
        ShortcutsTabFixture f;
        // Active, so that the window's shortcuts would run if the keys reached them.
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QTest::mouseClick(&f.recorder().keyCap(), Qt::LeftButton);
        // Ctrl+3 would pick the Privacy page; here it records the key 3 with Ctrl kept.
        QTest::keyClick(&f.window(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(f.view().shownTab(), SettingsTab::shortcuts);
        // Recording from the key cap keeps the stored modifiers and replaces only B with 3.
        QCOMPARE(f.stored("hotkeyDisplay"), u"⌘3"_qs);
        // Idle again, the keys reach the window.
        QTest::keyClick(&f.window(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(f.view().shownTab(), SettingsTab::privacy);
    }

    void theModifiersStageSwallowsKeysUntilTheChordEnds() {
        ShortcutsTabFixture f;
        // Active, so that the window's shortcuts would run if the keys reached them.
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QTest::mouseClick(&f.recorder().modifierCap(), Qt::LeftButton);
        QTest::keyPress(&f.window(), Qt::Key_Control);
        // Ctrl+1 would switch to General if the window got it, and it must not end the chord
        // either, as Control is still down.
        QTest::keyClick(&f.window(), Qt::Key_1, Qt::ControlModifier);
        QTest::keyRelease(&f.window(), Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(f.view().shownTab(), SettingsTab::shortcuts);
        // The text equals the default, but the key is unset until something is saved, so finding
        // ⌘B here proves that the save took place.
        QCOMPARE(f.stored("hotkeyDisplay"), u"⌘B"_qs);
        QCOMPARE(f.recorder().model().stage(), ShortcutRecorderModel::Stage::key);
        QTest::keyClick(&f.window(), Qt::Key_Escape);
        QCOMPARE(f.recorder().model().stage(), ShortcutRecorderModel::Stage::idle);
    }

    void aRefusedChordShowsAndKeepsTheOldShortcut() {
        ShortcutsTabFixture f;
        // 40 with 256 is the chord that K will make with the modifiers kept from ⌘B.
        f.services.hotkeys.refuse({40, 256});
        QTest::mouseClick(&f.recorder().keyCap(), Qt::LeftButton);
        QTest::keyClick(&f.window(), Qt::Key_K);
        QCOMPARE(f.caps(), u"Ctrl|B"_qs);
        QCOMPARE(f.recorder().keyCap().look(), FlatKeyCap::Look::refused);
        QVERIFY2(f.recorder().keyCap().toolTip().contains(u"Ctrl+K"_qs),
                 qPrintable(f.recorder().keyCap().toolTip()));
        QVERIFY(f.recorder().keyCap().toolTip().contains(u"Ctrl+B stays"_qs));
        // A refusal writes nothing, so the defaults still lack the key and the old registration is
        // still held.
        QCOMPARE(f.stored("hotkeyDisplay"), u"<none>"_qs);
        QVERIFY(f.services.hotkeys.holds({11, 256}));
        // One second is longer than the confirmation lasts, yet the refused look stays: it ends
        // with the next recording, not with time.
        f.executor.advance(1);
        QCOMPARE(f.recorder().keyCap().look(), FlatKeyCap::Look::refused);
        // The next recording starts afresh.
        QTest::mouseClick(&f.recorder().keyCap(), Qt::LeftButton);
        QCOMPARE(f.recorder().keyCap().look(), FlatKeyCap::Look::recording);
        QCOMPARE(f.recorder().keyCap().toolTip(), QString::fromUtf8(ShortcutRecorderView::keyTip));
    }

    void leavingThePageCancelsTheRecording() {
        ShortcutsTabFixture f;
        // Active, so that the window's shortcuts would run if the keys reached them.
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QTest::mouseClick(&f.recorder().modifierCap(), Qt::LeftButton);
        // Index 0 is General, so the recorder leaves the screen in the middle of the modifiers
        // stage.
        f.view().tabs().setCurrentIndex(0);
        QCOMPARE(f.recorder().model().stage(), ShortcutRecorderModel::Stage::idle);
        // Had the recorder stayed active, it would swallow this key and the tab would not change.
        QTest::keyClick(&f.window(), Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(f.view().shownTab(), SettingsTab::storage);
    }

    void aShortcutRecordedElsewhereShows() {
        ShortcutsTabFixture f;
        f.services.hotkey->update(40, 4096 | 2048, u"⌃⌥K"_qs);
        // On the caps ⌥ reads Alt and ⌃ reads Super, in an order that differs from that of the
        // stored glyphs.
        QCOMPARE(f.caps(), u"Alt+Super|K"_qs);
    }

    // Only the exact text "compact" selects the second card; every other row, even a name that no
    // card has, shows the first.
    void storedStylesPickTheSelectedCard_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("nothing stored") << QString() << 0;
        QTest::newRow("popover") << u"popover"_qs << 0;
        QTest::newRow("compact") << u"compact"_qs << 1;
        QTest::newRow("spotlight") << u"spotlight"_qs << 0;
        QTest::newRow("side panel") << u"sidePanel"_qs << 0;
        QTest::newRow("wrong case") << u"Compact"_qs << 0;
        QTest::newRow("non-Latin") << u"компакт"_qs << 0;
    }
    void storedStylesPickTheSelectedCard() {
        QFETCH(QString, stored);
        QFETCH(int, selected);
        ShortcutsTabFixture f([&](UserDefaults& d) {
            // A null string stands for a key that is not set at all, so nothing is written for it.
            if (!stored.isNull())
                d.set("displayStyle", stored);
        });
        QCOMPARE(f.card(0).isSelected(), selected == 0);
        QCOMPARE(f.card(1).isSelected(), selected == 1);
        QCOMPARE(f.card(selected).miniature().isSelected(), true);
        // Showing a fallback card must not rewrite the stored value.
        QCOMPARE(f.stored("displayStyle"), stored.isNull() ? u"<none>"_qs : stored);
    }

    void clickingACardStoresItsStyle() {
        // Neither card stands for this value, though the first one looks selected because of the
        // fallback.
        ShortcutsTabFixture f([](UserDefaults& d) { d.set("displayStyle", "sidePanel"); });
        QCOMPARE(f.card(0).accessibleName(), u"Popover"_qs);
        QCOMPARE(f.card(1).accessibleName(), u"Compact"_qs);
        QTest::mouseClick(&f.card(1), Qt::LeftButton);
        QCOMPARE(f.stored("displayStyle"), u"compact"_qs);
        QVERIFY(f.card(1).isSelected() && !f.card(0).isSelected());
        // A card is not a toggle: clicking the selected one again leaves it selected and its value
        // stored.
        QTest::mouseClick(&f.card(1), Qt::LeftButton);
        QCOMPARE(f.stored("displayStyle"), u"compact"_qs);
        QVERIFY(f.card(1).isSelected() && !f.card(0).isSelected());
        QTest::mouseClick(&f.card(0), Qt::LeftButton);
        QCOMPARE(f.stored("displayStyle"), u"popover"_qs);
        // A write that does not come from the page must move the selection too, so the cards
        // follow the defaults and not just clicks.
        f.defaults->set("displayStyle", "compact");
        QVERIFY(f.card(1).isSelected());
    }

    void thePlacementPickerShowsAndWritesShortcutStyle() {
        ShortcutsTabFixture f;
        QCOMPARE(f.tab().placement().currentText(), u"At mouse pointer"_qs);
        // Emits the signal for a user's pick directly. This does not change the box's own index,
        // so the test covers the write that follows a pick.
        f.tab().placement().activated(1);
        QCOMPARE(f.stored("shortcutStyle"), u"rememberedFull"_qs);
        f.defaults->set("shortcutStyle", "fullAtPointer");
        QCOMPARE(f.tab().placement().currentIndex(), 0);
        // An unknown value shows the first entry and, as the last check proves, is left in the
        // defaults.
        f.defaults->set("shortcutStyle", "somewhere else");
        QCOMPARE(f.tab().placement().currentText(), u"At mouse pointer"_qs);
        QCOMPARE(f.stored("shortcutStyle"), u"somewhere else"_qs);
    }

    void selectingChangesOnlyTheKeyPartsOfThePicture_data() {
        QTest::addColumn<DisplayStyle>("style");
        QTest::addColumn<QRect>("keyParts");
        // 200 wide: the screen is 52 high from y 2; the popover's panel sits 4 from the right
        // and 2 under the 6-high strip, its dot 10 from the right; the compact panel is centred.
        QTest::newRow("popover") << DisplayStyle::popover << QRect(158, 2, 39, 38);
        // Covers x 78 to 121: 78 + 44 / 2 = 100, the middle of the 200 wide picture.
        QTest::newRow("compact") << DisplayStyle::compact << QRect(78, 25, 44, 22);
    }
    void selectingChangesOnlyTheKeyPartsOfThePicture() {
        QFETCH(DisplayStyle, style);
        QFETCH(QRect, keyParts);
        const QRect changed = difference(picture(style, false, 200), picture(style, true, 200));
        // An empty difference would mean that selecting a card leaves its picture unchanged.
        QVERIFY(!changed.isEmpty());
        // The area is an upper bound: the changed pixels may fill less of it but must not leave
        // it.
        QVERIFY2(keyParts.contains(changed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(changed.x())
                                                            .arg(changed.y())
                                                            .arg(changed.width())
                                                            .arg(changed.height())));
    }

    void thePopoverPanelKeepsItsSizeAsTheCardWidens() {
        const QImage narrow = picture(DisplayStyle::popover, true, 150);
        const QImage wide = picture(DisplayStyle::popover, true, 250);
        // The panel and dot, measured from the trailing edge, are the same in both.
        const QImage a = narrow.copy(150 - 60, 0, 60, 56);
        // Cuts the same last 60 columns as from the narrow picture, x 190 to 249 here against 90
        // to 149 there, so the panels line up if they are placed from the right.
        const QImage b = wide.copy(250 - 60, 0, 60, 56);
        // A panel that moved or grew with the card would differ along both of its sides and make
        // this box far wider than 3.
        QVERIFY(difference(a, b).width() <= 3); // only the screen's rounded left side may show
    }
};

TANDLE_QTEST_MAIN(ShortcutsTabTest);

#include "ShortcutsTabTest.moc"
