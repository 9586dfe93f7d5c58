// A file the program could not read, or read only in part, is kept beside
// itself before a save writes over it, so that nothing of the user's is lost.
#pragma once

#include <QString>

// Copies path to "<path>.unread", or the first free "<path>.unread.<n>"; the copy's
// path in keptPath. The file itself stays until the save replaces it, so a save that
// fails leaves it too. False, with the reason in error, when no copy was made.
bool keepUnreadableFile(const QString &path, QString *keptPath, QString *error);
