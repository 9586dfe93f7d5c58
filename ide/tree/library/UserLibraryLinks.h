// What the library link dialogs change: the programming window's list of linked
// user libraries, which it loads, records and copies into the project.
#pragma once

#include <QString>

class UserLibraryLinks
{
public:
    virtual ~UserLibraryLinks() = default;
    virtual int userLibraryCount() const = 0;
    // Empty for a row out of range.
    virtual QString userLibraryName(int row) const = 0;
    virtual QString userLibraryPath(int row) const = 0;
    // True when the library was linked; a refusal is warned about by the owner.
    virtual bool addUserLibrary(const QString &name, const QString &path) = 0;
    virtual void removeUserLibrary(int row, bool keepFile) = 0;
};
