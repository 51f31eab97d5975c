#pragma once
// The program's pictures, embedded in it (drawn at build time by
// pictures/cntDrawPictures): the toolbar's buttons in their five looks, the
// picture of the splash and the About dialog, and the window icon.
#include <gdk-pixbuf/gdk-pixbuf.h>

enum class cntPicture { kToolbar, kSplash, kIcon };

// A new reference.
GdkPixbuf* LoadPicture(cntPicture picture);
