// Bodies for the CFC tests: an FBD element inside a project document, loaded
// into a body manager against the shipped block catalogue.
#pragma once

#include <QDomDocument>
#include <QString>
#include <QTextStream>
#include <memory>

#include "BlockLibraries.h"
#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "PouInterfaceStore.h"

inline const PouInterfaceStore *shippedCatalogue()
{
    static PouInterfaceStore *store = [] {
        auto *s = new PouInterfaceStore;
        const QString dist = QStringLiteral(NOXA_DIST_DIR);
        BlockLibraries::fillCatalogue(s, BlockLibraries::loadStandardFunctions(dist),
                                      BlockLibraries::loadStandardLibraries(dist), {});
        return s;
    }();
    return store;
}

struct LoadedBody
{
    explicit LoadedBody(const QString &fbdChildren = QString())
    {
        const QString text = QStringLiteral("<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\" "
                                            "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"><FBD>")
            + fbdChildren + QStringLiteral("</FBD></project>");
        document.setContent(text);
        fbd = document.documentElement().firstChildElement(QStringLiteral("FBD"));
        manager.reset(CFCManager::createFromXml(fbd, nullptr, shippedCatalogue()));
    }
    // Saves and reads the saved body into a new manager.
    std::unique_ptr<LoadedBody> reloaded()
    {
        manager->saveBody();
        QString children;
        QTextStream out(&children);
        for (QDomNode n = fbd.firstChild(); !n.isNull(); n = n.nextSibling())
            n.save(out, 0);
        return std::make_unique<LoadedBody>(children);
    }
    QString savedText()
    {
        manager->saveBody();
        QString s;
        QTextStream out(&s);
        fbd.save(out, 1);
        return s;
    }
    template<class T> T *item(int id) const { return dynamic_cast<T *>(manager->itemById(id)); }

    QDomDocument document;
    QDomElement fbd;
    std::unique_ptr<CFCManager> manager;
};
