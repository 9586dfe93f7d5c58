// Fuzz target of the library tree file reader: any bytes as the file, read and
// every placement looked up again.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "tree/library/LibraryTreeFile.h"
#include "foundation/fuzz/FuzzApplication.h"

int libraryTreeFileFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const LibraryTreeFile file =
        LibraryTreeFile::parse(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    for (auto it = file.folderByStandardName.cbegin(); it != file.folderByStandardName.cend(); ++it) {
        if (it.value() < 0 || it.value() >= file.folders.size())
            __builtin_trap();
        file.typeConversionFolder(it.key());
    }
    for (const LibraryTreeFile::FolderRecord &folder : file.folders)
        if (folder.parent >= file.folders.size())
            __builtin_trap();
    return 0;
}
