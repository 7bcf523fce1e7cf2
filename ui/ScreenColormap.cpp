/*
 * Moves the application's X11 windows onto their screen's default colormap. An event filter on the
 * application catches each native window at its creation, and a single pass over the existing
 * windows covers those created earlier; both go through ColormapKeeper::take. The keeper is a
 * child of the application, so its presence there also marks the work as done.
 */
#include "ui/ScreenColormap.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace qv::ui {

namespace {

// Puts one native window on its screen's default colormap when it has the screen's default
// visual (any other visual needs a colormap of its own).
void takeTheDefaultColormap(xcb_connection_t* connection, xcb_window_t window) {
    // Both requests go out before either reply is awaited, so the two questions cost one round
    // trip to the X server.
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, window);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, window);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(connection, attributesAsked, nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, geometryAsked, nullptr);
    // A reply is null when its request failed, for instance because the window has gone; the
    // window is then left alone.
    if (attributes && geometry) {
        for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(connection)); s.rem; xcb_screen_next(&s)) {
            // A display can have several screens; the window's is the one whose root window
            // matches.
            if (s.data->root != geometry->root) continue;
            if (attributes->visual == s.data->root_visual && attributes->colormap != s.data->default_colormap) {
                const uint32_t colormap = s.data->default_colormap;
                xcb_change_window_attributes(connection, window, XCB_CW_COLORMAP, &colormap);
                xcb_flush(connection);
            }
            break;
        }
    }
    // xcb replies are allocated with malloc and belong to the caller; free accepts the null of a
    // failed request.
    std::free(attributes);
    std::free(geometry);
}

// Sees each native window as it is created, before it is shown.
class ColormapKeeper final : public QObject {
public:
    static constexpr const char* kName = "screenColormapKeeper";

    explicit ColormapKeeper(xcb_connection_t* connection) : QObject(qApp), connection_(connection) {
        setObjectName(kName);
    }

    void take(QWindow& window) const {
        // winId() would create a native window for a QWindow that has none yet, so the handle is
        // checked first.
        if (window.handle()) takeTheDefaultColormap(connection_, static_cast<xcb_window_t>(window.winId()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* window = qobject_cast<QWindow*>(watched)) take(*window);
        }
        // The event is only observed; returning true would keep it from the window.
        return false;
    }

private:
    xcb_connection_t* connection_;
};

}  // namespace

void useTheScreensColormap() {
    auto* application = qGuiApp;
    if (!application || application->findChild<ColormapKeeper*>(ColormapKeeper::kName, Qt::FindDirectChildrenOnly)) return;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    auto* keeper = new ColormapKeeper(connection);
    application->installEventFilter(keeper);
    for (QWindow* window : QGuiApplication::allWindows()) keeper->take(*window);
}

}  // namespace qv::ui
