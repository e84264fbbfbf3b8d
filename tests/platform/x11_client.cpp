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
  Status sent = XSendEvent(d, window, False, NoEventMask, &ev);
  XSync(d, False);
  XCloseDisplay(d);
  XSetErrorHandler(previous);
  return sent ? 0 : 1;
}
