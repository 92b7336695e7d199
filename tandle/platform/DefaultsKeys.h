/*
 * Pairs each user-defaults key with a compile-time constant, named after it with "Default" added,
 * that stands in while nothing is stored; the two entries whose absence has its own meaning have
 * no such constant. Nothing here reads or writes a value, so a reader has to pass the matching
 * constant itself. The key strings are what stored values are found by: changing one leaves a
 * value saved under the old string unread, and the default applies again.
 */
#pragma once

// The user-defaults keys and the value each one has while it is absent. Read and write them
// through UserDefaults with these names so that every component agrees on spelling and defaults.
namespace tandle::defaults {

inline constexpr const char* displayStyle = "displayStyle";
inline constexpr const char* displayStyleDefault = "popover";

inline constexpr const char* shortcutStyle = "shortcutStyle";
inline constexpr const char* shortcutStyleDefault = "fullAtPointer";

inline constexpr const char* menuBarIconStyle = "menuBarIconStyle";
inline constexpr const char* menuBarIconStyleDefault = "sprout";

inline constexpr const char* animateMenuBarIcon = "animateMenuBarIcon";
// True while absent, so a read that takes a missing value as false would turn this off; pass this
// constant along.
inline constexpr bool animateMenuBarIconDefault = true;

inline constexpr const char* showPasteboardText = "showPasteboardText";
inline constexpr bool showPasteboardTextDefault = false;

inline constexpr const char* showStackCountBadge = "showStackCountBadge";
inline constexpr bool showStackCountBadgeDefault = true;

inline constexpr const char* appTheme = "appTheme";
inline constexpr const char* appThemeDefault = "tandleCream";

inline constexpr const char* showTimestamps = "showTimestamps";
inline constexpr bool showTimestampsDefault = true;

inline constexpr const char* pasteAllDelimiter = "pasteAllDelimiter";
// One real newline character, not a backslash followed by "n".
inline constexpr const char* pasteAllDelimiterDefault = "\n";

inline constexpr const char* pasteStackLoops = "pasteStackLoops";
inline constexpr bool pasteStackLoopsDefault = false;

inline constexpr const char* excludedAppsJSON = "excludedAppsJSON";
// An empty JSON array rather than an empty string, so the default parses like any stored list.
inline constexpr const char* excludedAppsJSONDefault = "[]";

// A date; absent by default, which means recording is not paused.
inline constexpr const char* pauseRecordingUntil = "pauseRecordingUntil";

inline constexpr const char* autoCleanupInterval = "autoCleanupInterval";
// A word, not a number: code that turns this setting into a duration has to handle it separately.
inline constexpr const char* autoCleanupIntervalDefault = "never";

inline constexpr const char* deleteScreenshotAfterPaste = "deleteScreenshotAfterPaste";
inline constexpr bool deleteScreenshotAfterPasteDefault = false;

inline constexpr const char* deleteScreenshotFileOnDelete = "deleteScreenshotFileOnDelete";
inline constexpr bool deleteScreenshotFileOnDeleteDefault = false;

inline constexpr const char* suppressScreenshotFileDeleteAlert =
    "suppressScreenshotFileDeleteAlert";
inline constexpr bool suppressScreenshotFileDeleteAlertDefault = false;

inline constexpr const char* suppressStagedDeleteAlert = "suppressStagedDeleteAlert";
inline constexpr bool suppressStagedDeleteAlertDefault = false;

inline constexpr const char* settingsSelectedTab = "settingsSelectedTab";
inline constexpr const char* settingsSelectedTabDefault = "general";

inline constexpr const char* sidePanelEdge = "sidePanelEdge";
inline constexpr const char* sidePanelEdgeDefault = "right";

inline constexpr const char* sidePanelPinned = "sidePanelPinned";
inline constexpr bool sidePanelPinnedDefault = false;

inline constexpr const char* hasCompletedOnboarding = "hasCompletedOnboarding";
inline constexpr bool hasCompletedOnboardingDefault = false;

// Stored as the original virtual key code and modifier mask; converted at the key-grab boundary.
inline constexpr const char* hotkeyKeyCode = "hotkeyKeyCode";
inline constexpr int hotkeyKeyCodeDefault = 11;

inline constexpr const char* hotkeyModifiers = "hotkeyModifiers";
// Belongs with hotkeyKeyCodeDefault and hotkeyDisplayDefault: the three describe one shortcut.
inline constexpr int hotkeyModifiersDefault = 256;

inline constexpr const char* hotkeyDisplay = "hotkeyDisplay";
// Plain text that nothing here derives from the key code or the mask, so a change to either
// default needs this one changed by hand.
inline constexpr const char* hotkeyDisplayDefault = "Ctrl+B";

// Data; absent by default.
inline constexpr const char* screenshotFolderBookmark = "screenshotFolderBookmark";

} // namespace tandle::defaults
