// Password-protected project files: "ENC1", a 16-byte vector, then
// AES-256-CBC of the check marker and the file's bytes, key SHA-256(password).
#pragma once

#include <QByteArray>
#include <QString>

class UserPrompts;

QByteArray sha256OfString(const QString &text);
QByteArray randomIv16();
bool isEncryptedFile(const QString &path);
// True when the file is stored encrypted with that password afterwards.
bool encryptFile(const QString &path, const QString &password);
// The plaintext with the check marker still at its start; empty on failure.
QString decryptFileToBytes(const QString &path, const QString &password);
// Decrypts in place with a key that is already a digest.
bool decryptFile(const QString &path, const QByteArray &key);
// The text of a project file, decrypted when needed; asks the caller's prompts for the password
// when none is given and tells them of a file it cannot read.
QString openProtectedProject(const QString &path, QString &password, UserPrompts &prompts);

// The plaintext of the format before encryption: marker, content and padding.
QByteArray encryptedFilePlaintext(const QByteArray &content);
