/*
 * Shows the summon shortcut as two key caps and turns key events into calls on the recording
 * model. A click on a cap starts a stage in the model; its changed signal runs refresh, which
 * redraws the caps and puts the key filter on the application or takes it off. While the filter is
 * on, takeKey sends modifier keys to flagsChanged and other key presses to keyDown, and the model
 * saves through the hot-key centre. Its answer comes back through the model's refused and finished
 * states, which refresh reads again.
 */
#include "tandle/settings/ShortcutRecorderView.h"

#include "tandle/platform/KeyCode.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/X11KeyLayout.h"
#include "tandle/settings/FlatKeyCap.h"
#include "tandle/system/HotkeyCenter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace tandle {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Zero means that the key adds no bit to a chord; heldFlags and isModifierKey both rely on it.
uint32_t flagForKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Shift:
        return recorder_flags::shift;
    case Qt::Key_Control:
        return recorder_flags::command;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return recorder_flags::control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return recorder_flags::option;
    default:
        return 0;
    }
}

// The key's character without modifiers; Qt names printable keys by their character, special
// keys lie above Unicode.
QString characters(const QKeyEvent& event) {
    const int key = event.key();
    const char32_t c = char32_t(key);
    if (key >= 0x20 && key <= 0x10FFFF && QChar::isPrint(c))
        return QString::fromUcs4(&c, 1);
    return {};
}

struct PhysicalKey {
    uint32_t keyCode;
    char32_t character;
};

// The stored code of the key pressed, by the symbol it carries in the Latin group of the layout;
// none off X11 or for a key the stored codes do not name.
std::optional<PhysicalKey> physicalKey(const QKeyEvent& event) {
    // Either lookup may give nothing; takeKey then falls back to the Qt key and the native virtual
    // key.
    const auto keysym = x11_key_layout::shortcutKeysym(event.nativeScanCode());
    if (!keysym)
        return std::nullopt;
    const auto keyCode = keycode::keyCodeForKeysym(*keysym);
    if (!keyCode)
        return std::nullopt;
    return PhysicalKey{*keyCode, x11_key_layout::latinCharacter(*keysym)};
}

// Both functions hold the centre by reference, so it must outlive the model. Any update result
// other than registered counts as a refusal.
ShortcutRecorderModel::Hotkey hotkeyFor(HotkeyCenter& center) {
    return ShortcutRecorderModel::Hotkey{
        .current =
            [&center] {
                const QByteArray display = center.displayString.get().toUtf8();
                return RecordedShortcut{center.keyCode(), center.carbonModifiers(),
                                        std::string(display.constData(), display.size())};
            },
        .save =
            [&center](const RecordedShortcut& s) {
                return center.update(s.keyCode, s.carbonModifiers, fromUtf8(s.display)) ==
                       HotkeyUpdateResult::registered;
            }};
}

} // namespace

ShortcutRecorderView::ShortcutRecorderView(HotkeyCenter& hotkey, Executor& executor,
                                           QWidget* parent)
    : QWidget(parent), hotkey_(hotkey), model_(hotkeyFor(hotkey), executor),
      modifierCap_(new FlatKeyCap(this)), plus_(new QLabel(QStringLiteral("+"), this)),
      keyCap_(new FlatKeyCap(this)) {
    setObjectName(QStringLiteral("shortcutRecorder"));
    modifierCap_->setObjectName(QStringLiteral("modifierCap"));
    keyCap_->setObjectName(QStringLiteral("keyCap"));
    QFont plusFont = plus_->font();
    plusFont.setPixelSize(11);
    plusFont.setWeight(QFont::DemiBold);
    plus_->setFont(plusFont);
    QPalette plusPalette = plus_->palette();
    QColor plusColour = plusPalette.color(QPalette::PlaceholderText);
    // Fainter than placeholder text: an alpha of 0.5 comes out at 0.35. It is set as WindowText
    // because that is the role a label draws its text with.
    plusColour.setAlphaF(plusColour.alphaF() * 0.7f);
    plusPalette.setColor(QPalette::WindowText, plusColour);
    plus_->setPalette(plusPalette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(modifierCap_, 0, Qt::AlignVCenter);
    row->addWidget(plus_, 0, Qt::AlignVCenter);
    row->addWidget(keyCap_, 0, Qt::AlignVCenter);

    connect(modifierCap_, &QAbstractButton::clicked, this, [this] { model_.modifierCapTapped(); });
    connect(keyCap_, &QAbstractButton::clicked, this, [this] { model_.keyCapTapped(); });
    connections_.push_back(model_.changed.connect([this] { refresh(); }));
    connections_.push_back(hotkey_.displayString.changed.connect([this](const QString&) {
        // The shortcut can change while a cap records, also through the model's own save. A sync
        // then would overwrite the chord being put together, so only the redraw runs; the refusal
        // text names the current shortcut and needs it.
        if (!model_.isRecording())
            model_.syncFromHotkey();
        refresh();
    }));
    // The model's constructor loads the shortcut without firing changed, so the caps need this
    // first fill.
    refresh();
}

ShortcutRecorderView::~ShortcutRecorderView() {
    connections_.clear();
    // Destroyed while a cap records, the view gets no later refresh to take the filter off.
    if (filtering_)
        qApp->removeEventFilter(this);
}

// Takes everything from the model again, so it may run at any time and any number of times. The
// stage marks only the cap that records, while hover, confirmation and refusal colour both.
void ShortcutRecorderView::refresh() {
    const auto stage = model_.stage();
    const bool hovered = model_.isHovered();
    const bool refused = !model_.refusedDisplay().empty();
    modifierCap_->setCap(KeyGlyphs::linuxChord(fromUtf8(model_.modifierText())),
                         FlatKeyCap::lookFor(stage == ShortcutRecorderModel::Stage::modifiers,
                                             hovered, model_.isFinished(), refused));
    keyCap_->setCap(KeyGlyphs::linuxChord(fromUtf8(model_.keyText())),
                    FlatKeyCap::lookFor(stage == ShortcutRecorderModel::Stage::key, hovered,
                                        model_.isFinished(), refused));
    // The caps say why the chord did not take until the next recording starts.
    const QString refusal =
        refused ? KeyGlyphs::linuxChord(fromUtf8(model_.refusedDisplay())) +
                      QStringLiteral(" is taken by another application or not available; ") +
                      hotkey_.displayText() + QStringLiteral(" stays.")
                : QString();
    setToolTip(refusal);
    modifierCap_->setToolTip(refused ? refusal : QString::fromUtf8(modifierTip));
    keyCap_->setToolTip(refused ? refusal : QString::fromUtf8(keyTip));
    // The view's own tip is the refusal or empty, so the description never repeats the caps' click
    // hints.
    setAccessibleDescription(toolTip());

    // Only one key filter, and only while a cap records.
    if (model_.isRecording() != filtering_) {
        // The step from the modifiers stage to the key stage also fires changed, but recording
        // stays on, so the filter is left in place.
        filtering_ = model_.isRecording();
        if (filtering_)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
}

// The lock and Hyper keys carry no chord bit but count as modifiers here. They go to flagsChanged
// instead of keyDown, so pressing Caps Lock in the key stage does not record it as the shortcut's
// key.
bool ShortcutRecorderView::isModifierKey(int qtKey) {
    return flagForKey(qtKey) != 0 || qtKey == Qt::Key_CapsLock || qtKey == Qt::Key_NumLock ||
           qtKey == Qt::Key_Hyper_L || qtKey == Qt::Key_Hyper_R;
}

// With Ctrl held, pressing Shift gives 0x100000 | 0x20000 = 0x120000, whether or not Qt already
// counts Shift. Releasing Shift gives 0x100000, and releasing Ctrl gives 0, which is what tells
// the model that the chord is complete.
uint32_t ShortcutRecorderView::heldFlags(const QKeyEvent& event) {
    const Qt::KeyboardModifiers m = event.modifiers();
    uint32_t flags = 0;
    if (m & Qt::ShiftModifier)
        flags |= recorder_flags::shift;
    if (m & Qt::ControlModifier)
        flags |= recorder_flags::command;
    if (m & Qt::MetaModifier)
        flags |= recorder_flags::control;
    if (m & Qt::AltModifier)
        flags |= recorder_flags::option;
    // Whether the modifiers of a modifier key's own event count it differs between platforms;
    // the key itself says what changed.
    if (const uint32_t own = flagForKey(event.key()))
        flags = event.type() == QEvent::KeyPress ? (flags | own) : (flags & ~own);
    return flags;
}

// Modifier keys count on press and on release, since a chord ends when the last one is let go.
// Other keys count on press only; their release is swallowed without effect.
void ShortcutRecorderView::takeKey(const QKeyEvent& event) {
    if (isModifierKey(event.key())) {
        model_.flagsChanged(heldFlags(event));
        return;
    }
    if (event.type() != QEvent::KeyPress)
        return;
    uint32_t keyCode = keycode::unknown;
    QString typed = characters(event);
    // Escape is settled by the Qt key alone, so cancelling does not depend on the scan code being
    // resolved.
    if (event.key() == Qt::Key_Escape) {
        keyCode = keycode::escape;
    } else if (const auto physical = physicalKey(event)) {
        // The key itself, as the grab will take it: under a Cyrillic layout the B key types
        // "и", yet it is the B key that Ctrl+B grabs.
        keyCode = physical->keyCode;
        // A zero character means the symbol has none; the text Qt gave then stays.
        if (physical->character)
            typed = QString::fromUcs4(&physical->character, 1);
    } else {
        // The Qt key comes first, then the native virtual key read as a keysym. If neither has a
        // stored code, keyDown still gets the press, with the unknown code.
        keyCode = keycode::keyCodeForQtKey(event.key()).value_or(keycode::unknown);
        if (keyCode == keycode::unknown && event.nativeVirtualKey() != 0)
            keyCode =
                keycode::keyCodeForKeysym(event.nativeVirtualKey()).value_or(keycode::unknown);
    }
    const QByteArray glyph = HotkeyCenter::keySymbol(keyCode, typed).toUtf8();
    model_.keyDown(keyCode, std::string(glyph.constData(), glyph.size()));
}

// Installed on the application, this sees the events of all its objects. Returning true ends
// delivery, so a recorded key neither types into a field nor moves the focus; events other than
// keys go on as usual.
bool ShortcutRecorderView::eventFilter(QObject* watched, QEvent* event) {
    if (!model_.isRecording())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted, no shortcut of any window runs; the key press then reaches this filter.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        takeKey(static_cast<QKeyEvent&>(*event));
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShortcutRecorderView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sync fires no changed signal, so the refresh has to follow by hand.
    model_.syncFromHotkey();
    refresh();
}

void ShortcutRecorderView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The cancel fires changed, and the refresh from it removes the key filter. Without it a
    // hidden recorder would go on swallowing the application's keys.
    model_.cancel();
}

void ShortcutRecorderView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The model takes the hover only when idle and not showing the confirmation. A recording
    // clears it, and it comes back only when the pointer enters again.
    model_.setHovered(true);
}

void ShortcutRecorderView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    model_.setHovered(false);
}

} // namespace tandle
