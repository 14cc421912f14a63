/*
 * Reads the window manager's frame widths over the xcb connection that Qt already holds.
 * NativeFrameMargins first rules out other platforms and windows for which Qt reports no frame;
 * FrameExtents then waits for two replies, the atom's and the property's. The caller's margins are
 * written only on success.
 */
#include "calculator/platform/NativeFrame.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

// _NET_FRAME_EXTENTS of the window (left, right, top, bottom), which the
// window manager sets on the client window; false when there is none.
bool FrameExtents(xcb_connection_t* connection, xcb_window_t window, QMargins& extents) {
    static const char kName[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(kName), kName), nullptr);
    // The request asks for an existing atom only, so a name nobody has interned gives
    // XCB_ATOM_NONE below.
    if (atom == nullptr) return false;
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    if (name == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (reply == nullptr) return false;
    // Four 32-bit values make 16 bytes; an absent property has format 0 and fails here.
    const bool found = reply->format == 32 && xcb_get_property_value_length(reply) == 16;
    if (found) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // QMargins takes left, top, right, bottom, so property values 1, 2, 30, 4 become
        // QMargins(1, 30, 2, 4).
        extents = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                           static_cast<int>(values[3]));
    }
    std::free(reply);
    return found;
}

}  // namespace

bool NativeFrameMargins(QWindow& window, QMargins& frame) {
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr || window.frameMargins().isNull()) return false;
    return FrameExtents(x11->connection(), static_cast<xcb_window_t>(window.winId()), frame);
}

}  // namespace velmora
