// Writing a project file whole: through a temporary file that replaces the old
// one only when everything was written; with a password the bytes are encrypted
// in memory first, so the clear text never reaches the disk. A file that already
// holds the same bytes (no password) is left as it is.
#pragma once

#include <QByteArray>
#include <QString>

QByteArray encryptProjectBytes(const QByteArray &content, const QString &password);
bool writeProtectedFile(const QString &path, const QByteArray &content, const QString &password,
                        QString *error = nullptr);
// Encrypts a file in place (build sources); one already encrypted is left as it is.
bool encryptFileInPlace(const QString &path, const QString &password, QString *error = nullptr);
