/*
 * Each function opens its own connection to the display, sends requests to a window that another
 * client may own and closes the connection again. Xlib keeps one error handler for the whole
 * process, so both install ignoreErrors for their requests and put the previous handler back
 * afterwards.
 */
#include "platform/x11_client.h"

#include <X11/Xlib.h>

// A window that is already gone must fail the request, not end the test program.
static int ignoreErrors(Display*, XErrorEvent*) { return 0; }

int x11SendWindowClose(const std::string& display, unsigned long window) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 1;
  XErrorHandler previous = XSetErrorHandler(ignoreErrors);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  ev.xclient.data.l[1] = CurrentTime;
  // With no event mask the server delivers the event to the client that created the window.
  Status sent = XSendEvent(d, window, False, NoEventMask, &ev);
  XSync(d, False);
  XCloseDisplay(d);
  XSetErrorHandler(previous);
  return sent ? 0 : 1;
}

int x11SpoilAndExpose(const std::string& display, unsigned long window) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 1;
  XErrorHandler previous = XSetErrorHandler(ignoreErrors);
  XWindowAttributes a{};
  int result = 1;
  if (XGetWindowAttributes(d, window, &a)) {
    GC gc = XCreateGC(d, window, 0, nullptr);
    XSetForeground(d, gc, BlackPixel(d, DefaultScreen(d)));
    XFillRectangle(d, window, gc, 0, 0, (unsigned)a.width, (unsigned)a.height);
    XFreeGC(d, gc);
    XSync(d, False);
    // A width and height of 0 reach to the window's right and bottom edges; the final True asks
    // for the Expose events.
    XClearArea(d, window, 0, 0, 0, 0, True);
    XSync(d, False);
    result = 0;
  }
  XCloseDisplay(d);
  XSetErrorHandler(previous);
  return result;
}
