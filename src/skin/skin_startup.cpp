/*
 * Feeds the embedded image, export name and skin data to MemoryLibrary and AttachSkin; loading has
 * to come before attaching.
 */
#include "skin/skin_startup.h"

#include "skin/embedded_skin.h"
#include "skin/skin_attach.h"

namespace jiema {

bool LoadEmbeddedSkin(MemoryLibrary& library) {
  return library.Load(EmbeddedSkinImage());
}

int AttachEmbeddedSkin(const MemoryLibrary& library) {
  return AttachSkin(library, EmbeddedSkinExport(), EmbeddedSkinData(), "");
}

}  // namespace jiema
