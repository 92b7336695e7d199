/*
 * Checks the translation of Mac style key symbols and wording into what a Linux desktop shows, and
 * the number mappings under it. linuxChord() takes a string that is one whole shortcut, while
 * linuxText() finds shortcuts and place names inside a sentence and leaves the rest as it was. The
 * keycode functions convert stored masks to Qt modifiers, and stored key codes to X11 keysyms,
 * both ways.
 */
#include "tandle/platform/KeyGlyphs.h"
#include "support/QtTestRegistry.h"
#include "tandle/platform/KeyCode.h"

#include <QTest>

using namespace tandle;

class KeyGlyphsTest : public QObject {
    Q_OBJECT
private slots:
    void chordsReadAsTheDesktopWritesThem_data() {
        QTest::addColumn<QString>("chord");
        QTest::addColumn<QString>("shown");
        QTest::newRow("summon default") << u"⌘B"_qs << u"Ctrl+B"_qs;
        QTest::newRow("control is super") << u"⌃V"_qs << u"Super+V"_qs;
        // The output order is fixed and does not follow the symbols: ⌃ comes first but turns into
        // Super, which is written last, while the final ⌘ becomes the leading Ctrl.
        QTest::newRow("all four in recorder order") << u"⌃⌥⇧⌘K"_qs << u"Ctrl+Alt+Shift+Super+K"_qs;
        QTest::newRow("arrow") << u"⇧↑"_qs << u"Shift+Up"_qs;
        // A key already spelled out passes through unchanged; only the symbol before it is
        // replaced.
        QTest::newRow("named key") << u"⇧Esc"_qs << u"Shift+Esc"_qs;
        QTest::newRow("return glyph") << u"⌘↩"_qs << u"Ctrl+Enter"_qs;
        QTest::newRow("space glyph") << u"⌥␣"_qs << u"Alt+Space"_qs;
        QTest::newRow("digit") << u"⌘1"_qs << u"Ctrl+1"_qs;
        QTest::newRow("punctuation") << u"⌘,"_qs << u"Ctrl+,"_qs;
        QTest::newRow("non-Latin key") << u"⌘Ж"_qs << u"Ctrl+Ж"_qs;
        // "?" is what HotkeyCenter::keySymbol() gives for a key without characters, so it has to
        // survive as a key name.
        QTest::newRow("unknown key") << u"⌘?"_qs << u"Ctrl+?"_qs;
        // With no key after it, a modifier gets no trailing plus.
        QTest::newRow("modifier alone") << u"⌘"_qs << u"Ctrl"_qs;
        QTest::newRow("empty") << QString() << QString();
    }
    void chordsReadAsTheDesktopWritesThem() {
        QFETCH(QString, chord);
        QFETCH(QString, shown);
        QCOMPARE(KeyGlyphs::linuxChord(chord), shown);
    }

    void textsKeepEverythingButChordsAndPlaces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("toast") << u"Accessibility granted · ⌘V auto-advance active"_qs
                               << u"Accessibility granted · Ctrl+V auto-advance active"_qs;
        // The hyphen belongs to the sentence, so the symbol is replaced alone and no plus is
        // added.
        QTest::newRow("click modifier") << u"⌘-click to select"_qs << u"Ctrl-click to select"_qs;
        QTest::newRow("lone return") << u"↩ to paste"_qs << u"Enter to paste"_qs;
        // Arrows are replaced only as part of a chord: "⇧↑" becomes "Shift+Up", but a bare "↑↓"
        // stays. The return symbol differs and becomes "Enter" even when it stands alone.
        QTest::newRow("lone arrows stay") << u"↑↓ to move"_qs << u"↑↓ to move"_qs;
        QTest::newRow("place") << u"Reveal in Finder"_qs << u"Reveal in File Manager"_qs;
        QTest::newRow("image viewer") << u"Open in Preview"_qs << u"Open in Image Viewer"_qs;
        // The result gains an "in", so the phrase with its verb is matched here, not just the
        // name.
        QTest::newRow("text editor")
            << u"Open Notes (Click to execute)"_qs << u"Open in Text Editor (Click to execute)"_qs;
        QTest::newRow("preview window") << u"Quick Look (Space)"_qs << u"Preview (Space)"_qs;
        // "Quick Look preview" has to be taken as a whole. Replacing "Quick Look" by itself, as in
        // the row above, would give "Open Preview preview".
        QTest::newRow("preview window's tooltip") << u"Open Quick Look preview (Space / ⌥Space)"_qs
                                                  << u"Open preview (Space / Alt+Space)"_qs;
        QTest::newRow("classic theme")
            << u"macOS Classic (System)"_qs << u"Desktop Classic (System)"_qs;
        QTest::newRow("classic description")
            << u"Native translucent macOS styling"_qs << u"Native desktop styling"_qs;
        // The long path must be handled before the shorter "System Settings" inside it. The other
        // way round, "› General › Login Items" would be left behind.
        QTest::newRow("login items before settings")
            << u"Approve Tandle in System Settings › General › Login Items."_qs
            << u"Approve Tandle in Desktop Settings › Startup Applications."_qs;
        QTest::newRow("trash") << u"the original file is moved to macOS Trash."_qs
                               << u"the original file is moved to the Trash."_qs;
        // The article is already in the sentence, so "macOS menu bar" turns into a plain "panel".
        QTest::newRow("macOS menu bar")
            << u"Displays a live preview pill of the active clipboard text in the macOS menu bar."_qs
            << u"Displays a live preview pill of the active clipboard text in the panel."_qs;
        QTest::newRow("menu bar section") << u"Menu Bar"_qs << u"Panel"_qs;
        // Here the source has no article and the result needs one: "in menu bar" becomes "in the
        // panel". The same holds for "at menu bar", but not for "the menu bar icon", which would
        // end up with two.
        QTest::newRow("in menu bar") << u"Show clipboard text preview in menu bar"_qs
                                     << u"Show clipboard text preview in the panel"_qs;
        QTest::newRow("at menu bar")
            << u"Full window at menu bar"_qs << u"Full window at the panel"_qs;
        QTest::newRow("menu bar icon")
            << u"Clicking the menu bar icon always opens under the icon."_qs
            << u"Clicking the panel icon always opens under the icon."_qs;
        QTest::newRow("title case") << u"Choose Menu Bar Icon"_qs << u"Choose Panel Icon"_qs;
        QTest::newRow("settings alone")
            << u"Open System Settings"_qs << u"Open Desktop Settings"_qs;
        // The chord is replaced where it stands in the string, with the Hebrew text around it
        // untouched.
        QTest::newRow("right-to-left") << u"הדבק עם ⌘V"_qs << u"הדבק עם Ctrl+V"_qs;
        QTest::newRow("emoji stays") << u"📋 ⌃V 🎉"_qs << u"📋 Super+V 🎉"_qs;
        QTest::newRow("plain") << u"nothing to change"_qs << u"nothing to change"_qs;
    }
    void textsKeepEverythingButChordsAndPlaces() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(KeyGlyphs::linuxText(text), shown);
    }

    void storedModifierMasksBecomeDesktopModifiers() {
        QCOMPARE(keycode::modifiersFromCarbon(256), Qt::KeyboardModifiers(Qt::ControlModifier));
        QCOMPARE(keycode::modifiersFromCarbon(4096), Qt::KeyboardModifiers(Qt::MetaModifier));
        // 512 and 2048 are the Shift and Alt bits, so a combined mask is taken apart bit by bit.
        QCOMPARE(keycode::modifiersFromCarbon(512 | 2048),
                 Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier));
        const Qt::KeyboardModifiers all =
            Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
        QCOMPARE(keycode::carbonModifiers(all), 6912u);
        // Going to the mask and back must lose nothing, or a stored shortcut would be grabbed with
        // other modifiers than were recorded.
        QCOMPARE(keycode::modifiersFromCarbon(keycode::carbonModifiers(all)), all);
    }

    void keyCodesMapToKeysymsAndBack_data() {
        QTest::addColumn<uint>("keyCode");
        QTest::addColumn<uint>("keysym");
        QTest::newRow("B") << 11u << 0x62u;
        // Letters map to the small letter's keysym, which for Latin letters equals the character
        // code: 0x76 is "v".
        QTest::newRow("V") << 9u << 0x76u;
        QTest::newRow("Return") << 36u << 0xff0du;
        QTest::newRow("Escape") << 53u << 0xff1bu;
        QTest::newRow("Up") << 126u << 0xff52u;
        QTest::newRow("F1") << 122u << 0xffbeu;
        // Keypad digits have keysyms of their own, 0xffb9 here and not the 0x39 of the top row, so
        // both keys stay distinct on the way back.
        QTest::newRow("Keypad 9") << 92u << 0xffb9u;
    }
    void keyCodesMapToKeysymsAndBack() {
        QFETCH(uint, keyCode);
        QFETCH(uint, keysym);
        // Comparing with a filled optional checks two things at once: that a mapping exists and
        // that it has this value.
        QCOMPARE(keycode::keysymForKeyCode(keyCode), std::optional<uint32_t>(keysym));
        QCOMPARE(keycode::keyCodeForKeysym(keysym), std::optional<uint32_t>(keyCode));
    }

    void upperCaseLettersAndUnknownKeys() {
        // The capital's keysym 0x42 also leads to key code 11, although 11 maps back to the small
        // 0x62. The reverse mapping therefore accepts more than the forward one gives.
        QCOMPARE(keycode::keyCodeForKeysym(0x42), std::optional<uint32_t>(11)); // XK_B
        QVERIFY(!keycode::keyCodeForKeysym(0x1008ff13));                        // a media key
        QVERIFY(!keycode::keysymForKeyCode(52));                                // no such key
        // Qt reports Shift+Tab as Key_Backtab, which still has to resolve to the Tab key, code 48.
        QCOMPARE(keycode::keyCodeForQtKey(Qt::Key_Backtab), std::optional<uint32_t>(48));
        // Shift+1 records as "!" but is still the 1 key, grabbed as its unshifted symbol.
        QCOMPARE(keycode::keyCodeForQtKey(Qt::Key_Exclam), std::optional<uint32_t>(18));
        QCOMPARE(keycode::keysymForKeyCode(18), std::optional<uint32_t>(0x31));
        QVERIFY(!keycode::keyCodeForQtKey(Qt::Key_unknown));
    }
};

TANDLE_QTEST_GUILESS_MAIN(KeyGlyphsTest);
#include "KeyGlyphsTest.moc"
