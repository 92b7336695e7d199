#include "tandle/presentation/PopoverPanel.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/ChoiceMark.h"

#include "core/support/Clock.h"
#include "support/SettingsFixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace tandle;

namespace {

// A shown panel with a focused search field and a Ctrl+F shortcut, as the popover has.
struct PanelFixture {
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults = test::openSettings(dir);
    PopoverPanel panel{QSize(350, 420), 10, *defaults};
    QLineEdit* field = new QLineEdit;
    QShortcut* shortcut = nullptr;
    int shortcutFired = 0;
    std::vector<int> offered;

    PanelFixture() {
        panel.setContentView(field);
        shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), &panel);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcutFired; });
    }
    bool show() {
        panel.makeKeyAndOrderFront();
        field->setFocus();
        return QTest::qWaitForWindowActive(&panel);
    }
    void consume(std::initializer_list<int> keys) {
        const std::vector<int> consumed(keys);
        panel.onKeyDown = [this, consumed](QKeyEvent& event) {
            offered.push_back(event.key());
            return std::find(consumed.begin(), consumed.end(), event.key()) != consumed.end();
        };
    }
};

// A presentation's view with one row: a field to type in, a button to click, and where the row
// shows a choice under way while it is in view.
struct OneRowView final : QWidget, ChoiceMarkPlaces {
    QLineEdit* field = new QLineEdit(this);
    QPushButton* button = new QPushButton(QStringLiteral("Star"), this);
    const Uuid row = Uuid::generate();
    const QRect markPlace{290, 60, 34, 18};
    bool rowInView = true;
    int clicks = 0;

    OneRowView() {
        auto* column = new QVBoxLayout(this);
        column->addWidget(field);
        column->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    std::optional<QRect> choiceMarkFrame(const Uuid& item, const QWidget& host) const override {
        if (item != row || !rowInView)
            return std::nullopt;
        return QRect(mapTo(&host, markPlace.topLeft()), markPlace.size());
    }
};

// A shown panel hosting that view, following a choice the test moves along.
struct RowPanelFixture {
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults = test::openSettings(dir);
    PopoverPanel panel{QSize(350, 420), 10, *defaults};
    OneRowView* view = new OneRowView;
    Published<ChoiceProgress> choice;
    std::vector<int> offered;
    int closes = 0;

    RowPanelFixture() {
        panel.setContentView(view);
        panel.followChoice(choice, [this] { ++closes; });
        panel.onKeyDown = [this](QKeyEvent& event) {
            offered.push_back(event.key());
            return false;
        };
    }
    bool show() {
        panel.makeKeyAndOrderFront();
        view->field->setFocus();
        return QTest::qWaitForWindowActive(&panel);
    }
    // A click on the view's button as the window system delivers it, to the panel's window.
    void clickButton() {
        const QPoint at = view->button->mapTo(&panel, view->button->rect().center());
        QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void setStage(ChoiceProgress::Stage stage) {
        choice.set(stage == ChoiceProgress::Stage::idle ? ChoiceProgress{}
                                                        : ChoiceProgress{stage, view->row});
    }
};

// Types `text` into the window as the window system delivers keys, one press per character.
void typeInto(QWindow* window, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

} // namespace

class PopoverPanelTest : public QObject {
    Q_OBJECT

private slots:
    void isAFramelessFloatingToolWindow() {
        PanelFixture f;
        const Qt::WindowFlags flags = f.panel.windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags & Qt::FramelessWindowHint);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(!(flags & Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(f.panel.size(), QSize(350, 420));
        QVERIFY(!f.panel.onKeyDown);
    }

    void consumedKeysGoNoFurther() {
        PanelFixture f;
        QVERIFY(f.show());
        f.consume({Qt::Key_Down, Qt::Key_F});
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_Down);
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_A);
        QCOMPARE(f.field->text(), "a");
        QCOMPARE(f.shortcutFired, 0);
        // Each key is offered exactly once, shortcut or not.
        QCOMPARE(f.offered, (std::vector<int>{Qt::Key_Down, Qt::Key_F, Qt::Key_A}));
    }

    void declinedKeysReachWidgetsAndShortcuts() {
        PanelFixture f;
        QVERIFY(f.show());
        f.consume({});
        typeInto(f.panel.windowHandle(), QStringLiteral("né"));
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(f.field->text(), QStringLiteral("né"));
        QCOMPARE(f.shortcutFired, 1);
        QCOMPARE(f.offered.size(), std::size_t(3));
    }

    void withoutAHandlerKeysBehaveAsUsual() {
        PanelFixture f;
        QVERIFY(f.show());
        typeInto(f.panel.windowHandle(), QStringLiteral("ab"));
        QCOMPARE(f.field->text(), "ab");
    }

    // While the list of the query typed is not in, typing reaches the field at once, also past
    // keys that wait; a key for the rows (an arrow, a Ctrl chord) waits, the row keys after it
    // wait behind it, and they come in their order once the list is in, each offered once, as
    // the window system's keys are. A hidden panel drops what waited.
    void keysForTheRowsWaitForTheListComing() {
        PanelFixture f;
        QVERIFY(f.show());
        f.consume({Qt::Key_Down});
        bool coming = true;
        f.panel.setListIsComing([&coming] { return coming; });
        typeInto(f.panel.windowHandle(), QStringLiteral("ab"));
        QCOMPARE(f.field->text(), QStringLiteral("ab"));
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_Down);
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_F, Qt::ControlModifier);
        typeInto(f.panel.windowHandle(), QStringLiteral("c"));
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_Backspace);
        QCOMPARE(f.field->text(), QStringLiteral("ab"));
        QVERIFY(f.panel.hasKeysWaiting());
        QCOMPARE(f.offered, (std::vector<int>{Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_Backspace}));
        QCOMPARE(f.shortcutFired, 0);

        f.panel.listMayHaveLanded(); // still coming: nothing moves
        QCoreApplication::processEvents();
        QCOMPARE(f.offered.size(), std::size_t(4));

        coming = false;
        f.panel.listMayHaveLanded();
        QTRY_COMPARE(f.shortcutFired, 1);
        QCOMPARE(f.offered, (std::vector<int>{Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_Backspace,
                                              Qt::Key_Down, Qt::Key_F}));
        QVERIFY(!f.panel.hasKeysWaiting());

        // What waits goes with the panel.
        coming = true;
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_Return);
        QVERIFY(f.panel.hasKeysWaiting());
        f.panel.orderOut();
        coming = false;
        QVERIFY(f.show());
        f.panel.listMayHaveLanded();
        QCoreApplication::processEvents();
        QCOMPARE(f.offered.back(), int(Qt::Key_F));
    }

    // A key waiting for the list was the panel's while it had the keyboard: once another window
    // takes the keyboard it is dropped, as with a hide, and the panel shown still acts on none.
    void keysWaitingGoWhenAnotherWindowTakesTheKeyboard() {
        PanelFixture f;
        QVERIFY(f.show());
        f.consume({Qt::Key_Return});
        bool coming = true;
        f.panel.setListIsComing([&coming] { return coming; });
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_Return);
        QVERIFY(f.panel.hasKeysWaiting());

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!f.panel.isKey());
        QVERIFY(!f.panel.hasKeysWaiting());
        QVERIFY(f.panel.isVisible());
        coming = false;
        f.panel.listMayHaveLanded();
        QVERIFY(f.show());
        f.panel.listMayHaveLanded();
        QCoreApplication::processEvents();
        QVERIFY(f.offered.empty());
    }

    // Escape never waits behind the row keys: it drops them (they were meant for a list it
    // leaves) and is handed on at once, whether the list is in or not.
    void escapeGoesAtOnceAndDropsTheKeysWaiting() {
        PanelFixture f;
        QVERIFY(f.show());
        f.consume({Qt::Key_Down, Qt::Key_Escape});
        bool coming = true;
        f.panel.setListIsComing([&coming] { return coming; });
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_Down);
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_Escape);
        QCOMPARE(f.offered, (std::vector<int>{Qt::Key_Escape}));
        QVERIFY(!f.panel.hasKeysWaiting());
        coming = false;
        f.panel.listMayHaveLanded();
        QCoreApplication::processEvents();
        QCOMPARE(f.offered, (std::vector<int>{Qt::Key_Escape}));
    }

    // A list that never comes holds nothing for ever: keys that waited longer than the bound
    // are dropped rather than used on a list the user never saw, and the next keys go on.
    void keysWaitingPastTheBoundAreDropped() {
        PanelFixture f;
        FakeClock clock;
        f.panel.setKeyWaitClock(clock);
        QVERIFY(f.show());
        f.consume({Qt::Key_Down, Qt::Key_Up});
        bool coming = true;
        f.panel.setListIsComing([&coming] { return coming; });
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_Down);
        clock.advance(HeldKeys::longestWait / 2);
        f.panel.listMayHaveLanded();
        QCoreApplication::processEvents();
        QVERIFY(f.panel.hasKeysWaiting());
        clock.advance(HeldKeys::longestWait / 2);
        f.panel.listMayHaveLanded();
        QTRY_VERIFY(!f.panel.hasKeysWaiting());
        QVERIFY(f.offered.empty());

        coming = false;
        QTest::keyClick(f.panel.windowHandle(), Qt::Key_Up);
        QCOMPARE(f.offered, (std::vector<int>{Qt::Key_Up}));
    }

    // The window system's client library reads a release followed at once by a press of the
    // same key as a held key's repeat, as a tool's quick double press gives: that second press
    // reaches the hook and the widgets as the press it is. A key held past the shortest repeat
    // delay still repeats.
    void aQuickSecondPressIsNoRepeat() {
        PanelFixture f;
        QVERIFY(f.show());
        std::vector<bool> offered;
        f.panel.onKeyDown = [&offered](QKeyEvent& event) {
            offered.push_back(event.isAutoRepeat());
            return false;
        };
        struct Presses : QObject {
            std::vector<bool> repeats;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::KeyPress)
                    repeats.push_back(static_cast<QKeyEvent*>(event)->isAutoRepeat());
                return false;
            }
        } reached;
        f.field->installEventFilter(&reached);
        QWindow* window = f.panel.windowHandle();
        const auto key = [window](QEvent::Type type, bool repeat) {
            qt_handleKeyEvent(window, type, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
        };
        // Two presses at once, as they are read.
        key(QEvent::KeyPress, false);
        key(QEvent::KeyRelease, true);
        key(QEvent::KeyPress, true);
        key(QEvent::KeyRelease, false);
        // A press held until the keyboard repeats it.
        key(QEvent::KeyPress, false);
        QTest::qWait(250); // past the shortest delay of any keyboard's repeat
        key(QEvent::KeyRelease, true);
        key(QEvent::KeyPress, true);
        key(QEvent::KeyRelease, false);
        const std::vector<bool> expected{false, false, false, true};
        QCOMPARE(offered, expected);
        QCOMPARE(reached.repeats, expected);
    }

    void keysOfOtherWindowsAreNotOffered() {
        PanelFixture f;
        f.consume({Qt::Key_A});
        QWidget other;
        auto* otherField = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        otherField->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(other.windowHandle(), Qt::Key_A);
        QCOMPARE(otherField->text(), "a");
        QVERIFY(f.offered.empty());
    }

    void reportsBecomingAndLosingKey() {
        PanelFixture f;
        QSignalSpy became(&f.panel, &PopoverPanel::becameKey);
        QSignalSpy resigned(&f.panel, &PopoverPanel::resignedKey);
        QVERIFY(f.show());
        QTRY_COMPARE(became.count(), 1);
        QVERIFY(f.panel.isKey());
        f.panel.orderOut();
        QTRY_COMPARE(resigned.count(), 1);
        QCOMPARE(became.count(), 1);
    }

    // While a choice is prepared the panel starts nothing else: typing, arrows, Space and
    // shortcuts do nothing, nor does a click. Return and Ctrl+digits still go on, to choose
    // again; Esc closes the panel, taking the choice back. Once it is idle, all is as before.
    void whileAChoiceIsPreparedThePanelTakesOnlyAnotherChoiceOrItsClose() {
        RowPanelFixture f;
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), &f.panel);
        int shortcutFired = 0;
        QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcutFired; });
        QVERIFY(f.show());
        QWindow* window = f.panel.windowHandle();
        for (const auto stage :
             {ChoiceProgress::Stage::preparing, ChoiceProgress::Stage::underWay}) {
            f.setStage(stage);
            QVERIFY(f.panel.isChoiceInert());
            typeInto(window, QStringLiteral("ab"));
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Space);
            QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Delete, Qt::ControlModifier);
            f.clickButton();
            QCOMPARE(f.view->field->text(), QString());
            QCOMPARE(f.view->clicks, 0);
            QVERIFY(f.view->field->hasFocus());
            QCOMPARE(shortcutFired, 0);
            QCOMPARE(f.offered, std::vector<int>{});

            QTest::keyClick(window, Qt::Key_Return);
            QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
            QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
            QCOMPARE(f.offered, (std::vector<int>{Qt::Key_Return, Qt::Key_Enter, Qt::Key_3}));
            f.offered.clear();
        }
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(f.closes, 1);
        QCOMPARE(f.offered, std::vector<int>{});

        f.setStage(ChoiceProgress::Stage::idle);
        QVERIFY(!f.panel.isChoiceInert());
        typeInto(window, QStringLiteral("ab"));
        QTest::keyClick(window, Qt::Key_Escape);
        f.clickButton();
        QCOMPARE(f.view->field->text(), QStringLiteral("ab"));
        QCOMPARE(f.view->clicks, 1);
        QCOMPARE(f.closes, 1);
        QCOMPARE(f.offered, (std::vector<int>{Qt::Key_A, Qt::Key_B, Qt::Key_Escape}));
    }

    // The chosen row shows the spinner where its view says, over the row, only once the choice
    // is under way, and turning; it follows the row out of view and goes once the choice is
    // idle. It takes no click meant for what lies beneath.
    void theChosenRowIsMarkedOnlyWhileItsChoiceIsUnderWay() {
        RowPanelFixture f;
        QVERIFY(f.show());
        ChoiceMark* mark = f.panel.choiceMark();
        QVERIFY(mark);
        f.setStage(ChoiceProgress::Stage::preparing);
        QVERIFY(!mark->isVisible());

        f.setStage(ChoiceProgress::Stage::underWay);
        QVERIFY(mark->isVisible());
        QVERIFY(mark->isTurning());
        QCOMPARE(mark->geometry(), QRect(f.view->mapTo(&f.panel, f.view->markPlace.topLeft()),
                                         f.view->markPlace.size()));
        QVERIFY(mark->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(f.panel.childAt(mark->geometry().center()) == mark, false);

        f.view->rowInView = false;
        mark->follow();
        QVERIFY(!mark->isVisible());
        f.view->rowInView = true;
        QTRY_VERIFY(mark->isVisible()); // the spinner's next turn finds the row again

        f.setStage(ChoiceProgress::Stage::idle);
        QVERIFY(!mark->isVisible());
        QVERIFY(!mark->isTurning());
    }

    void savesItsFrameOnlyUnderAnAutosaveName() {
        PanelFixture f;
        const QString key = PopoverPanel::frameDefaultsKey(QStringLiteral("tandlePopover"));
        QCOMPARE(key, "NSWindow Frame tandlePopover");
        f.panel.move(10, 20);
        f.panel.show();
        QVERIFY(!f.defaults->contains(key));

        f.panel.setFrameAutosaveName(QStringLiteral("tandlePopover"));
        f.panel.move(40, 50);
        QTRY_COMPARE(f.defaults->value(key).toRect(), QRect(40, 50, 350, 420));

        f.panel.setFrameAutosaveName(QString());
        f.panel.move(70, 80);
        QTRY_COMPARE(f.panel.pos(), QPoint(70, 80));
        QCOMPARE(f.defaults->value(key).toRect(), QRect(40, 50, 350, 420));

        QVERIFY(f.panel.restoreFrame(QStringLiteral("tandlePopover")));
        QCOMPARE(f.panel.pos(), QPoint(40, 50));
        QVERIFY(!f.panel.restoreFrame(QStringLiteral("tandleCompactPanelAutosave")));
        QVERIFY(!f.panel.restoreFrame(QString()));
    }
};

TANDLE_QTEST_MAIN(PopoverPanelTest);
#include "PopoverPanelTest.moc"
