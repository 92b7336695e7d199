/*
 * Tests the summon shortcut from stored settings to the trigger, with a fake in place of the
 * desktop's global hotkeys. A HotkeyCenter reads its chord from the defaults, holds it once
 * registerHotkey() is called, and answers a press in two steps: onPress at once, onTrigger when
 * the executor is drained. update() swaps chord, display text and stored values together, or
 * leaves all of them alone when the new chord is refused. The static helpers that turn Qt key
 * events into masks and symbols are checked at the end.
 */
#include "tandle/system/HotkeyCenter.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/system/StackHotkeyManager.h"

#include <QKeyEvent>
#include <QTest>

using namespace tandle;

namespace {
// The default chord, key code 11 with mask 256. The masks used here are 256 for Ctrl, 512 for
// Shift, 2048 for Alt and 4096 for Super, so ctrlShiftK carries 256 + 512 = 768.
constexpr HotkeyChord ctrlB{keycode::b, keycode::cmdKey};
constexpr HotkeyChord ctrlShiftK{40, keycode::cmdKey | keycode::shiftKey};
} // namespace

class HotkeyCenterTest : public QObject {
    Q_OBJECT

    struct Fixture : test::SettingsFixture {
        // One fake serves every client a test creates, so held shows all chords registered at that
        // moment, whoever asked for them.
        test::FakeGlobalHotkeys hotkeys;
        int triggers = 0;

        std::unique_ptr<HotkeyCenter> makeCenter() {
            auto center = std::make_unique<HotkeyCenter>(*defaults, hotkeys, executor);
            center->onTrigger = [this] { ++triggers; };
            return center;
        }
    };

private slots:
    void withNothingStoredTheShortcutIsCtrlB() {
        Fixture f;
        auto center = f.makeCenter();
        QCOMPARE(center->keyCode(), 11u);
        QCOMPARE(center->carbonModifiers(), 256u);
        // The shortcut is kept in symbols, and displayText() gives the wording of the desktop,
        // where ⌘ reads as Ctrl.
        QCOMPARE(center->displayString.get(), u"⌘B"_qs);
        QCOMPARE(center->displayText(), u"Ctrl+B"_qs);
        QVERIFY(f.hotkeys.held.empty()); // nothing until the shell registers it
    }

    void storedValuesOfTheWrongTypeFallBackOneByOne_data() {
        QTest::addColumn<QVariant>("keyCode");
        QTest::addColumn<QVariant>("modifiers");
        QTest::addColumn<uint>("expectedKeyCode");
        QTest::addColumn<uint>("expectedModifiers");
        QTest::newRow("both good") << QVariant(40) << QVariant(768) << 40u << 768u;
        QTest::newRow("text key code") << QVariant("kay") << QVariant(768) << 11u << 768u;
        // The two values are judged apart: the bad mask falls back to 256 while the good key code
        // 40 stays.
        QTest::newRow("negative mask") << QVariant(40) << QVariant(-1) << 40u << 256u;
        // A fraction is rejected, not cut down to 40, so the key code becomes the default 11.
        QTest::newRow("fraction") << QVariant(40.5) << QVariant(512) << 11u << 512u;
        // 1 << 33 has only zeros in its low 32 bits, so a plain narrowing would yield key code 0
        // instead of the default 11.
        QTest::newRow("over 32 bits")
            << QVariant(qlonglong(1) << 33) << QVariant(512) << 11u << 512u;
        // 4294967295 is 2^32 - 1, the last value that fits and so still accepted. The mask 0
        // counts as a stored value too and does not turn into 256.
        QTest::newRow("largest") << QVariant(qlonglong(4294967295)) << QVariant(0) << 4294967295u
                                 << 0u;
    }
    void storedValuesOfTheWrongTypeFallBackOneByOne() {
        QFETCH(QVariant, keyCode);
        QFETCH(QVariant, modifiers);
        QFETCH(uint, expectedKeyCode);
        QFETCH(uint, expectedModifiers);
        Fixture f;
        f.defaults->set("hotkeyKeyCode", keyCode);
        f.defaults->set("hotkeyModifiers", modifiers);
        // Written out before the second reader opens the same directory, otherwise it might not
        // find the values.
        f.defaults->sync();
        // Once as written, once as the settings file gives it back (as text).
        auto reopened = test::openSettings(f.dir);
        for (UserDefaults* defaults : {f.defaults.get(), reopened.get()}) {
            HotkeyCenter center(*defaults, f.hotkeys, f.executor);
            QCOMPARE(center.keyCode(), expectedKeyCode);
            QCOMPARE(center.carbonModifiers(), expectedModifiers);
        }
    }

    void pressesRunTheTriggerOnTheMainQueueOnlyOnceSet() {
        Fixture f;
        auto center = f.makeCenter();
        // makeCenter() has already set a trigger, so it is cleared to show that a press without
        // one is taken and then dropped.
        center->onTrigger = nullptr;
        QVERIFY(center->registerHotkey());
        QVERIFY(f.hotkeys.press(ctrlB));
        f.executor.drain();
        QCOMPARE(f.triggers, 0);

        // Set after registerHotkey() and still called, so the trigger can be changed without
        // registering again.
        center->onTrigger = [&] { ++f.triggers; };
        QVERIFY(f.hotkeys.press(ctrlB));
        QCOMPARE(f.triggers, 0); // never inside the press itself
        f.executor.drain();
        QCOMPARE(f.triggers, 1);
    }

    // What must be in place before the next key is read (the keyboard held for the panel the
    // trigger brings up) runs inside the press itself, before the trigger.
    void thePressHookRunsAtThePressBeforeTheTrigger() {
        Fixture f;
        auto center = f.makeCenter();
        QStringList order;
        center->onPress = [&] { order << QStringLiteral("press"); };
        center->onTrigger = [&] { order << QStringLiteral("trigger"); };
        QVERIFY(center->registerHotkey());
        // The keys after the press wait for it to be handled, in case the hook holds them.
        QCOMPARE(f.hotkeys.held.size(), std::size_t(1));
        QCOMPARE(f.hotkeys.held.begin()->second.press, HotkeyPress::holdsKeysUntilHandled);
        QVERIFY(f.hotkeys.press(ctrlB));
        QCOMPARE(order, QStringList{"press"});
        f.executor.drain();
        QCOMPARE(order, (QStringList{"press", "trigger"}));
    }

    void updateSavesAndKeepsOneRegistrationTheLast() {
        Fixture f;
        auto center = f.makeCenter();
        center->registerHotkey();
        QCOMPARE(center->update(40, 768, u"⇧⌘K"_qs), HotkeyUpdateResult::registered);
        QCOMPARE(center->update(1, 4096, u"⌃S"_qs), HotkeyUpdateResult::registered);
        // Two updates after the first registration leave one chord held: each accepted update
        // gives up the one before it.
        QCOMPARE(f.hotkeys.held.size(), std::size_t(1));
        QVERIFY(f.hotkeys.holds(HotkeyChord{1, 4096}));
        QCOMPARE(center->displayText(), u"Super+S"_qs);

        // A second center on the same defaults shows that key code, mask and symbols were all
        // saved, not just kept in memory.
        HotkeyCenter reread(*f.defaults, f.hotkeys, f.executor);
        QCOMPARE(reread.keyCode(), 1u);
        QCOMPARE(reread.carbonModifiers(), 4096u);
        QCOMPARE(reread.displayString.get(), u"⌃S"_qs);
        QCOMPARE(f.defaults->string("hotkeyDisplay"), u"⌃S"_qs);
    }

    void refusedUpdateKeepsTheOldKeyAndSavesNothing() {
        Fixture f;
        auto center = f.makeCenter();
        center->registerHotkey();
        // The refusal is set up after Ctrl+B is held, so only the new chord fails.
        f.hotkeys.refuse(ctrlShiftK);
        QCOMPARE(center->update(ctrlShiftK.keyCode, ctrlShiftK.carbonModifiers, u"⇧⌘K"_qs),
                 HotkeyUpdateResult::refused);

        QCOMPARE(center->displayString.get(), u"⌘B"_qs);
        QCOMPARE(center->keyCode(), 11u);
        // The defaults were empty at the start and must stay so, or the next launch would ask for
        // the refused chord.
        QVERIFY(!f.defaults->contains("hotkeyKeyCode"));
        QVERIFY(!f.defaults->contains("hotkeyDisplay"));
        QVERIFY(f.hotkeys.press(ctrlB)); // the old key still summons
        f.executor.drain();
        QCOMPARE(f.triggers, 1);
    }

    void updateToTheSameChordKeepsItsRegistration() {
        Fixture f;
        auto center = f.makeCenter();
        center->registerHotkey();
        // The center already holds this chord itself, which must not count as a refusal. The
        // values are still saved: nothing was stored before, and 11 is afterwards.
        QCOMPARE(center->update(11, 256, u"⌘B"_qs), HotkeyUpdateResult::registered);
        QCOMPARE(f.hotkeys.held.size(), std::size_t(1));
        QCOMPARE(f.defaults->integer("hotkeyKeyCode", 0), qint64(11));
    }

    void refusedLaunchRegistrationLeavesItUnregistered() {
        Fixture f;
        f.hotkeys.refuse(ctrlB);
        auto center = f.makeCenter();
        QVERIFY(!center->registerHotkey());
        QVERIFY(!center->isRegistered());
        // The press handler is installed even though the chord was refused, and the retry below
        // must reuse it. A second handler would run the trigger twice for one press.
        QCOMPARE(f.hotkeys.handlerCount(), std::size_t(1));
        QVERIFY(center->registerHotkey() == false);
        QCOMPARE(f.hotkeys.handlerCount(), std::size_t(1)); // installed once
    }

    void stackKeysNeverFireTheSummonWhichStillWorksDuringAStack() {
        Fixture f;
        auto center = f.makeCenter();
        center->registerHotkey();
        // Both managers listen on the same fake, so each has to pick out its own chord. One press
        // of each gives one advance and one trigger; without that filter both counts would be 2.
        StackHotkeyManager stack(f.hotkeys, f.executor);
        int advances = 0;
        stack.onTrigger = [&] { ++advances; };
        stack.activate();

        QVERIFY(f.hotkeys.press(HotkeyChord{keycode::v, keycode::controlKey}));
        QVERIFY(f.hotkeys.press(ctrlB));
        f.executor.drain();
        QCOMPARE(advances, 1);
        QCOMPARE(f.triggers, 1);
    }

    void recorderHelpers_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<QString>("symbols");
        QTest::newRow("none") << 0 << 0u << QString();
        QTest::newRow("ctrl and shift")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << 768u << u"⇧⌘"_qs;
        // All four masks add up: 256 + 512 + 2048 + 4096 = 6912. The symbols come out as ⌃⌥⇧⌘,
        // with the Ctrl symbol last.
        QTest::newRow("all four") << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                                         Qt::MetaModifier)
                                  << 6912u << u"⌃⌥⇧⌘"_qs;
        // The flags are given in another order, but they are bits, so the symbol order is set by
        // the function. The mask is 256 + 512 + 4096 = 4864.
        QTest::newRow("ctrl, shift, super in fixed order")
            << int(Qt::ShiftModifier | Qt::MetaModifier | Qt::ControlModifier) << 4864u
            << u"⌃⇧⌘"_qs;
        // The keypad flag has neither a mask nor a symbol, which leaves 2048 for Alt.
        QTest::newRow("keypad flag ignored")
            << int(Qt::KeypadModifier | Qt::AltModifier) << 2048u << u"⌥"_qs;
    }
    void recorderHelpers() {
        QFETCH(int, modifiers);
        QFETCH(uint, mask);
        QFETCH(QString, symbols);
        const auto flags = Qt::KeyboardModifiers::fromInt(modifiers);
        QCOMPARE(HotkeyCenter::carbonModifiers(flags), mask);
        QCOMPARE(HotkeyCenter::modifierSymbols(flags), symbols);
    }

    void keySymbols_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<QString>("glyph");
        QTest::newRow("letter") << int(Qt::Key_A) << u"A"_qs;
        QTest::newRow("return") << int(Qt::Key_Return) << u"↩"_qs;
        QTest::newRow("tab") << int(Qt::Key_Tab) << u"⇥"_qs;
        QTest::newRow("space") << int(Qt::Key_Space) << u"␣"_qs;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << u"⌫"_qs;
        QTest::newRow("up") << int(Qt::Key_Up) << u"↑"_qs;
        QTest::newRow("non-Latin letter") << int(0x0436) << u"Ж"_qs; // ж
        QTest::newRow("no characters") << int(Qt::Key_VolumeUp) << u"?"_qs;
    }
    void keySymbols() {
        QFETCH(int, qtKey);
        QFETCH(QString, glyph);
        // The event carries no text, so the symbol has to come from the Qt key itself: 0x0436 is
        // the small letter and is shown as its capital, and a key with no character gives "?".
        QKeyEvent event(QEvent::KeyPress, qtKey, Qt::ControlModifier);
        QCOMPARE(HotkeyCenter::keySymbol(event), glyph);
    }

    void keySymbolUpperCasesCharactersAndMarksEmptyOnes() {
        QCOMPARE(HotkeyCenter::keySymbol(0, u"a"_qs), u"A"_qs);
        QCOMPARE(HotkeyCenter::keySymbol(keycode::unknown, QString()), u"?"_qs);
        // A key code with a symbol of its own wins over the characters passed along, here "x".
        QCOMPARE(HotkeyCenter::keySymbol(keycode::leftArrow, u"x"_qs), u"←"_qs);
    }
};

TANDLE_QTEST_GUILESS_MAIN(HotkeyCenterTest);
#include "HotkeyCenterTest.moc"
