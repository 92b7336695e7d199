#pragma once

#include "core/capture/ExcludedApp.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandle {

// The user's own excluded applications as the settings edit them, read from and written back to
// the stored "excludedAppsJSON" text. Every form the capture rules honour is read: the array of
// objects and the older array of plain identifiers (each then named by its identifier). A value
// the capture rules cannot read either is left alone: no edit replaces it, so nothing the user
// once stored is lost by an edit. Pure functions; safe on any thread.
struct ExcludedAppsList {
    enum class Form {
        objects,          // the array of objects, or nothing stored
        plainIdentifiers, // the older array of identifiers; an edit rewrites it as objects
        unreadable,       // anything else; edits are refused
    };

    Form form = Form::objects;
    // The custom exclusions in stored order, built-in ones dropped, duplicates kept.
    std::vector<ExcludedApp> apps;

    bool isEditable() const { return form != Form::unreadable; }

    // Nothing stored reads as the empty list.
    static ExcludedAppsList decode(const std::optional<std::string>& stored);

    // The stored form of `apps` without built-in entries; none when a text is not UTF-8.
    static std::optional<std::string> encode(const std::vector<ExcludedApp>& apps);

    // The text to store after adding, or none when nothing is to be written: an unreadable
    // value, a built-in identifier or one already listed (the entry keeps its name and place).
    std::optional<std::string> adding(const std::string& bundleIdentifier,
                                      const std::string& name) const;
    // The text to store after removing every entry with this identifier; also written when
    // nothing was removed. None for an unreadable value.
    std::optional<std::string> removing(const std::string& bundleIdentifier) const;

    bool contains(std::string_view bundleIdentifier) const;
};

} // namespace tandle
