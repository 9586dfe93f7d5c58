// Bodies for the CFC tests: an FBD element inside a project document, loaded
// into a body manager against the shipped block catalogue.
#pragma once

#include <QDomDocument>
#include <QString>
#include <QTextStream>
#include <memory>

#include "project/BlockLibraries.h"
#include "cfc/CFCManager.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CfcBodyManagerFactory.h"
#include "project/plc_pou.h"
#include "cfc/CfcBlockElement.h"
#include "cfc/CfcBranchConnectPoint.h"
#include "cfc/CfcLineElement.h"
#include "project/PouInterfaceStore.h"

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
    // withPou: the empty body of a program POU "Main" whose variables the editor declares.
    explicit LoadedBody(const QString &fbdChildren = QString(), bool withPou = false)
    {
        if (withPou) {
            loadPou();
            return;
        }
        const QString text = QStringLiteral("<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\" "
                                            "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"><FBD>")
            + fbdChildren + QStringLiteral("</FBD></project>");
        document.setContent(text);
        fbd = document.documentElement().firstChildElement(QStringLiteral("FBD"));
        manager.reset(CFCManager::createFromXml(fbd, nullptr, shippedCatalogue()));
    }
    void loadPou()
    {
        document.setContent(QStringLiteral("<pou name=\"Main\" pouType=\"program\"><interface><localVars/>"
                                           "</interface><body><FBD/></body></pou>"));
        CfcBodyManagerFactory factory(shippedCatalogue());
        pou.reset(PlcPou::createFromXml(document.documentElement(), nullptr, &factory));
        fbd = document.documentElement().firstChildElement(QStringLiteral("body")).firstChildElement(QStringLiteral("FBD"));
        manager.reset(pou ? static_cast<CFCManager *>(pou->bodyManager()) : nullptr);
    }
    ~LoadedBody()
    {
        // The POU owns its body manager.
        if (pou)
            manager.release();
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
    std::unique_ptr<PlcPou> pou;
    std::unique_ptr<CFCManager> manager;
};

// A line attached at both ends and registered in the scene.
inline CfcLineElement *linkItems(CFCgraphicsScene *scene, CfcElementWithPins *from, const PinTypeAndInex &out,
                                 CfcElementWithPins *to, const PinTypeAndInex &in)
{
    // Routed as a loaded line is, so that the first save already holds its bend points.
    const QPoint start = roundedPoint(from->pos()) + from->pinConnectPoint(out);
    const QPoint end = roundedPoint(to->pos()) + to->pinConnectPoint(in);
    auto *line = new CfcLineElement(from, out, to, in, segmentsThrough(start, {}, end));
    from->attachLine(out, line);
    to->attachLine(in, line);
    scene->addLine(line, -1);
    return line;
}

// A function block with inputs IN1.. and one output, placed in the scene.
inline CfcBlockElement *addAndBlock(CFCgraphicsScene *scene, int inputs, int x, int y)
{
    BlockDescription d;
    d.name = QStringLiteral("AND");
    for (int i = 0; i < inputs; ++i)
        d.inputs << QStringLiteral("IN%1").arg(i + 1);
    d.outputs << QStringLiteral("OUT");
    CfcBlockElement *b = CfcBlockElement::create(d, QString());
    scene->addElement(b, -1);
    b->setPos(x, y);
    return b;
}

// Diamonds in a chain: a branch point feeds two blocks that a third joins; the
// blocks in order, the first one first.
inline QList<CfcBlockElement *> addDiamondChain(CFCgraphicsScene *scene, int count)
{
    const PinTypeAndInex out0(PinTypeAndInex::OutputPin, 0);
    CfcBlockElement *top = addAndBlock(scene, 1, 0, 0);
    QList<CfcBlockElement *> all {top};
    for (int i = 0; i < count; ++i) {
        auto *left = addAndBlock(scene, 1, 200 + 400 * i, -100);
        auto *right = addAndBlock(scene, 1, 200 + 400 * i, 100);
        auto *join = addAndBlock(scene, 2, 400 + 400 * i, 0);
        auto *bp = new CfcBranchConnectPoint;
        scene->addElement(bp, -1);
        linkItems(scene, top, out0, bp, PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0));
        linkItems(scene, bp, PinTypeAndInex(PinTypeAndInex::BranchOutputPin1, 0), left,
                  PinTypeAndInex(PinTypeAndInex::InputPin, 0));
        linkItems(scene, bp, PinTypeAndInex(PinTypeAndInex::BranchOutputPin2, 0), right,
                  PinTypeAndInex(PinTypeAndInex::InputPin, 0));
        linkItems(scene, left, out0, join, PinTypeAndInex(PinTypeAndInex::InputPin, 0));
        linkItems(scene, right, out0, join, PinTypeAndInex(PinTypeAndInex::InputPin, 1));
        all << left << right << join;
        top = join;
    }
    return all;
}
