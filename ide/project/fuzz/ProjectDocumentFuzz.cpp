// Fuzz target of the program part's readers: any bytes as "plc.xml" (loaded
// into a project, written and loaded again), as a ".poulib" library (read into
// block records and imported into a new project) and as a copied POU.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/PartlyReadFile.h"
#include "project/PlcDocumentFile.h"
#include "project/PouCommands.h"
#include "project/PouInterfaceStore.h"
#include "project/PouLibraryReader.h"
#include "project/Project.h"
#include "foundation/fuzz/FuzzApplication.h"

int projectDocumentFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    PouInterfaceStore store;
    QDomDocument document;
    if (PlcDocumentFile::parse(bytes, &document, nullptr)) {
        std::unique_ptr<Project> project(Project::load(document, nullptr, &store));
        PartlyReadFile notes;
        project->noteUnreadParts(notes);
        const QByteArray saved = PlcDocumentFile::serialize(project->document());
        QDomDocument again;
        if (PlcDocumentFile::parse(saved, &again, nullptr))
            std::unique_ptr<Project>(Project::load(again, nullptr, &store));
    }
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/library.poulib");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(bytes);
    }
    PouLibraryReader::readPouLibrary(path);
    std::unique_ptr<Project> target(Project::createNew(nullptr, &store));
    PouCommands::importPous(target.get(), path);
    PouCommands::pasteText(target.get(), bytes);
    PlcDocumentFile::serialize(target->document());
    QFile::remove(path);
    return 0;
}
