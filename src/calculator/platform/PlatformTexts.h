// The toolkit's own texts, such as the entries of the fields' context menu,
// in the window's language: Russian, from the toolkit's own catalogue
// (Debian package qt6-translations-l10n).
#pragma once

namespace velmora {

// Loads the toolkit's Russian texts into the running application, once;
// false when the catalogue is not installed, and the texts stay English.
bool LoadPlatformTexts();

}  // namespace velmora
