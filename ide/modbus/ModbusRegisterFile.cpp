/*
 * Writes the register blocks of a tree page to an XML file and reads them back. Each function runs
 * the file dialog, handles the document and shows any error, while the caller's callback fills or
 * reads the root element, so the layout of a block is not known here. An import hands the view
 * both the block count and the whole file text once the reset is over.
 */
#include "ModbusRegisterFile.h"
#include "foundation/FileWrite.h"
#include "foundation/UserPrompts.h"

#include "ModbusTreeViews.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace ModbusRegisterFile {

void exportBlocks(UserPrompts *prompts, const std::function<void(QDomElement &root)> &write)
{
    const QString path = handedPrompts(prompts, "Exporting Modbus registers")
                             .saveFileName(nullptr, QStringLiteral("Export Registers"), QString(),
                                 QStringLiteral("Export to files(*.modbusreg);;All Files(*)"));
    if (path.isEmpty())
        return;
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("modbusRegisters"));
    doc.appendChild(root);
    write(root);
    QString error;
    // The declaration is put in front as text because doc holds nothing but the root element.
    if (!writeFileWhole(path, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + xmlDocumentText(doc).toUtf8(),
                        &error))
        handedPrompts(prompts, "Exporting Modbus registers").warning(nullptr, QStringLiteral("warning"), error);
}

void importBlocks(ModbusTreeView *view, const std::function<int(const QDomElement &root)> &read)
{
    const QString path = handedPrompts(view->prompts(), "The Modbus register tree")
                             .openFileName(nullptr, QCoreApplication::translate("ModbusRegisterFile", "Select File"),
                                 QString(), QStringLiteral("Import registers(*modbusreg)"));
    QFile file(path);
    // A cancelled dialog or a file that cannot be opened ends the import silently; only unreadable
    // XML brings up a warning.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    const QString text = in.readAll();
    QDomDocument doc;
    QString error;
    if (!XmlDocumentReader::parse(text, &doc, &error)) {
        handedPrompts(view->prompts(), "The Modbus register tree")
            .warning(nullptr, QStringLiteral("warning"),
                QCoreApplication::translate("ModbusRegisterFile", "The register file \"%1\" could not be read. %2")
                    .arg(QFileInfo(path).fileName(), error));
        return;
    }
    if (doc.documentElement().tagName() != QLatin1String("modbusRegisters"))
        return;
    // All early returns lie above this point, so a reset that has begun is also ended and a
    // rejected file leaves the view untouched.
    view->beginReset();
    const int count = read(doc.documentElement());
    view->endReset();
    view->recordImport(count, text);
}

} // namespace ModbusRegisterFile
