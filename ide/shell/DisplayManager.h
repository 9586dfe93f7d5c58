// Minimal HMI display of a project with an LCD: one default page, kept in
// "display.xml". The display subsystem replaces this class.
#pragma once

#include <QDomDocument>
#include <QObject>

class DisplayManager : public QObject
{
    Q_OBJECT
public:
    static DisplayManager *newDisplay(QObject *parent = nullptr);
    static DisplayManager *load(const QString &path, const QString &password, QObject *parent = nullptr);
    QByteArray toBytes() const;
    QDomDocument document() const { return m_document; }

private:
    explicit DisplayManager(QObject *parent) : QObject(parent) {}
    QDomDocument m_document;
};
