/*
 * Checks how an application's icon is found on the X server and decoded. iconSet() builds property
 * values that feed decode() directly or are hung on windows in a private Xvfb server, where
 * forApplication() must find them by application id or window class. Malformed data, a window
 * without an icon, an unknown name and an unreachable server must all end in a null or smaller
 * whole image.
 */
#include "tandle/platform/WindowIcon.h"
#include "support/QtTestRegistry.h"

#include "tests/support/XvfbServer.h"

#include <QtTest>

#include <xcb/xcb.h>

#include <cstring>
#include <vector>

using namespace tandle;

namespace {

// A _NET_WM_ICON value with square icons of the given sides, each filled with its side as the
// blue channel so the test can tell which one was picked.
std::vector<std::uint32_t> iconSet(std::initializer_list<std::uint32_t> sides) {
    // Each icon is its width, its height and then width times height ARGB pixels, with the next
    // icon following directly.
    std::vector<std::uint32_t> data;
    for (const std::uint32_t side : sides) {
        data.push_back(side);
        data.push_back(side);
        data.insert(data.end(), side * side, 0xFF000000u | (side & 0xFF));
    }
    return data;
}

int picked(const std::vector<std::uint32_t>& data, int preferred) {
    // The size passed is a count of 32-bit values, not of bytes. A null image is reported as 0,
    // which no decoded icon can have as its width.
    const QImage image = WindowIcon::decode(data.data(), data.size(), preferred);
    return image.isNull() ? 0 : image.width();
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply->atom;
    // The xcb reply is allocated for the caller, who has to free it.
    free(reply);
    return a;
}

} // namespace

class WindowIconTest : public QObject {
    Q_OBJECT

private slots:
    void decodePicksTheSmallestAtLeastThePreferredSize() {
        // The sides are out of order on purpose of the check: taking the first icon that is large
        // enough would give 128 for a wish of 64.
        const auto data = iconSet({16, 128, 64, 32});
        QCOMPARE(picked(data, 64), 64);
        QCOMPARE(picked(data, 48), 64);
        QCOMPARE(picked(data, 100), 128);
        QCOMPARE(picked(data, 512), 128); // none is big enough: the largest
        QCOMPARE(picked(data, 8), 16);
        const QImage image = WindowIcon::decode(data.data(), data.size(), 32);
        QCOMPARE(image.pixel(3, 3), 0xFF000020u);
    }

    void decodeRefusesMalformedValues() {
        auto truncated = iconSet({16, 32});
        // A side of 32 promises 1024 pixels and only 1023 are left.
        truncated.resize(truncated.size() - 1); // the 32 icon lacks a pixel: only 16 is whole
        QCOMPARE(picked(truncated, 32), 16);
        QCOMPARE(picked({}, 32), 0);
        QCOMPARE(picked({5}, 32), 0);
        QCOMPARE(picked({0, 0}, 32), 0);
        // The sides multiply to 10,000,000,000, which does not fit in 32 bits; a wrapped product
        // must not pass for a size that the single pixel could fill.
        QCOMPARE(picked({100000, 100000, 1}, 32), 0);
    }

    void runningApplicationsIconIsReadFromItsWindow() {
        test::XvfbServer server;
        QVERIFY(server.running());
        xcb_connection_t* c = xcb_connect(server.display().c_str(), nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const auto makeWindow = [&](const char* wmClass, std::size_t classLength, const char* gtkId,
                                    const std::vector<std::uint32_t>& icon) {
            const xcb_window_t w = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            // WM_CLASS holds two strings, each ended by a NUL, so strlen() would stop after the
            // first. For calc and Calculator the length is 4 + 1 + 10 + 1 = 16.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                uint32_t(classLength), wmClass);
            if (gtkId)
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_GTK_APPLICATION_ID"),
                                    atom(c, "UTF8_STRING"), 8, uint32_t(std::strlen(gtkId)), gtkId);
            if (!icon.empty())
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_ICON"),
                                    XCB_ATOM_CARDINAL, 32, uint32_t(icon.size()), icon.data());
        };
        makeWindow("noicon\0NoIcon\0", 15, nullptr, {});
        makeWindow("calc\0Calculator\0", 16, "org.gnome.Calculator", iconSet({32, 64}));
        makeWindow("editor\0Editor\0", 14, nullptr, iconSet({48}));
        xcb_flush(c);
        // Waiting for any reply makes sure the server has handled every earlier request on this
        // connection, so the windows and their properties exist before the lookups start.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

        QCOMPARE(WindowIcon::forApplication("org.gnome.Calculator").width(), 64);
        QCOMPARE(WindowIcon::forApplication("calculator").width(), 64); // by WM_CLASS, any case
        QCOMPARE(WindowIcon::forApplication("org.example.Editor").width(), 48); // last part
        QCOMPARE(WindowIcon::forApplication("code", "Editor").width(), 48);     // StartupWMClass
        // Here a window matches but carries no icon; the next check has no matching window at all.
        QVERIFY(WindowIcon::forApplication("NoIcon").isNull());
        QVERIFY(WindowIcon::forApplication("org.example.Missing").isNull());
        // The server destroys a client's windows when it disconnects, so this has to come after
        // the lookups.
        xcb_disconnect(c);
    }

    void noXServerGivesNothing() {
        const QByteArray previous = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":99999");
        const QImage image = WindowIcon::forApplication("anything");
        // DISPLAY is put back before the check, because a failing QVERIFY leaves the function at
        // once.
        qputenv("DISPLAY", previous);
        QVERIFY(image.isNull());
    }
};

TANDLE_QTEST_GUILESS_MAIN(WindowIconTest);
#include "WindowIconTest.moc"
