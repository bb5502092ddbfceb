// SPDX-License-Identifier: MIT
#include "FreeMemory.h"

#include <QPixmapCache>

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnFreeMemoryToSystem()
{
    // The style's pictures of the information box's or a tool window's buttons: kept, they would
    // also wake the note once, 30 s on, for the cache to look at them again.
    QPixmapCache::clear();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
