#pragma once
// The window in the user's language, beyond the wizard's own texts: Qt's
// texts (the folder dialog, the error box's button) from Qt's translations
// of the catalogue's language where they are installed, and the direction
// of the whole window.
namespace quilvern {

// Loads Qt's translation of the catalogue's language (qtbase_<language>.qm
// in Qt's translations folder) when there is one, and sets the layout
// direction; English: no translation, left to right. Needs the application
// object; may be called again after the language changed.
void UseUsersLanguageInQt();

}  // namespace quilvern
