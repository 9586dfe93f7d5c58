// A file the program could not read is kept beside itself before a save writes
// over it, so that nothing of the user's is lost.
#pragma once

#include <QString>

// Renames path to "<path>.unread", or the first free "<path>.unread.<n>";
// the new path in keptPath. False, with the reason in error, when it stays.
bool keepUnreadableFile(const QString &path, QString *keptPath, QString *error);
