// Password-protected project files: "ENC1", a 16-byte vector, then
// AES-256-CBC of the check marker and the file's bytes, key SHA-256(password).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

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
// The text of a project file, decrypted when needed; asks for the password when none is given
// and tells of a file it cannot read.
QString openProtectedProject(const QString &path, QString &password, UserPrompts &prompts);
// The same through the process-wide prompt and warning below.
QString openProtectedProject(const QString &path, QString &password);

// The plaintext of the format before encryption: marker, content and padding.
QByteArray encryptedFilePlaintext(const QByteArray &content);

// How openProtectedProject without prompts talks to the user; dialogs unless replaced.
using PasswordPrompt = std::function<QString(bool *accepted)>;
using ProtectedFileWarning = std::function<void(const QString &title, const QString &text)>;
void setPasswordPrompt(PasswordPrompt prompt);
void setProtectedFileWarning(ProtectedFileWarning warning);
