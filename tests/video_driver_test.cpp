/*
 * Tests two decisions about the video driver from plain strings, without opening a display:
 * whether the driver in use counts as showing a window given the requested list, and whether
 * Wayland can be ruled out from its three settings.
 */
#include "platform/video_driver.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoDriverTest, ADriverThatShowsNothingServesOnlyWhenAskedForByName) {
  struct Case {
    int line;
    const char* driver;
    const char* requested;
    bool showsWindow;
  };
  // Requested names are split at commas and compared whole, without regard to case: "offscreen2"
  // does not ask for "offscreen", and the empty entry in "x11,,evdev" does no harm.
  const Case cases[] = {
      {__LINE__, "x11", "", true},
      {__LINE__, "wayland", "", true},
      {__LINE__, "KMSDRM", "", true},
      {__LINE__, "x11", "wayland,x11", true},
      // The fall-backs of a machine without a display.
      {__LINE__, "offscreen", "", false},
      {__LINE__, "dummy", "", false},
      {__LINE__, "evdev", "", false},
      {__LINE__, "offscreen", "x11", false},
      {__LINE__, "offscreen", "offscreen2", false},
      // Named by the user: in a list, in other letter case.
      {__LINE__, "offscreen", "offscreen", true},
      {__LINE__, "dummy", "x11,dummy", true},
      {__LINE__, "dummy", "DUMMY", true},
      {__LINE__, "evdev", "x11,,evdev", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(VideoDriverShowsWindow(c.driver, c.requested), c.showsWindow);
  }
}

TEST(VideoDriverTest, WaylandIsUnreachableOnlyWithoutAnAbsolutePathToItsSocket) {
  struct Case {
    int line;
    const char *runtimeDirectory, *display, *socket;
    bool unreachable;
  };
  // An empty runtime directory counts like a missing one, so the relative name "wayland-0" has
  // nothing to resolve against. An absolute display path or a socket number is enough without that
  // directory.
  const Case cases[] = {
      {__LINE__, nullptr, nullptr, nullptr, true},
      {__LINE__, "", "wayland-0", nullptr, true},
      {__LINE__, "run/user", nullptr, nullptr, true},  // not absolute: the library refuses it
      {__LINE__, "/run/user/1000", nullptr, nullptr, false},
      {__LINE__, nullptr, "/run/user/1000/wayland-0", nullptr, false},
      {__LINE__, nullptr, nullptr, "5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(WaylandUnreachable(c.runtimeDirectory, c.display, c.socket), c.unreachable);
  }
}

}  // namespace
