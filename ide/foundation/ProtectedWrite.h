// Writing a project file whole, through the program's one way of writing files
// (FileWrite); with a password the bytes are encrypted in memory first, so the
// clear text never reaches the disk. A file that already holds the same bytes
// is left as it is.
#pragma once

#include <QByteArray>
#include <QString>

class FileWriteBatch;

QByteArray encryptProjectBytes(const QByteArray &content, const QString &password);
bool writeProtectedFile(const QString &path, const QByteArray &content, const QString &password,
                        QString *error = nullptr);
// The same file as one of a batch that is committed later; false with the batch's error.
bool addProtectedFile(FileWriteBatch &batch, const QString &path, const QByteArray &content, const QString &password);
// Encrypts a file in place (build sources); one already encrypted is left as it is.
bool encryptFileInPlace(const QString &path, const QString &password, QString *error = nullptr);
