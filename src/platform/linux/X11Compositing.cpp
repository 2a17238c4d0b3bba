/*
 * Looks for an owned compositing manager selection, screen by screen, over the connection that Qt
 * already holds. Each screen costs up to two blocking round trips, and the first owner found ends
 * the search.
 */
#include "platform/linux/X11Compositing.h"

#include "platform/linux/XcbReply.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace lorvane::X11 {

namespace {

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool compositingActive()
{
    xcb_connection_t* xcb = connection();
    if (!xcb)
        return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(xcb));
    for (int screen = 0; screen < screens; ++screen) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        // The 1 asks for an existing atom only: a name never interned gives XCB_ATOM_NONE, and a
        // selection without an atom can have no owner.
        const XcbReply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 1, uint16_t(name.size()), name.constData()), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE)
            continue;
        const XcbReply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, atom->atom), nullptr));
        if (owner && owner->owner != XCB_WINDOW_NONE)
            return true;
    }
    return false;
}

} // namespace lorvane::X11
