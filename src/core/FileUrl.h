#pragma once

#include <QString>

// File choices arrive from the scene as file URL texts ("file:///..."). The
// path they name, as this platform spells it (on Linux keeping the leading
// "/" that dropping the first 8 characters would lose). Plain paths pass
// through unchanged.
QString localPathFromFileUrl(const QString &fileUrl);
