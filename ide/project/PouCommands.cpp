/*
 * Brings POU elements into a project from a library file or the clipboard, and puts one POU out as
 * clipboard text. Every way in ends in adoptPouElement, which checks the name, copies the element
 * into the project document and has the project build a PlcPou from it. The clipboard calls are
 * layered, pastePou over pasteMimeData over pasteText and copyPou over clipboardText, so that the
 * inner ones need no GUI application. A failure gives null or an empty result, and refusals
 * receives a text only for a refused name.
 */
#include "PouCommands.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include "PlcDocumentFile.h"
#include "foundation/XmlDocumentReader.h"
#include "Project.h"
#include "foundation/Utils.h"
#include "plc_pou.h"
#include "foundation/XmlTextWriter.h"

namespace PouCommands {
const QString clipboardFormat = QStringLiteral("CopyPou");

namespace {
PlcPou *adoptPouElement(Project *project, const QDomElement &source, QStringList *refusals)
{
    QDomElement pous = project->pousElement();
    if (pous.isNull())
        return nullptr;
    // The name is checked before the document is touched, so a refused POU leaves no element
    // behind.
    const QString refusal = Project::pouNameRefusal(source.attribute(QStringLiteral("name")));
    if (!refusal.isEmpty()) {
        if (refusals)
            *refusals << refusal;
        return nullptr;
    }
    // A node belongs to one document, so the source cannot simply be appended. importNode makes a
    // deep copy owned by the project's document, and the attribute removed next goes from that
    // copy only.
    QDomElement copy = project->document().importNode(source, true).toElement();
    copy.removeAttribute(QStringLiteral("isUserImpot"));
    pous.appendChild(copy);
    return project->addPouFromXml(copy);
}
} // namespace

QList<PlcPou *> importPous(Project *project, const QString &libraryPath, QStringList *refusals)
{
    QList<PlcPou *> created;
    QFile file(libraryPath);
    if (!project || !file.open(QIODevice::ReadOnly))
        return created;
    QDomDocument library;
    if (!PlcDocumentFile::parse(file.readAll(), &library, nullptr))
        return created;
    const QDomElement pous = xmlFindChildElement(library.documentElement(), QStringLiteral("pous"));
    for (QDomElement e = pous.firstChildElement(QStringLiteral("pou")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("pou"))) {
        // A refused POU does not stop the import: of three POUs with the second refused, the first
        // and third are returned.
        if (PlcPou *pou = adoptPouElement(project, e, refusals))
            created << pou;
    }
    return created;
}

QByteArray clipboardText(Project *project, const QString &pouName)
{
    PlcPou *pou = project && !pouName.isEmpty() ? project->findPou(pouName) : nullptr;
    if (!pou || pou->pouElement().isNull())
        return QByteArray();
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("root"));
    doc.appendChild(root);
    QDomElement copy = doc.importNode(pou->pouElement(), true).toElement();
    // The POU's current name goes over the copied attribute. The copy lives in its own document,
    // so the project's element does not change.
    copy.setAttribute(QStringLiteral("name"), pou->name());
    root.appendChild(copy);
    return xmlDocumentBytes(doc);
}

PlcPou *pasteText(Project *project, const QByteArray &text, QStringList *refusals)
{
    if (!project)
        return nullptr;
    QDomDocument doc;
    // Clipboard data may carry a terminating zero byte, which XML does not allow. Of "<root/>"
    // followed by a zero, only the seven characters before it are parsed; without a zero indexOf
    // gives -1 and the whole text is used.
    const int zero = text.indexOf('\0');
    if (!XmlDocumentReader::parse(zero < 0 ? text : text.left(zero), &doc, nullptr))
        return nullptr;
    // The search covers all depths below the root. None or several matches are refused, rather
    // than taking the first.
    const QDomNodeList pous = doc.documentElement().elementsByTagName(QStringLiteral("pou"));
    if (pous.size() != 1)
        return nullptr;
    return adoptPouElement(project, pous.at(0).toElement(), refusals);
}

void copyPou(Project *project, const QString &pouName)
{
    const QByteArray text = clipboardText(project, pouName);
    if (text.isEmpty())
        return;
    // The cast gives null for a console application and for no application at all; the clipboard
    // exists only with a GUI one.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    auto *data = new QMimeData;
    data->setData(clipboardFormat, text);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

PlcPou *pasteMimeData(Project *project, const QMimeData *data, QStringList *refusals)
{
    if (!data || !data->hasFormat(clipboardFormat))
        return nullptr;
    return pasteText(project, data->data(clipboardFormat), refusals);
}

PlcPou *pastePou(Project *project, QStringList *refusals)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    return pasteMimeData(project, QGuiApplication::clipboard()->mimeData(), refusals);
}
} // namespace PouCommands
