/*
 * Checks the shortcut recorder's model without any window, which is why a GUI-less main is enough.
 * Recorder stands in for the hot-key centre: the model reads the shortcut through one callback and
 * offers new ones through another, which may refuse. Short step strings are turned into cap
 * clicks, key presses and modifier changes, and the tests then compare the saves, the stored
 * shortcut, the stage and the cap texts. Time moves only when a test advances the manual executor.
 */
#include "tandle/settings/ShortcutRecorderModel.h"
#include "core/support/ManualExecutor.h"
#include "support/QtTestRegistry.h"

#include <QSet>
#include <QStringList>
#include <QTest>

using namespace tandle;

namespace {

// The model works with UTF-8 in std::string and the tables with QString; this and text() convert
// between them.
std::string utf8(const QString& s) {
    return s.toStdString();
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// A hot-key centre in a few lines: it keeps what was saved unless the chord is refused.
struct Recorder {
    RecordedShortcut stored;
    // Chords are refused by their display text, not by key code and mask.
    QSet<QString> refused;
    // Holds each attempt in order, refused ones included.
    QStringList saves;
    ManualExecutor executor;
    // Keep this below the members above: its callbacks read and write them and it is given the
    // executor, so they must be built before it and destroyed after it.
    ShortcutRecorderModel model;
    // The mask of modifiers now down. flagsChanged gets the whole state, not the change: "+ctrl
    // +opt" reports control, then control with option. It carries over from one play() to the
    // next.
    uint32_t held = 0;

    // Code 11 and mask 256 stay fixed whatever the display text, so they match it only for ⌘B.
    explicit Recorder(const QString& display, QSet<QString> refusedChords = {})
        : stored{11, 256, utf8(display)}, refused(std::move(refusedChords)),
          model(ShortcutRecorderModel::Hotkey{.current = [this] { return stored; },
                                              .save =
                                                  [this](const RecordedShortcut& s) {
                                                      // Logged before the refusal check, so a refused
                                                      // chord appears in saves while stored keeps its old
                                                      // value.
                                                      saves << text(s.display);
                                                      if (refused.contains(text(s.display)))
                                                          return false;
                                                      stored = s;
                                                      return true;
                                                  }},
                executor) {}

    static uint32_t flag(const QString& name) {
        if (name == "cmd")
            return recorder_flags::command;
        if (name == "shift")
            return recorder_flags::shift;
        if (name == "ctrl")
            return recorder_flags::control;
        // Any other name counts as option, which is how the tables' "opt" gets here.
        return recorder_flags::option;
    }

    // "M"/"K" click the modifier/key cap, "+cmd"/"-cmd" press/release a modifier, "esc" presses
    // Escape, "k:40:K" presses the key of code 40 whose glyph is K, "leave" leaves the screen.
    void play(const QString& steps) {
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step == "M")
                model.modifierCapTapped();
            else if (step == "K")
                model.keyCapTapped();
            else if (step == "esc")
                model.keyDown(ShortcutRecorderModel::escapeKeyCode, "⎋");
            else if (step == "leave")
                model.cancel();
            else if (step.startsWith('+'))
                model.flagsChanged(held |= flag(step.mid(1)));
            else if (step.startsWith('-'))
                model.flagsChanged(held &= ~flag(step.mid(1)));
            else if (step.startsWith("k:")) {
                // "k:40:K" splits into "k", "40" and "K", so a glyph in a step cannot itself be a
                // colon.
                const QStringList parts = step.split(':');
                model.keyDown(parts[1].toUInt(), utf8(parts[2]));
            } else
                QFAIL(qPrintable("unknown step " + step));
        }
    }
    QString stage() const {
        switch (model.stage()) {
        case ShortcutRecorderModel::Stage::idle:
            return "idle";
        case ShortcutRecorderModel::Stage::modifiers:
            return "modifiers";
        case ShortcutRecorderModel::Stage::key:
            return "key";
        }
        return {};
    }
    QString caps() const { return text(model.modifierText()) + "|" + text(model.keyText()); }
};

} // namespace

// The recorder's stages, driven by key sequences against a centre that may refuse a chord.
class ShortcutRecorderModelTest : public QObject {
    Q_OBJECT
private slots:
    // Each row starts from ⌘B with nothing held. An empty refusal means that no refused chord is
    // being reported.
    void keySequences_data() {
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("saves");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("caps");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("refusal");

        // The chord is complete only when the last modifier is up, and it holds all that were
        // pressed: after -ctrl option is still down, and -opt then saves ⌃⌥ with the old key B.
        QTest::newRow("modifiers only: saved with the old key, key stage next")
            << QStringList{} << "M +ctrl +opt -ctrl -opt" << QStringList{"⌃⌥B"} << "⌃⌥B"
            << "key"
            << "⌃⌥|B" << false << "";
        QTest::newRow("letting go of some modifiers completes nothing")
            << QStringList{} << "M +ctrl +opt -opt" << QStringList{} << "⌘B"
            << "modifiers"
            << "⌘|B" << false << "";
        // Command goes down first, yet the text puts ⇧ before ⌘: the order is fixed, not that of
        // pressing.
        QTest::newRow("shift with command, written in control-option-shift-command order")
            << QStringList{} << "M +cmd +shift -cmd -shift" << QStringList{"⇧⌘B"} << "⇧⌘B"
            << "key"
            << "⇧⌘|B" << false << "";
        // Shift without another modifier is not accepted as a chord, so the stage stays open.
        QTest::newRow("shift alone keeps waiting with the old modifiers")
            << QStringList{} << "M +shift -shift" << QStringList{} << "⌘B"
            << "modifiers"
            << "⌘|B" << false << "";
        QTest::newRow("shift alone, then a real chord")
            << QStringList{} << "M +shift -shift +ctrl -ctrl" << QStringList{"⌃B"} << "⌃B"
            << "key"
            << "⌃|B" << false << "";
        // Command is already down at the click, so its release finds nothing pressed during this
        // stage and saves nothing.
        QTest::newRow("a modifier held before the click does not count")
            << QStringList{} << "+cmd M -cmd" << QStringList{} << "⌘B"
            << "modifiers"
            << "⌘|B" << false << "";
        QTest::newRow("Escape in the modifiers stage saves nothing")
            << QStringList{} << "M +ctrl esc" << QStringList{} << "⌘B"
            << "idle"
            << "⌘|B" << false << "";
        // The modifiers were saved when control came up, before Escape, and Escape does not undo a
        // save.
        QTest::newRow("Escape in the key stage keeps the modifiers saved")
            << QStringList{} << "M +ctrl -ctrl esc" << QStringList{"⌃B"} << "⌃B"
            << "idle"
            << "⌃|B" << false << "";
        QTest::newRow("other keys in the modifiers stage do nothing")
            << QStringList{} << "M k:13:W +cmd -cmd" << QStringList{"⌘B"} << "⌘B"
            << "key"
            << "⌘|B" << false << "";
        // One recording saves twice: ⇧⌘ with the old B when the modifiers are up, then with V.
        QTest::newRow("a full chord") << QStringList{} << "M +shift +cmd -cmd -shift k:9:V"
                                      << QStringList{"⇧⌘B", "⇧⌘V"} << "⇧⌘V"
                                      << "idle"
                                      << "⇧⌘|V" << true << "";
        QTest::newRow("the key cap alone keeps the modifiers")
            << QStringList{} << "K k:40:K" << QStringList{"⌘K"} << "⌘K"
            << "idle"
            << "⌘|K" << true << "";
        QTest::newRow("a non-Latin key")
            << QStringList{} << "K k:65535:Ж" << QStringList{"⌘Ж"} << "⌘Ж"
            << "idle"
            << "⌘|Ж" << true << "";
        QTest::newRow("a second click on the recording cap cancels")
            << QStringList{} << "M M" << QStringList{} << "⌘B"
            << "idle"
            << "⌘|B" << false << "";
        // The switch discards the control key collected so far, so releasing it later saves
        // nothing.
        QTest::newRow("the key cap during the modifiers stage drops the chord")
            << QStringList{} << "M +ctrl K -ctrl" << QStringList{} << "⌘B"
            << "key"
            << "⌘|B" << false << "";
        QTest::newRow("the modifier cap during the key stage")
            << QStringList{} << "K M" << QStringList{} << "⌘B"
            << "modifiers"
            << "⌘|B" << false << "";
        // After leaving, the recorder is idle and the V is ignored.
        QTest::newRow("leaving the screen cancels")
            << QStringList{} << "K leave k:9:V" << QStringList{} << "⌘B"
            << "idle"
            << "⌘|B" << false << "";
        // The first save is accepted and the second refused, so the caps fall back to ⇧⌘B, not to
        // the ⌘B from before the recording.
        QTest::newRow("a refused chord keeps the old one, without the confirmation")
            << QStringList{"⇧⌘V"} << "M +shift +cmd -cmd -shift k:9:V" << QStringList{"⇧⌘B", "⇧⌘V"}
            << "⇧⌘B"
            << "idle"
            << "⇧⌘|B" << false << "⇧⌘V";
        // ⌥⌘B is refused, but ⌥⌘ is carried into the key stage. V then makes the free ⌥⌘V, and its
        // success clears the refusal.
        QTest::newRow("refused modifiers still go on to a free chord")
            << QStringList{"⌥⌘B"} << "M +opt +cmd -opt -cmd k:9:V" << QStringList{"⌥⌘B", "⌥⌘V"}
            << "⌥⌘V"
            << "idle"
            << "⌥⌘|V" << true << "";
        // Escape drops the carried modifiers, so the caps show the stored ⌘B again, while the
        // refusal is still reported.
        QTest::newRow("refused modifiers, then Escape: the old shortcut stays")
            << QStringList{"⌥⌘B"} << "M +opt +cmd -opt -cmd esc" << QStringList{"⌥⌘B"} << "⌘B"
            << "idle"
            << "⌘|B" << false << "⌥⌘B";
        // The last K starts a new recording, and that is what clears the refusal.
        QTest::newRow("a refusal is forgotten at the next recording")
            << QStringList{"⌘K"} << "K k:40:K K" << QStringList{"⌘K"} << "⌘B"
            << "key"
            << "⌘|B" << false << "";
    }
    void keySequences() {
        QFETCH(QStringList, refused);
        QFETCH(QString, steps);
        Recorder r(u"⌘B"_qs, QSet<QString>(refused.begin(), refused.end()));
        r.play(steps);
        QTEST(r.saves, "saves");
        QTEST(text(r.stored.display), "stored");
        QTEST(r.stage(), "stage");
        QTEST(r.caps(), "caps");
        QTEST(r.model.isFinished(), "finished");
        QTEST(text(r.model.refusedDisplay()), "refusal");
    }

    void savesPassTheKeyCodeAndCarbonMask() {
        Recorder r(u"⌘B"_qs);
        r.play("M +ctrl +opt +shift +cmd -ctrl -opt -shift -cmd k:40:K");
        QCOMPARE(r.stored.keyCode, 40u);
        // The saved mask is the sum of one value for each modifier, here 6912, whatever order they
        // were released in.
        QCOMPARE(r.stored.carbonModifiers, 4096u + 2048u + 512u + 256u);
        QCOMPARE(text(r.stored.display), u"⌃⌥⇧⌘K"_qs);
    }

    void theConfirmationEndsAfterSixTenthsOfASecond() {
        Recorder r(u"⌘B"_qs);
        r.play("K k:9:V");
        QVERIFY(r.model.isFinished());
        // The clock is manual: 0.59 and then 0.01 add up to the 0.6 seconds at which the
        // confirmation ends.
        r.executor.advance(0.59);
        QVERIFY(r.model.isFinished());
        r.executor.advance(0.01);
        QVERIFY(!r.model.isFinished());
    }

    void hoveringOnlyCountsWhileIdle() {
        Recorder r(u"⌘B"_qs);
        r.model.setHovered(true);
        QVERIFY(r.model.isHovered());
        r.play("M");
        QVERIFY(!r.model.isHovered());
        // Starting to record cleared the hover, and a new hover is ignored until the recorder
        // rests.
        r.model.setHovered(true);
        QVERIFY(!r.model.isHovered());
        // Escape ends the first recording. K and V then complete another, which leaves the stage
        // idle but the confirmation still running.
        r.play("esc K k:9:V");
        r.model.setHovered(true);
        QVERIFY(!r.model.isHovered()); // the confirmation look is showing
        r.executor.advance(ShortcutRecorderModel::confirmationSeconds);
        r.model.setHovered(true);
        QVERIFY(r.model.isHovered());
    }

    void theStoredTextSplitsAtItsLastCharacter_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("caps");
        QTest::newRow("the default") << u"⌘B"_qs << u"⌘|B"_qs;
        // The last character is always the key, so a lone one leaves the modifier cap empty.
        QTest::newRow("one character") << u"B"_qs << u"|B"_qs;
        QTest::newRow("empty") << QString() << u"|"_qs;
        // The split goes by what a reader sees as one character: e and its combining accent are
        // two code points but stay together on the key cap.
        QTest::newRow("combining accent") << u"⌃⌥e\u0301"_qs << u"⌃⌥|e\u0301"_qs;
        // Several code points joined into one emoji must not be cut apart either.
        QTest::newRow("emoji sequence") << u"⌘👩‍💻"_qs << u"⌘|👩‍💻"_qs;
        QTest::newRow("Hebrew letter") << u"⇧⌘א"_qs << u"⇧⌘|א"_qs;
    }
    void theStoredTextSplitsAtItsLastCharacter() {
        QFETCH(QString, display);
        Recorder r(display);
        QTEST(r.caps(), "caps");
        r.play("M");
        QTEST(r.caps(), "caps"); // recording keeps the old glyphs until a chord is complete
    }
};

TANDLE_QTEST_GUILESS_MAIN(ShortcutRecorderModelTest);

#include "ShortcutRecorderModelTest.moc"
