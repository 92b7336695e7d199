/*
 * Works out an application's id and name from properties on its window, matched against the
 * desktop entries. Each property is fetched with a blocking round trip to the X server, after
 * another that looks up its atom. Missing values become empty strings, which drive the choice
 * between the sources.
 */
#include "tandle/platform/X11ApplicationIdentity.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tandle {

namespace {

// xcb allocates replies with malloc, so they must be released with free.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::optional<QString> nonEmpty(const QString& s) {
    return s.isEmpty() ? std::nullopt : std::optional(s);
}

} // namespace

// The atom is created if the server does not know the name yet; 0 means the request failed.
std::uint32_t x11::atom(xcb_connection_t* connection, const char* name) {
    auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                         &std::free);
    return reply ? reply->atom : 0;
}

std::optional<QByteArray> x11::property(xcb_connection_t* connection, std::uint32_t window,
                                        const char* name, std::uint32_t type) {
    // The length counts 4-byte units, so at most 16384 bytes are returned and a longer value is
    // cut off there.
    auto cookie = xcb_get_property(connection, 0, window, atom(connection, name), type, 0, 4096);
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error),
                                          &std::free);
    std::free(error); // BadWindow when the window has gone: the same as no property
    // A property of another type than the one asked for still reports its actual type, so it gives
    // an empty array, not nullopt.
    if (!reply || reply->type == XCB_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

X11ApplicationIdentity X11ApplicationIdentity::of(xcb_connection_t* connection,
                                                  std::uint32_t window,
                                                  const DesktopEntries& entries) {
    const auto text = [&](const char* name, std::uint32_t type) {
        return x11::property(connection, window, name, type).value_or(QByteArray());
    };
    // The value holds two strings, each ended by a zero byte: "xterm\0XTerm\0" splits into
    // "xterm", "XTerm" and an empty rest. value() gives an empty array where a part is missing.
    const QList<QByteArray> wmClass = text("WM_CLASS", XCB_ATOM_STRING).split('\0');
    const QString instance = QString::fromLocal8Bit(wmClass.value(0));
    const QString cls = QString::fromLocal8Bit(wmClass.value(1));
    const QString gtkId = QString::fromUtf8(text("_GTK_APPLICATION_ID", XCB_GET_PROPERTY_TYPE_ANY));
    const QString kdeId =
        QString::fromUtf8(text("_KDE_NET_WM_DESKTOP_FILE", XCB_GET_PROPERTY_TYPE_ANY));

    X11ApplicationIdentity identity;
    std::optional<DesktopEntry> entry;
    if (const QString declared = !gtkId.isEmpty() ? gtkId : kdeId; !declared.isEmpty()) {
        // The declared id stands even if no entry has it; the name then comes from the window
        // class.
        identity.id = declared;
        entry = entries.byId(declared);
    } else if ((entry = entries.forWindowClass(instance, cls))) {
        identity.id = entry->id;
    } else {
        identity.id = nonEmpty(!cls.isEmpty() ? cls : instance);
    }
    // An entry with an empty name leaves the name unset; the class is used only when there is no
    // entry.
    identity.name = entry ? nonEmpty(entry->name) : nonEmpty(!cls.isEmpty() ? cls : instance);
    return identity;
}

} // namespace tandle
