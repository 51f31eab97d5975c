/*
 * Finds the embedded picture by its resource path and decodes it from memory; null comes back when
 * the lookup or the decoding fails, otherwise the caller owns the new pixbuf.
 */
#include "shell/app/cntPictures.h"

#include <gio/gio.h>

// Made by glib-compile-resources from pictures/quorvel.gresource.xml.
extern "C" GResource* quorvel_pictures_get_resource();

GdkPixbuf* LoadPicture(cntPicture picture) {
  const char* path = picture == cntPicture::kToolbar  ? "/org/orvanta/quorvel/toolbar.png"
                     : picture == cntPicture::kSplash ? "/org/orvanta/quorvel/splash.png"
                                                      : "/org/orvanta/quorvel/icon.png";
  GBytes* bytes = g_resource_lookup_data(quorvel_pictures_get_resource(), path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return nullptr;
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
  // The pixbuf is decoded by now, so neither the stream nor the bytes are needed further.
  g_object_unref(stream);
  g_bytes_unref(bytes);
  return pixbuf;
}
