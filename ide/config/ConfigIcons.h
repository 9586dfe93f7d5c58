// The configuration page's icons live in this library's resources, which a static
// library registers before the first use.
#pragma once

#include <QIcon>

QIcon configIcon(const QString &path);
