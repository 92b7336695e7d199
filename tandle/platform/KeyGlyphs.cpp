#include "tandle/platform/KeyGlyphs.h"

#include <QStringList>

#include <array>

namespace tandle {

namespace {

struct Modifier {
    char16_t glyph;
    const char* name;
};
// In the order a Linux desktop writes them.
constexpr std::array modifiers{Modifier{u'⌘', "Ctrl"}, Modifier{u'⌥', "Alt"},
                               Modifier{u'⇧', "Shift"}, Modifier{u'⌃', "Super"}};

struct KeyName {
    char16_t glyph;
    const char* name;
    bool alone; // also renamed where no modifier precedes it
};
constexpr std::array keyNames{
    KeyName{u'↩', "Enter", true},      KeyName{u'⌅', "Enter", true},
    KeyName{u'⇥', "Tab", true},        KeyName{u'␣', "Space", true},
    KeyName{u'⌫', "Backspace", true},  KeyName{u'⌦', "Delete", true},
    KeyName{u'⎋', "Esc", true},        KeyName{u'⇞', "Page Up", false},
    KeyName{u'⇟', "Page Down", false}, KeyName{u'↖', "Home", false},
    KeyName{u'↘', "End", false},       KeyName{u'←', "Left", false},
    KeyName{u'→', "Right", false},     KeyName{u'↑', "Up", false},
    KeyName{u'↓', "Down", false},
};

struct Place {
    const char* mac;
    const char* desktop;
};
// Longer names before the shorter ones they contain. Preview stands for the desktop's default
// image viewer; Quick Look is our own preview window.
constexpr std::array places{
    Place{"Reveal in Finder", "Reveal in File Manager"},
    Place{"Open in Finder", "Open in File Manager"},
    Place{"Open in Preview", "Open in Image Viewer"},
    // A text taken to notes opens in the desktop's default text editor.
    Place{"Open Notes", "Open in Text Editor"},
    Place{"Quick Look preview", "preview"},
    Place{"Quick Look", "Preview"},
    Place{"macOS menu bar", "panel"},
    Place{"in menu bar", "in the panel"},
    Place{"at menu bar", "at the panel"},
    Place{"Menu Bar", "Panel"},
    Place{"menu bar", "panel"},
    Place{"macOS Trash", "the Trash"},
    Place{"macOS Classic (System)", "Desktop Classic (System)"},
    Place{"Native translucent macOS styling", "Native desktop styling"},
    Place{"System Settings › General › Login Items", "Desktop Settings › Startup Applications"},
    Place{"System Settings", "Desktop Settings"},
    // Screenshots are saved to the Pictures folder here, and sharp screens are HiDPI.
    Place{"(usually Desktop)", "(usually ~/Pictures/Screenshots)"},
    Place{"(e.g. Desktop)", "(e.g. ~/Pictures/Screenshots)"},
    Place{"retina previews", "HiDPI previews"},
};

const Modifier* modifierFor(QChar c) {
    for (const Modifier& m : modifiers) {
        if (c.unicode() == m.glyph)
            return &m;
    }
    return nullptr;
}

const KeyName* keyNameFor(QChar c) {
    for (const KeyName& k : keyNames) {
        if (c.unicode() == k.glyph)
            return &k;
    }
    return nullptr;
}

// Reads one chord at `pos` (a run of modifier glyphs and the key after it) and moves past it.
QString readChord(const QString& text, qsizetype& pos) {
    unsigned held = 0;
    while (pos < text.size()) {
        const Modifier* m = modifierFor(text[pos]);
        if (!m)
            break;
        held |= 1u << (m - modifiers.data());
        ++pos;
    }
    QStringList parts;
    for (std::size_t i = 0; i < modifiers.size(); ++i) {
        if (held & (1u << i))
            parts << QString::fromLatin1(modifiers[i].name);
    }
    if (pos < text.size()) {
        if (const KeyName* k = keyNameFor(text[pos])) {
            parts << QString::fromLatin1(k->name);
            ++pos;
        } else if (text[pos].isLetterOrNumber()) {
            // A named key ("Esc", "F5") or one character.
            qsizetype end = pos;
            while (end < text.size() && text[end].isLetterOrNumber())
                ++end;
            parts << text.mid(pos, end - pos);
            pos = end;
        } else if (!text[pos].isSpace() && held != 0) {
            const qsizetype len = text[pos].isHighSurrogate() && pos + 1 < text.size() ? 2 : 1;
            if (text[pos] != u'-') {
                parts << text.mid(pos, len);
                pos += len;
            }
        }
    }
    return parts.join(u'+');
}

} // namespace

QString KeyGlyphs::linuxChord(const QString& chord) {
    qsizetype pos = 0;
    QString out = readChord(chord, pos);
    return out + chord.mid(pos);
}

QString KeyGlyphs::linuxText(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar c = text[pos];
        const KeyName* alone = keyNameFor(c);
        if (modifierFor(c) || (alone && alone->alone)) {
            out += readChord(text, pos);
            continue;
        }
        out += c;
        ++pos;
    }
    for (const Place& p : places)
        out.replace(QString::fromUtf8(p.mac), QString::fromUtf8(p.desktop));
    return out;
}

} // namespace tandle
