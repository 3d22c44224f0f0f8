#pragma once

#include "skin/memory_library.h"

// The two start-up steps of the window skin, made with the embedded library image and skin data.
// Both results may be ignored: without the skin (a build without the files, another platform) the
// library is not mapped, attaching does nothing and the windows keep the platform's own look. Nothing
// is shown to the user either way.
namespace jiema {

// Before any window exists: maps the embedded skin library image into `library` (no import resolver).
bool LoadEmbeddedSkin(MemoryLibrary& library);

// Once the main window has been created: attaches the embedded skin data (empty password, no
// numbers) through the configured export of the library mapped by LoadEmbeddedSkin. The export's
// result; 0 when no export name is configured or the library has no such export.
int AttachEmbeddedSkin(const MemoryLibrary& library);

}  // namespace jiema
