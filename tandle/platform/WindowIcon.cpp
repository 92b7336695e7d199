/*
 * Finds a running application's icon by asking the X server which windows exist and reading the
 * properties on them. A lookup opens a connection, takes the window list from the root window,
 * tests each window's ids against the application, and hands the icon property of a match to the
 * decoder, which picks one size and copies it into an image. Failed requests turn into empty
 * values along the way, so a window that vanishes midway is passed over and the search goes on.
 */
#include "tandle/platform/WindowIcon.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tandle {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free rather than
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    // The 0 (only_if_exists) makes the server create an unknown name, so a missing reply means the
    // request failed.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A whole property as bytes (format 8) or 32-bit items; empty when absent or on any error,
// such as a window that went away meanwhile.
template <typename T>
std::vector<T> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
    if (atom == XCB_ATOM_NONE)
        return {};
    // At most 16 MiB: the largest icon sets are a few hundred KiB.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4 * 1024 * 1024),
        nullptr));
    // An absent property comes back as a reply with format 0, so this test catches it as well as a
    // wrong item size.
    if (!reply || reply->format != sizeof(T) * 8)
        return {};
    const auto* data = static_cast<const T*>(xcb_get_property_value(reply.get()));
    // The reply gives its length in bytes, hence the division to get items.
    return std::vector<T>(data, data + xcb_get_property_value_length(reply.get()) / int(sizeof(T)));
}

// Cuts at the first NUL; for WM_CLASS, which holds two NUL-terminated strings, that yields the
// instance name.
QString text(const std::vector<char>& bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).section(QChar(0), 0, 0);
}

} // namespace

QImage WindowIcon::decode(const std::uint32_t* data, std::size_t count, int preferredSize) {
    const std::uint32_t* best = nullptr;
    std::size_t bestWidth = 0, bestHeight = 0;
    std::size_t i = 0;
    while (i + 2 <= count) {
        const std::size_t width = data[i], height = data[i + 1];
        // The size cap keeps the product from overflowing, and the loop condition keeps the
        // subtraction from wrapping. A bad entry ends the walk, since the next one can't be
        // located, but an image already chosen is kept.
        if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
            width * height > count - i - 2)
            break;
        // With 64 preferred and widths 16, 48, 128, 96, the choice moves through each in turn and
        // ends at 96: it grows until wide enough, then shrinks towards 64.
        const bool better =
            !best || (bestWidth < std::size_t(preferredSize)
                          ? width > bestWidth
                          : width >= std::size_t(preferredSize) && width < bestWidth);
        if (better) {
            best = data + i + 2;
            bestWidth = width;
            bestHeight = height;
        }
        i += 2 + width * height;
    }
    if (!best)
        return {};
    QImage image(int(bestWidth), int(bestHeight), QImage::Format_ARGB32);
    for (std::size_t y = 0; y < bestHeight; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(int(y)));
        for (std::size_t x = 0; x < bestWidth; ++x)
            line[x] = best[y * bestWidth + x];
    }
    return image;
}

QImage WindowIcon::forApplication(const QString& bundleID, const QString& wmClass,
                                  int preferredSize) {
    // An empty id must stop here: it would equal the empty text read from windows that lack the id
    // properties, and so match them.
    if (bundleID.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // A connection in error must be disconnected too, so the guard is in place before the check.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    if (!c || xcb_connection_has_error(c))
        return {};
    // Steps to the screen that DISPLAY names: ":0.1" gives number 1, one step past the first.
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int n = 0; n < screenNumber && it.rem; ++n)
        xcb_screen_next(&it);
    if (!it.rem)
        return {};
    const xcb_window_t root = it.data->root;
    const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t gtkId = internAtom(c, "_GTK_APPLICATION_ID");
    const xcb_atom_t kdeId = internAtom(c, "_KDE_NET_WM_DESKTOP_FILE");
    const xcb_atom_t icon = internAtom(c, "_NET_WM_ICON");

    std::vector<std::uint32_t> windows = property<std::uint32_t>(c, root, clientList);
    if (windows.empty()) {
        // Without a window manager the top-level windows are the root's children.
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (tree) {
            const auto* children = xcb_query_tree_children(tree.get());
            windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    // A reverse-domain id ("org.gnome.Calculator") also matches its last part as a class.
    const QString lastPart = bundleID.section(u'.', -1);
    const auto matches = [&](const QString& candidate) {
        const auto same = [&](const QString& other) {
            return !other.isEmpty() && candidate.compare(other, Qt::CaseInsensitive) == 0;
        };
        return !candidate.isEmpty() && (same(bundleID) || same(wmClass) || same(lastPart));
    };
    for (const xcb_window_t window : windows) {
        const auto wmClassBytes = property<char>(c, window, XCB_ATOM_WM_CLASS);
        const QString instance = text(wmClassBytes);
        const QString className =
            QString::fromUtf8(wmClassBytes.data(), qsizetype(wmClassBytes.size()))
                .section(QChar(0), 1, 1);
        // The two id properties must equal the id exactly, case included; only the WM_CLASS parts
        // are compared loosely.
        if (text(property<char>(c, window, gtkId)) != bundleID &&
            text(property<char>(c, window, kdeId)) != bundleID && !matches(instance) &&
            !matches(className))
            continue;
        const auto data = property<std::uint32_t>(c, window, icon);
        // A matching window without a usable icon does not end the search, as another window of
        // the application may carry one.
        if (QImage image = decode(data.data(), data.size(), preferredSize); !image.isNull())
            return image;
    }
    return {};
}

} // namespace tandle
