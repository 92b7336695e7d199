#include "tandle/platform/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tandle {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether the server keeps pixels of `depth` as 32 bits each, in the byte order of a QImage on
// this machine: then the image's lines are the request's data as they stand.
bool takesImageAsItIs(const xcb_setup_t& setup, std::uint8_t depth) {
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if ((setup.image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian)
        return false;
    const xcb_format_t* formats = xcb_setup_pixmap_formats(&setup);
    const int count = xcb_setup_pixmap_formats_length(&setup);
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            return formats[i].bits_per_pixel == 32 && formats[i].scanline_pad == 32;
    return false;
}

// Takes the picture off the window once it is exposed: by then the server has drawn it, and from
// then on the toolkit paints. One per window, armed again by each new picture.
class DropOnExpose final : public QObject {
public:
    DropOnExpose(QWindow& window, xcb_connection_t* c, xcb_window_t id)
        : QObject(&window), c_(c), id_(id) {
        window.installEventFilter(this);
    }

    static void arm(QWindow& window, xcb_connection_t* c, xcb_window_t id) {
        auto* drop = window.findChild<DropOnExpose*>(QString(), Qt::FindDirectChildrenOnly);
        if (!drop)
            drop = new DropOnExpose(window, c, id);
        // The toolkit may have made the window anew since.
        drop->id_ = id;
        drop->armed_ = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (armed_ && event->type() == QEvent::Expose && window && window->isExposed()) {
            armed_ = false;
            const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
            xcb_change_window_attributes(c_, id_, XCB_CW_BACK_PIXMAP, &none);
            xcb_flush(c_);
        }
        return false;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t id_;
    bool armed_ = false;
};

// Runs what the window's own widgets were asked to do on a later turn (a layout, a scroll bar
// that shows once its range is known): by the first paint it would have run. In rounds, for what
// one round asks for in turn: a list's rows lay out the list, which sets its scroll bar's range,
// which shows the bar.
void settle(QWidget& window) {
    constexpr int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        QList<QPointer<QObject>> receivers{&window};
        for (QObject* child : window.findChildren<QObject*>())
            receivers << child;
        for (const QPointer<QObject>& receiver : receivers)
            if (receiver)
                QCoreApplication::sendPostedEvents(receiver, 0);
    }
}

} // namespace

bool giveFirstFrame(QWidget& window) {
    xcb_connection_t* c = connection();
    QWindow* handle = window.windowHandle();
    if (!c || !handle || !window.internalWinId() || window.size().isEmpty())
        return false;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    settle(window);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32) ||
        !takesImageAsItIs(*setup, geometry->depth))
        return false;

    // The window's pixels, as the toolkit would paint them: a see-through window starts clear.
    // As large as the window is on the server: a background smaller than its window is tiled.
    const bool seeThrough = geometry->depth == 32;
    const qreal ratio = handle->devicePixelRatio();
    const QSize pixels(geometry->width, geometry->height);
    QImage image(pixels, seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(seeThrough ? QColor(Qt::transparent) : window.palette().window().color());
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, geometry->depth, pixmap, id, std::uint16_t(pixels.width()),
                      std::uint16_t(pixels.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // As many lines a request as the server takes (less room for the request's own header).
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    const std::size_t lineBytes = std::size_t(image.bytesPerLine());
    const int linesEach = int(std::max<std::size_t>(1, maxBytes / lineBytes));
    for (int y = 0; y < pixels.height(); y += linesEach) {
        const int lines = std::min(linesEach, pixels.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(pixels.width()),
                      std::uint16_t(lines), 0, std::int16_t(y), 0, geometry->depth,
                      std::uint32_t(lines * lineBytes), image.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    // The window keeps the pixmap as long as it is its background.
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    DropOnExpose::arm(*handle, c, id);
    return true;
}

} // namespace tandle
